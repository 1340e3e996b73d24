/*
 * Walks the flat x, y list once, measuring from the last vertex kept rather than the previous one,
 * so short steps add up until they pass d.
 */
#include "parcel_data/polyline_thinning.h"

#include <cmath>

namespace dravik::parcel_data {

std::vector<int> ThinnedVertices(const std::vector<double>& xy, float d) {
  const int m = static_cast<int>(xy.size() / 2);
  std::vector<int> kept;
  if (m == 0) return kept;
  kept.push_back(0);
  for (int i = 1; i < m; ++i) {
    const int p = kept.back();
    const double dx = xy[2 * i] - xy[2 * p];
    const double dy = xy[2 * i + 1] - xy[2 * p + 1];
    const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    // With d 40 and vertices 10 apart, index 4 at exactly 40 is passed over and index 5 is kept.
    if (distance > d || (i == m - 1 && distance > 0)) kept.push_back(i);
  }
  return kept;
}

}  // namespace dravik::parcel_data
