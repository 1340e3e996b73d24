#include "cad/geom/bulge.h"

#include <algorithm>
#include <cmath>

#include "cad/geom/area_moments.h"
#include "cad/geom/geometry_internal.h"

namespace dravik::cad {

using namespace geom;

namespace {

double segmentArea(Point2 a, Point2 b, double bulge) {
  if (bulge == 0) return 0;
  double c = dist2(a, b);
  if (c == 0) return 0;
  double theta = 4 * std::atan(std::fabs(bulge));
  // r^2 (theta - sin theta) / 2 with r = c / (2 sin(theta/2)); a very
  // flat arc takes its series, c^2 theta / 12 (1 + theta^2 / 30), since
  // its radius squared may overflow while theta - sin theta is zero.
  double seg = theta < 1e-3 ? c * c * theta / 12 * (1 + theta * theta / 30)
                            : c * c * (theta - std::sin(theta)) / (8 * std::sin(theta / 2) * std::sin(theta / 2));
  return bulge > 0 ? seg : -seg;
}

}  // namespace

BulgeArc bulgeToArc(Point2 a, Point2 b, double bulge) {
  BulgeArc r;
  double c = dist2(a, b);
  double theta = 4 * std::atan(bulge);  // signed
  if (c == 0 || bulge == 0) return r;
  r.radius = c / (2 * std::fabs(std::sin(theta / 2)));
  // centre: from the chord midpoint along the left normal by
  // d = r cos(theta/2) (signed with the bulge)
  Point2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
  Point2 u{(b.x - a.x) / c, (b.y - a.y) / c};
  Point2 left{-u.y, u.x};
  double d = (c / 2) / std::tan(theta / 2);
  r.center = {m.x + left.x * d, m.y + left.y * d};
  r.startAngle = std::atan2(a.y - r.center.y, a.x - r.center.x);
  r.endAngle = std::atan2(b.y - r.center.y, b.x - r.center.x);
  return r;
}

double arcToBulge(Point2 a, Point2 b, Point2 c, bool ccw) {
  double a0 = std::atan2(a.y - c.y, a.x - c.x);
  double a1 = std::atan2(b.y - c.y, b.x - c.x);
  double sweep = ccw ? normAngle(a1 - a0) : -normAngle(a0 - a1);
  if (sweep == 0) sweep = ccw ? kTwoPi : -kTwoPi;
  return std::tan(sweep / 4);
}

void appendArcPoints(Point2 a, Point2 b, double bulge, double tol, std::vector<Point2>& out) {
  if (bulge == 0 || a == b) {
    out.push_back(b);
    return;
  }
  BulgeArc arc = bulgeToArc(a, b, bulge);
  double theta = 4 * std::atan(bulge);
  double r = arc.radius;
  if (!std::isfinite(r) || !std::isfinite(theta) || !std::isfinite(arc.center.x) || !std::isfinite(arc.center.y)) {
    out.push_back(b);
    return;
  }
  // Chord error of a step of angle phi: r (1 - cos(phi/2)) <= tol.  The
  // tolerance is at least a millionth of the radius and a full circle at
  // most kMaxArcSegments steps, so that no arc, however large its bulge,
  // costs more than a bounded number of points.
  tol = std::max(tol, r * 1e-6);
  double phi = tol > 0 && tol < r ? 2 * std::acos(1 - tol / r) : kPi / 4;
  const double steps = std::min(std::ceil(std::fabs(theta) / phi), kMaxArcSegments * std::fabs(theta) / kTwoPi);
  int n = std::max(1, static_cast<int>(std::ceil(steps)));
  for (int k = 1; k < n; ++k) {
    double ang = arc.startAngle + theta * k / n;
    out.push_back({arc.center.x + r * std::cos(ang), arc.center.y + r * std::sin(ang)});
  }
  out.push_back(b);
}

void ringToPath(const Ring& ring, std::vector<Point2>& pts, std::vector<double>& bulges) {
  pts.clear();
  bulges.clear();
  pts.reserve(ring.size());
  bulges.reserve(ring.size());
  for (const BulgeVertex& v : ring) {
    pts.push_back(v.p);
    bulges.push_back(v.bulge);
  }
}

namespace {
// The signed area of a closed path of n vertices: the polygon's, summed
// about its first vertex (area_moments.h), and the segment of each bulge.
// Read through accessors, so that a region's ring is measured in place:
// regions are measured again and again (every check of a result), and
// copying a ring into a path cost more than the sum.
template <class PointAt, class BulgeAt>
double pathArea(std::size_t n, const PointAt& point, const BulgeAt& bulge) {
  if (n < 2) return 0;
  double area = twiceSignedArea(n, point) / 2;
  for (std::size_t i = 0; i < n; ++i) area += segmentArea(point(i), point((i + 1) % n), bulge(i));
  return area;
}
}  // namespace

double signedArea(const Ring& ring) {
  return pathArea(
      ring.size(), [&](std::size_t i) -> const Point2& { return ring[i].p; },
      [&](std::size_t i) { return ring[i].bulge; });
}

double signedArea(const std::vector<Point2>& pts, const std::vector<double>& bulges) {
  // a vertex past the bulges given starts a straight segment
  return pathArea(
      pts.size(), [&](std::size_t i) -> const Point2& { return pts[i]; },
      [&](std::size_t i) { return i < bulges.size() ? bulges[i] : 0.0; });
}

}  // namespace dravik::cad
