#include "mapcheck/poly_house_corner.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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

namespace {

// Whether a flag, drawn on the current layer, is an entity of the layers the
// probes look for (so that a later corner on its line counts it); when the
// current layer cannot be read it may be.
bool FlagsCanBeFound(const host::Document& doc) {
  host::ResumeNext step;
  const auto current = step.value([&] { return doc.GetVariable("CLAYER"); });
  const std::string* name = current ? std::get_if<std::string>(&*current) : nullptr;
  if (!name) return true;
  auto is = [&](std::string_view layer) {
    return std::equal(name->begin(), name->end(), layer.begin(), layer.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  };
  return is("jmd") || is("gxyz");
}

}  // namespace

void HouseCornerCheck() {
  // Connect; without a running CAD the connect box ends the command.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;

  // The CAD in front again for the user's selection of the symbols.
  host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  host::SelectionSetPtr set = shell::SelectOnScreenSet("text", shell::Filter(2, std::string("gc013b,gc013c,gc013a")));

  // The flags are drawn once every corner has been probed, in the same
  // order: a flag the drawing takes between two probes is put into its
  // index by the next one, and a crowded sheet's thousands of flags, each
  // up from the x axis, made every probe after them slower.  Only where a
  // flag can be found (the current layer is one of those probed) does each
  // corner's flags go in before the next corner is probed.
  const bool findable = FlagsCanBeFound(*doc);
  std::vector<std::pair<host::Point3, int>> flags;
  auto flag = [&](const host::Point3& at, int lines) {
    for (int k = 0; k < lines; ++k) shell::AddFlagLine(*doc, at.x, at.y);
  };
  poly::WalkWithProgress(shell::Items(set), [&](const host::EntityPtr& symbol) {
    host::ResumeNext step;
    const std::optional<host::Point3> at = step.value([&] { return symbol->InsertionPoint(); });
    if (!at) return;
    shell::ZoomAbout(*at, 1);
    const int lines = house_corner::LinesThroughCorner(*at);
    if (findable)
      flag(*at, lines);
    else if (lines > 0)
      flags.emplace_back(*at, lines);
  });
  // Stopped by the user, the corners probed keep their flags.
  for (const auto& [at, lines] : flags) flag(at, lines);
  // No count or message; the view stays on the last symbol.
}

}  // namespace dravik::mapcheck
