// Thinning a boundary line by distance: a vertex is kept when it lies
// farther than the distance from the vertex kept before it.  Distances and
// the comparison are single precision, as the thinned lines have always
// been drawn; the last vertex is always kept, so the thinned line ends where
// the boundary ends.
#pragma once

#include <vector>

namespace dravik::parcel_data {

// Indices of the kept vertices of a flat x, y list, in order: vertex 0,
// then each vertex farther than d (strictly) from the one kept before it,
// and the last vertex whether or not it passes (unless it lies on the
// vertex kept before it).
std::vector<int> ThinnedVertices(const std::vector<double>& xy, float d);

}  // namespace dravik::parcel_data
