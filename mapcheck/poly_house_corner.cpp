#include "mapcheck/poly_house_corner.h"

#include <optional>

#include "mapcheck/poly_common.h"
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
  host::DocumentPtr doc = poly::OpenDrawing();
  if (!doc) return;

  // The CAD in front again for the user's selection of the symbols.
  host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  host::SelectionSetPtr set = poly::SelectOnScreen("text", 2, "gc013b,gc013c,gc013a");

  for (const auto& symbol : poly::Members(set)) {
    host::ResumeNext step;
    const std::optional<host::Point3> at = step.value([&] { return symbol->InsertionPoint(); });
    if (!at) continue;
    poly::ZoomAbout(*at, 1);
    const int lines = house_corner::LinesThroughCorner(*at);
    for (int k = 0; k < lines; ++k)
      if (host::EntityPtr flag = poly::AddUpwardFlag(*doc, at->x, at->y)) step([&] { flag->Update(); });
  }
  // No count or message; the view stays on the last symbol.
}

}  // namespace dravik::mapcheck
