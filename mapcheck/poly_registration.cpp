#include "mapcheck/poly_registration.h"

#include "mapcheck/poly_closure.h"
#include "mapcheck/poly_duplicates.h"
#include "mapcheck/poly_end_repair.h"
#include "mapcheck/poly_house_corner.h"
#include "mapcheck/poly_redundant.h"
#include "mapcheck/poly_wall.h"
#include "shell/commands.h"

namespace dravik::mapcheck {

namespace {

struct Check {
  const char* control;
  void (*run)();
};

const Check kChecks[] = {
    {"MAPcheck_autocad_POLYcl_bhxjc", [] { PolylineClosureCheck(MarkWidth::Ask); }},
    {"MAPcheck_autocad_polycl_czdyx", [] { PolylineClosureCheck(MarkWidth::Fixed); }},
    {"MAPcheck_autocad_polycl_czcfd", DuplicatePointSearch},
    {"MAPcheck_autocad_POLYcl_swsjxcl", EndToEndRepair},
    {"MAPcheck_autocad_POLYcl_wqljjc", WallConnectionCheck},
    {"MAPcheck_Command4", RedundantPointDeletion},
    {"MAPcheck_Command9", HouseCornerCheck},
};

}  // namespace

void RegisterPolylineChecks() {
  auto& commands = shell::CommandRegistry::Instance();
  for (const Check& c : kChecks)
    if (!commands.Has(c.control)) commands.Register(c.control, [run = c.run](int) { run(); });
}

std::vector<std::string> PolylineCheckNames() {
  std::vector<std::string> names;
  for (const Check& c : kChecks) names.emplace_back(c.control);
  return names;
}

}  // namespace dravik::mapcheck
