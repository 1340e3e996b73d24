/*
 * Computes a polygon's signed area and centroid in one pass over its sides.
 */
#include "survey/polygon_centroid.h"

#include <limits>

namespace dravik::survey {

AreaCentroid SignedAreaCentroid(const std::vector<double>& xy) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Integer division drops an odd trailing value.
  const std::size_t n = xy.size() / 2;
  if (n < 3) return {0, kNaN, kNaN};
  const double x0 = xy[0], y0 = xy[1];
  double a = 0, sx = 0, sy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const double xi = xy[2 * i] - x0, yi = xy[2 * i + 1] - y0;
    const double xj = xy[2 * j] - x0, yj = xy[2 * j + 1] - y0;
    const double c = yi * xj - yj * xi;
    a += c;
    sx += (xi + xj) * c;
    sy += (yi + yj) * c;
  }
  a /= 2;
  // A figure eight whose lobes cancel also lands here; dividing could give infinity instead of
  // NaN.
  if (a == 0) return {0, kNaN, kNaN};
  return {a, x0 + sx / 6 / a, y0 + sy / 6 / a};
}

}  // namespace dravik::survey
