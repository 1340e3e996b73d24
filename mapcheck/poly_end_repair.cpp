#include "mapcheck/poly_end_repair.h"

#include "mapcheck/poly_common.h"
#include "platform/basic_text.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::mapcheck {

namespace end_repair {

bool EndsMeet(const std::vector<double>& xy) {
  if (xy.size() < 4) return false;
  const std::size_t k = xy.size() - 1;  // index of the last number
  return xy[0] == xy[k - 1] && xy[1] == xy[k];
}

std::optional<std::vector<double>> WithoutLastVertex(const std::vector<double>& xy) {
  if (xy.size() < 6) return std::nullopt;
  return std::vector<double>(xy.begin(), xy.end() - 2);
}

namespace {

// The segments that remain keep their bulges and widths: segment i runs
// from vertex i to vertex i + 1 before and after, the last one now closing
// the outline where it ran to the repeated first vertex before.  Whatever
// setting the vertex list did to them, they are made to match the original.
void KeepSegments(const host::Entity& original, host::Entity& replacement, int segments) {
  for (int i = 0; i < segments; ++i) {
    const double bulge = original.GetBulge(i);
    if (replacement.GetBulge(i) != bulge) replacement.SetBulge(i, bulge);
    double startWidth = 0, endWidth = 0, nowStart = 0, nowEnd = 0;
    original.GetWidth(i, startWidth, endWidth);
    replacement.GetWidth(i, nowStart, nowEnd);
    if (nowStart != startWidth || nowEnd != endWidth) replacement.SetWidth(i, startWidth, endWidth);
  }
}

}  // namespace

host::EntityPtr MakeClosedReplacement(const host::EntityPtr& original, const std::vector<double>& vertices) {
  host::ResumeNext step;
  host::EntityPtr copy = step.value([&] { return original->Copy(); }).value_or(nullptr);
  if (!copy) return nullptr;
  const bool made = step([&] {
    copy->SetCoordinates(vertices);
    KeepSegments(*original, *copy, static_cast<int>(vertices.size() / 2));
    copy->SetClosed(true);
  });
  if (made) return copy;
  step([&] { copy->Delete(); });
  return nullptr;
}

bool ReplaceOriginal(const host::EntityPtr& original, const host::EntityPtr& replacement) {
  host::ResumeNext step;
  if (step([&] { original->Delete(); })) return true;
  step([&] { replacement->Delete(); });
  return false;
}

}  // namespace end_repair

void EndToEndRepair() {
  // Connect; without a running CAD the connect box ends the command.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;
  host::SelectionSetPtr set = shell::SelectOnScreenSet("text", shell::Filter(0, std::string("POLYLINE,lwPOLYLINE")));

  int count = 0;
  const bool finished = poly::WalkWithProgress(shell::Items(set), [&](const host::EntityPtr& pl) {
    host::ResumeNext step;
    const std::string kind = step.value([&] { return pl->ObjectName(); }).value_or("");
    // An old-style 2D polyline is shown in red for treatment by hand; a
    // 3-D polyline is neither coloured nor rebuilt.
    if (kind == poly::k2dPolyline) {
      step([&] { pl->SetColor(1); });
      return;
    }
    if (kind != poly::kLwPolyline) return;

    // A lightweight polyline whose last vertex repeats its first.
    const auto xy = step.value([&] { return pl->Coordinates(); });
    if (!xy || !end_repair::EndsMeet(*xy)) return;
    const auto vertices = end_repair::WithoutLastVertex(*xy);
    if (!vertices) return;

    // The replacement first; the original goes only once it exists.
    host::EntityPtr replacement = end_repair::MakeClosedReplacement(pl, *vertices);
    if (!replacement || !end_repair::ReplaceOriginal(pl, replacement)) return;
    ++count;
  });
  if (!finished) return;

  host::ResumeNext step;
  step([&] { doc->Utility().Prompt("已处理" + platform::basic::CStr(count) + "个"); });
}

}  // namespace dravik::mapcheck
