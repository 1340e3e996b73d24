#include "settlement/house_steps.h"

#include "shell/host/error.h"

namespace dravik::settlement {

host::SelectionFilter OutlineFilter(const std::string& layers) {
  return Filter(0, std::string("POLYLINE,lwPOLYLINE"), 8, layers);
}

std::optional<host::Point3> FirstVertex(const host::Entity& polyline) {
  host::ResumeNext step;
  const auto coords = step.value([&] { return polyline.Coordinates(); });
  if (!coords || coords->size() < 2) return std::nullopt;
  return host::Point3{(*coords)[0], (*coords)[1], 0};
}

std::vector<host::Point3> Vertices(const host::Entity& polyline) {
  host::ResumeNext step;
  const auto kind = step.value([&] { return polyline.ObjectName(); });
  const auto coords = step.value([&] { return polyline.Coordinates(); });
  if (!kind || !coords) return {};
  // Old-style polylines hold x, y, z triples; their outline is the x, y of
  // each vertex, as for a lightweight one.
  const std::size_t stride = *kind == "AcDbPolyline" ? 2 : 3;
  std::vector<host::Point3> out;
  for (std::size_t i = 0; i + 1 < coords->size(); i += stride) out.push_back({(*coords)[i], (*coords)[i + 1], 0});
  return out;
}

std::vector<double> PolygonOf(const std::vector<host::Point3>& vertices) {
  std::vector<double> out;
  out.reserve(vertices.size() * 3);
  for (const auto& v : vertices) out.insert(out.end(), {v.x, v.y, 0});
  return out;
}

}  // namespace dravik::settlement
