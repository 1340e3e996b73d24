// The signed area and the area centroid of a closed polygon, drawing axes
// (x east, y north), by the shoelace sums.
//
// Vertices are the flat x, y list of a polyline.  The closing side from the
// last vertex back to the first is implied; a last vertex that repeats the
// first adds nothing.  Sides are straight chords between the vertices.
#pragma once

#include <vector>

namespace dravik::survey {

/// What SignedAreaCentroid gives.
struct AreaCentroid {
  double area = 0;  ///< signed, square units; positive for a clockwise polygon
  double cx = 0;    ///< centroid
  double cy = 0;
};

/// Signed area and centroid of the polygon through the vertices, with
/// c_i = y_i · x_(i+1) − y_(i+1) · x_i (i = 0..n−1, vertex n = vertex 0):
///   A  = Σ c_i / 2
///   Cx = Σ (x_i + x_(i+1)) · c_i / 6 / A,  Cy = Σ (y_i + y_(i+1)) · c_i / 6 / A.
/// A is positive for a clockwise polygon (the sums run y·x − y·x); the
/// centroid does not depend on the direction.  The sums are taken about the
/// first vertex and the centroid moved back at the end, so that survey-sized
/// coordinates (x near 38,500,000 with its zone number, y near 2,500,000)
/// keep their digits: a parcel of a few metres there still gets its
/// centroid to the millimetre and better.
///   Fewer than three vertices, and vertices that enclose no area (A exactly
///   0), give A = 0 and a NaN centroid.  A caller that wants a polygon of
///   almost no area refused as well judges A itself.
AreaCentroid SignedAreaCentroid(const std::vector<double>& xy);

}  // namespace dravik::survey
