// Bulged segments, as polylines, hatch paths and region rings store arcs.
// Formulas: bulge b of a segment from a to b: included angle
// theta = 4 atan(b), positive b runs counter-clockwise; chord c = |b - a|;
// radius r = c / (2 sin(theta/2)); sagitta s = b c / 2; the circular
// segment between arc and chord has area r^2 (theta - sin theta) / 2
// (absolute theta) and lies to the right of a->b when b > 0.
#pragma once

#include <cmath>
#include <vector>

#include "cad/db/entity_region.h"
#include "cad/db/types.h"

namespace dravik::cad {

/// A bulge this small makes an arc that no coordinate can tell from its
/// chord (its height is a billionth of the chord), while its centre and
/// radius lie beyond what a double holds with any precision: regions and
/// boxes take such a segment as straight.
constexpr double kFlatBulge = 1e-9;
inline bool isFlatBulge(double bulge) { return std::fabs(bulge) < kFlatBulge; }

/// Centre, radius and angles of the arc of one bulged segment.
struct BulgeArc {
  Point2 center;
  double radius = 0;
  double startAngle = 0;  // radians
  double endAngle = 0;    // radians, counter-clockwise sweep from startAngle when bulge > 0
};
BulgeArc bulgeToArc(Point2 a, Point2 b, double bulge);
/// Bulge of the arc from a to b about centre c, counter-clockwise when ccw.
double arcToBulge(Point2 a, Point2 b, Point2 c, bool ccw);
/// Most steps an arc is flattened into per full turn.
constexpr double kMaxArcSegments = 1024;
/// Points along a bulged segment (excluding `a`, including `b`), with a
/// chord error at most `tol` (drawing units), or a millionth of the
/// radius, and never more than kMaxArcSegments steps a turn.
void appendArcPoints(Point2 a, Point2 b, double bulge, double tol, std::vector<Point2>& out);

/// Signed area of a bulged ring (positive counter-clockwise).
double signedArea(const std::vector<Point2>& pts, const std::vector<double>& bulges);
/// A region's ring as the parallel vertex and bulge lists of a polyline.
void ringToPath(const Ring& ring, std::vector<Point2>& pts, std::vector<double>& bulges);
/// Signed area of a region's ring.
double signedArea(const Ring& ring);

}  // namespace dravik::cad
