#include "mapcheck/poly_closure.h"

#include "mapcheck/poly_common.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::mapcheck {

namespace closure {

std::optional<double> AskMarkWidth(host::Utility& util) {
  host::ResumeNext step;
  return step.value([&] { return util.GetReal("标识线线宽:"); });
}

std::optional<int> MarkOpenPolylines(const host::Entities& polylines, std::optional<double> width) {
  int count = 0;
  const bool finished = poly::WalkWithProgress(polylines, [&](const host::EntityPtr& pl) {
    host::ResumeNext step;
    const std::optional<bool> closed = step.value([&] { return pl->Closed(); });
    if (!closed || *closed) return;
    if (width) step([&] { pl->SetConstantWidth(*width); });
    step([&] { pl->SetColor(1); });
    ++count;
  });
  if (!finished) return std::nullopt;
  return count;
}

void ReportOpenCount(int count) {
  if (count != 0)
    platform::MsgBox("共发现:" + platform::basic::Str(count) + "条不封闭的线！", platform::Icon::Critical);
  else
    platform::MsgBox("没发现不封闭的线！", platform::Icon::Exclamation);
}

}  // namespace closure

// Open polylines are the lines a digitiser forgot to close, or lines left
// over from editing; the user sees them at once in red and wide.
void PolylineClosureCheck(MarkWidth width) {
  // Connect.  Without a running CAD the connect box says so and the check
  // ends: a count of polylines that were never examined would be no answer.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;

  // The user's selection, then the width (the prompt comes after it).
  host::SelectionSetPtr set = shell::SelectOnScreenSet("text", shell::Filter(0, std::string("LWPOLYLINE,polyline")));
  const std::optional<double> markWidth = width == MarkWidth::Ask ? closure::AskMarkWidth(doc->Utility()) : 1.0;

  // Mark and count, then report.
  const auto count = closure::MarkOpenPolylines(shell::Items(set), markWidth);
  if (count) closure::ReportOpenCount(*count);
}

}  // namespace dravik::mapcheck
