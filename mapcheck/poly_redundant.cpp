#include "mapcheck/poly_redundant.h"

#include <cmath>

#include "mapcheck/poly_common.h"
#include "platform/basic_text.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::mapcheck {

namespace redundant {

bool IsPointLike(const std::vector<double>& coords) {
  if (coords.size() != 4) return false;  // more vertices, or too few to test
  return std::abs(coords[0] - coords[2]) < kPointSize && std::abs(coords[1] - coords[3]) < kPointSize;
}

}  // namespace redundant

void RedundantPointDeletion() {
  // Connect; without a running CAD the connect box ends the command.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;
  host::SelectionSetPtr set = shell::SelectOnScreenSet("text", shell::Filter(0, std::string("POLYLINE,lwPOLYLINE")));

  // Each point-like polyline: the view moves to it, then it is deleted.
  // Only deletions that happened are counted (one on a locked layer stays
  // and is not).
  int count = 0;
  const bool finished = poly::WalkWithProgress(shell::Items(set), [&](const host::EntityPtr& pl) {
    host::ResumeNext step;
    const auto coords = step.value([&] { return pl->Coordinates(); });
    if (!coords || !redundant::IsPointLike(*coords)) return;
    shell::ZoomAbout({(*coords)[0], (*coords)[1], 0}, 10);
    if (step([&] { pl->Delete(); })) ++count;
  });
  if (!finished) return;

  host::ResumeNext step;
  step([&] { doc->Utility().Prompt("共处理:" + platform::basic::CStr(count) + "个"); });
}

}  // namespace dravik::mapcheck
