#include "mapcheck/poly_wall.h"

#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::mapcheck {

namespace walls {

std::optional<std::pair<host::Point3, host::Point3>> EndsOf(const poly::PolylineVertices& v) {
  if (v.points.empty()) return std::nullopt;
  const host::Point3& first = v.points.front();
  const host::Point3& last = v.points.back();
  return std::pair{host::Point3{first.x, first.y, 0}, host::Point3{last.x, last.y, 0}};
}

bool AnotherLineAtEnd(host::Document& doc, const host::Entity& polyline, const host::Point3& end) {
  host::SelectionSetPtr found = shell::MaiMod::NewSelectionSet("text1");
  if (!found) return false;
  const std::vector<double> probe = shell::ProbePolygon(doc.Utility(), end, kProbeRadius);
  if (probe.empty()) return false;
  host::ResumeNext step;
  const bool selected = step([&] {
    found->SelectByPolygon(host::SelectMode::CrossingPolygon, probe,
                           shell::MaiMod::BuildFilter({host::Variant(0), host::Variant(std::string("lwPOLYLINE,"))}));
  });
  if (!selected) return false;
  // The probed polyline lies in its own probe when it is a lightweight one;
  // only the others count.
  const std::string self = step.value([&] { return polyline.Handle(); }).value_or("");
  for (const auto& e : shell::Items(found))
    if (step.value([&] { return e->Handle(); }).value_or(self) != self) return true;
  return false;
}

}  // namespace walls

void WallConnectionCheck() {
  // Connect; without a running CAD the connect box ends the command.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;
  host::SelectionSetPtr set = shell::SelectOnScreenSet("text", shell::Filter(0, std::string("lwPOLYLINE,LWPOLYLINE,polyline")));

  poly::WalkWithProgress(shell::Items(set), [&](const host::EntityPtr& pl) {
    const auto vertices = poly::ReadVertices(*pl);
    if (!vertices) return;  // a mesh has no ends to probe
    host::ResumeNext step;
    step([&] { pl->SetColor(4); });
    const auto ends = walls::EndsOf(*vertices);
    if (!ends) return;
    for (const host::Point3& end : {ends->first, ends->second})
      if (walls::AnotherLineAtEnd(*doc, *pl, end)) shell::AddFlagLine(*doc, end.x, end.y);
  });
  // No count, message or regeneration follows; the view is left as it was.
}

}  // namespace dravik::mapcheck
