// A parcel's outline as the labelling and four-boundary commands measure it:
// the polygon through the polyline's vertices (x, y pairs), closed back to
// the first vertex, arcs between vertices taken as straight sides.
#pragma once

#include <optional>
#include <vector>

#include "shell/host/types.h"

namespace dravik::parcel_geometry {

// The area centroid of the outline, by the shoelace sums over its edges
// (vertex n repeating vertex 0):
//   w_j = y_j x_(j+1) - y_(j+1) x_j,  A = sum(w_j) / 2,
//   cx = sum((x_j + x_(j+1)) w_j) / 6A,  cy = sum((y_j + y_(j+1)) w_j) / 6A.
// The sign of A cancels, so the vertex order does not matter.  The sums are
// taken about the first vertex, so that survey-sized coordinates (x near
// 500000, y near 2500000) keep their digits; the centroid is the same.
// nullopt for an outline of no area (fewer than three vertices, collinear
// vertices), z = 0 otherwise.
std::optional<host::Point3> OutlineCentroid(const std::vector<double>& xyPairs);

// Whether the point lies inside the outline or on it (survey::PointInPolygon
// with north first, as the survey axes have it).
bool InsideOutline(const std::vector<double>& xyPairs, const host::Point3& p);

}  // namespace dravik::parcel_geometry
