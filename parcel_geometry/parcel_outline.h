// A parcel's outline as the labelling and four-boundary commands measure it:
// the polygon through the polyline's vertices (x, y pairs), closed back to
// the first vertex, arcs between vertices taken as straight sides.
#pragma once

#include <optional>
#include <vector>

#include "shell/host/value_types.h"

namespace dravik::parcel_geometry {

// The area centroid of the outline (survey::SignedAreaCentroid, which keeps
// the digits of survey-sized coordinates; the vertex order does not
// matter).  nullopt for an outline of no area: fewer than three vertices,
// collinear vertices, or an area below 1e-12 of the square of the
// outline's extent (vertices collinear but for rounding); z = 0 otherwise.
std::optional<host::Point3> OutlineCentroid(const std::vector<double>& xyPairs);

// Whether the point lies inside the outline or on it (survey::PointInPolygon
// with north first, as the survey axes have it).
bool InsideOutline(const std::vector<double>& xyPairs, const host::Point3& p);

}  // namespace dravik::parcel_geometry
