#include "mapcheck/poly_house_corner.h"

#include <optional>

#include "mapcheck/poly_common.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::mapcheck {

namespace house_corner {

int LinesThroughCorner(const host::Point3& corner) {
  host::SelectionSetPtr found = shell::MaiMod::NewSelectionSet("text1");
  if (!found) return 0;
  host::ResumeNext step;
  step([&] {
    found->Select(host::SelectMode::Crossing, corner, corner,
                  shell::MaiMod::BuildFilter({host::Variant(8), host::Variant(std::string("jmd,gxyz"))}));
  });
  return step.value([&] { return found->Count(); }).value_or(0);
}

}  // namespace house_corner

void HouseCornerCheck() {
  // Connect; without a running CAD the connect box ends the command.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;

  // The CAD in front again for the user's selection of the symbols.
  host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  host::SelectionSetPtr set = shell::SelectOnScreenSet("text", shell::Filter(2, std::string("gc013b,gc013c,gc013a")));

  poly::WalkWithProgress(shell::Items(set), [&](const host::EntityPtr& symbol) {
    host::ResumeNext step;
    const std::optional<host::Point3> at = step.value([&] { return symbol->InsertionPoint(); });
    if (!at) return;
    shell::ZoomAbout(*at, 1);
    const int lines = house_corner::LinesThroughCorner(*at);
    for (int k = 0; k < lines; ++k) shell::AddFlagLine(*doc, at->x, at->y);
  });
  // No count or message; the view stays on the last symbol.
}

}  // namespace dravik::mapcheck
