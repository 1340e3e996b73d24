#include "parcel_geometry/parcel_outline.h"

#include <algorithm>
#include <cmath>

#include "survey/azimuth.h"

namespace dravik::parcel_geometry {

std::optional<host::Point3> OutlineCentroid(const std::vector<double>& xy) {
  const std::size_t n = xy.size() / 2;
  if (n < 3) return std::nullopt;
  const double x0 = xy[0], y0 = xy[1];
  double s = 0, sx = 0, sy = 0, span = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const double xi = xy[2 * i] - x0, yi = xy[2 * i + 1] - y0, xj = xy[2 * j] - x0, yj = xy[2 * j + 1] - y0;
    const double w = yi * xj - yj * xi;
    s += w;
    sx += (xi + xj) * w;
    sy += (yi + yj) * w;
    span = std::max({span, std::abs(xi), std::abs(yi)});
  }
  const double a = s / 2;
  if (!std::isfinite(a) || !(std::abs(a) > 1e-12 * span * span)) return std::nullopt;
  return host::Point3{x0 + sx / (6 * a), y0 + sy / (6 * a), 0};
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
