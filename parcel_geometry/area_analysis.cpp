#include "parcel_geometry/area_analysis.h"

#include "parcel_geometry/area_rows.h"
#include "platform/basic_text.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_text.h"

namespace dravik::parcel_geometry {

namespace {

// The dialog's connect step: the running CAD looked up without a message,
// its window brought to the front (made visible first when asked), never
// maximised.  False when no CAD runs.
bool Connect(bool makeVisible) {
  if (!host::ConnectProbe()) return false;
  host::ShowCadWindow({false, makeVisible, true, false});
  return true;
}

}  // namespace

std::vector<std::string> SelectedPolylineRows() {
  std::vector<std::string> rows;
  if (!Connect(false)) return rows;
  auto set = shell::MaiMod::NewSelectionSet("text");
  if (!set) return rows;
  host::ResumeNext step;
  step([&] { set->SelectOnScreen(shell::MaiMod::BuildFilter({std::int32_t{0}, std::string("polyline,lwpolyline")})); });
  for (const auto& e : shell::Items(set)) {
    if (static_cast<int>(rows.size()) >= kMaxAreaRows) break;
    auto area = step.value([&] { return e->Area(); });
    host::Point3 lo, hi;
    if (!area || !step([&] { e->GetBoundingBox(lo, hi); })) continue;
    rows.push_back(AreaRow(*area, lo.x, lo.y, hi.x, hi.y));
  }
  return rows;
}

void ZoomToRow(const std::string& row, const ZoomMargins& m) {
  if (!Connect(false)) return;
  host::ResumeNext step;
  auto field = [&](int n) {
    return step.value([&] { return platform::basic::Val(shell::MaiMod::GetCommaField(row, n)); });
  };
  const auto minX = field(2), minY = field(3), maxX = field(4), maxY = field(5);
  if (!minX || !minY || !maxX || !maxY) return;
  step([&] {
    host::AutoAcadApp().ZoomWindow({*minX - m.left, *minY - m.bottom, 0}, {*maxX + m.right, *maxY + m.top, 0});
  });
}

void DrawLeaderLines() {
  if (!Connect(true)) return;
  auto doc = shell::ActiveDocument();
  if (!doc) return;
  host::ResumeNext step;
  for (;;) {
    step.Clear();
    host::Point3 at;
    auto text = step.value([&] { return doc->Utility().GetEntity(at, "请选择文字:"); });
    if (!text || !*text) return;
    if (step.value([&] { return (*text)->ObjectName(); }).value_or("") != "AcDbText") return;
    auto to = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "指向位置:"); });
    if (!to) return;
    host::Point3 lo, hi;
    if (!step([&] { (*text)->GetBoundingBox(lo, hi); })) continue;
    const double d = 0.2 * (hi.y - lo.y);
    step([&] {
      doc->ModelSpace()->AddPolyline({to->x, to->y, 0, lo.x - d, lo.y - d, 0, hi.x + d, lo.y - d, 0});
    });
  }
}

}  // namespace dravik::parcel_geometry
