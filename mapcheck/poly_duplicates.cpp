#include "mapcheck/poly_duplicates.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "mapcheck/poly_common.h"
#include "platform/basic_text.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::mapcheck {

namespace duplicates {

std::vector<Part> PartsOf(const host::Entity& polyline) {
  std::vector<Part> parts;
  const auto v = poly::ReadVertices(polyline);
  if (!v || v->points.size() < 2) return parts;
  host::ResumeNext step;
  const bool closed = step.value([&] { return polyline.Closed(); }).value_or(false);
  const std::size_t n = v->points.size();
  const std::size_t segments = closed ? n : n - 1;
  parts.reserve(segments);
  for (std::size_t k = 0; k < segments; ++k) {
    Part p{v->points[k], v->points[(k + 1) % n]};
    const bool noLength = p.start.x == p.end.x && p.start.y == p.end.y;
    const double bulge = step.value([&] { return polyline.GetBulge(static_cast<int>(k)); }).value_or(0.0);
    p.straight = noLength || bulge == 0;
    parts.push_back(p);
  }
  return parts;
}

// The text round trip costs two conversions per coordinate, and a sheet has
// millions of them.  Away from a half the rounding cannot be in doubt, and
// the thousandths divided by 1000 give the very double the text reads back
// as (one correctly rounded division); only near a half, where the text's
// 15-digit form decides, is the text made.
double ComparedValue(double coordinate) {
  const double q = std::abs(coordinate) * 1000;
  if (q < 1e12) {
    const double whole = std::floor(q);
    const double fraction = q - whole;
    const double doubt = 1e-9 + q * 1e-13;  // well above the error of q and of the 15-digit form
    if (std::abs(fraction - 0.5) > doubt) {
      const double rounded = (fraction < 0.5 ? whole : whole + 1) / 1000;
      return coordinate < 0 && rounded != 0 ? -rounded : rounded;
    }
  }
  return platform::basic::Val(platform::basic::Format(coordinate, "0.000"));
}

// The written procedure compares every pair of parts.  Keyed by the compared
// ends, each part finds its reversed partners directly, in the same order
// and with the same finds, without the quadratic pass over long polylines.
std::vector<host::Point3> FindReversals(const std::vector<Part>& parts) {
  using Key = std::array<double, 4>;  // compared x, y of one end, then of the other
  struct Compared {
    double sx, sy, ex, ey;
  };
  std::vector<std::optional<Compared>> compared(parts.size());
  std::map<Key, std::vector<std::size_t>> byEndThenStart;
  for (std::size_t j = 0; j < parts.size(); ++j) {
    if (!parts[j].straight) continue;
    const Part& p = parts[j];
    compared[j] =
        Compared{ComparedValue(p.start.x), ComparedValue(p.start.y), ComparedValue(p.end.x), ComparedValue(p.end.y)};
    const Compared& c = *compared[j];
    byEndThenStart[{c.ex, c.ey, c.sx, c.sy}].push_back(j);  // j ascending
  }

  std::vector<host::Point3> finds;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!compared[i]) continue;
    const Compared& c = *compared[i];
    // Part j reverses part i when j's end is i's start and j's start is i's end.
    const auto partners = byEndThenStart.find({c.sx, c.sy, c.ex, c.ey});
    if (partners == byEndThenStart.end()) continue;
    for (std::size_t j : partners->second)
      if (j >= i) finds.push_back(parts[i].start);
  }
  return finds;
}

}  // namespace duplicates

void DuplicatePointSearch() {
  // Connect; without a running CAD the connect box ends the command.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;

  // The set "text" in two halves: the old set goes now, the new one is
  // added after the CASS command, which runs on a drawing without it.
  host::ResumeNext step;
  step([&] { doc->SelectionSets().Item("text")->Delete(); });
  step([&] { doc->SendCommand(std::string("bmtobm ") + "3 " + "140001 " + "lay "); });
  host::SelectionSetPtr set =
      shell::SelectOnScreenSet("text", shell::Filter(0, std::string("POLYLINE,lwPOLYLINE,BYBLOCK")));
  step([&] { doc->Utility().Prompt("程序处理可能需要较长时间,请稍候..."); });

  // Each polyline taken apart into its parts; every find flagged.
  const bool finished = poly::WalkWithProgress(shell::Items(set), [&](const host::EntityPtr& pl) {
    for (const host::Point3& at : duplicates::FindReversals(duplicates::PartsOf(*pl)))
      shell::AddFlagLine(*doc, at.x, at.y, shell::FlagForm::DownwardLightweight);
  });
  if (!finished) return;

  step([&] { doc->Regen(host::RegenType::ActiveViewport); });
  step([&] { doc->Utility().Prompt("程序运行结束"); });
}

}  // namespace dravik::mapcheck
