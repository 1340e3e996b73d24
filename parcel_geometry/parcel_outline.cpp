#include "parcel_geometry/parcel_outline.h"

#include <algorithm>
#include <cmath>

#include "survey/azimuth.h"
#include "survey/polygon_centroid.h"

namespace dravik::parcel_geometry {

std::optional<host::Point3> OutlineCentroid(const std::vector<double>& xy) {
  const survey::AreaCentroid c = survey::SignedAreaCentroid(xy);
  // An outline whose area is lost in the rounding of its own extent (a
  // sliver of almost collinear vertices) has no centroid worth a label.
  double span = 0;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
    span = std::max({span, std::abs(xy[i] - xy[0]), std::abs(xy[i + 1] - xy[1])});
  if (!std::isfinite(c.area) || !(std::abs(c.area) > 1e-12 * span * span)) return std::nullopt;
  return host::Point3{c.cx, c.cy, 0};
}

bool InsideOutline(const std::vector<double>& xy, const host::Point3& p) {
  const std::size_t n = xy.size() / 2;
  if (n == 0) return false;
  std::vector<double> xs, ys;
  for (std::size_t j = 0; j <= n; ++j) {
    xs.push_back(xy[2 * (j % n)]);
    ys.push_back(xy[2 * (j % n) + 1]);
  }
  return survey::PointInPolygon(static_cast<int>(n), ys, xs, p.y, p.x);
}

}  // namespace dravik::parcel_geometry
