/*
 * Makes a parallel copy of an entity by moving it a signed distance to the right of its direction.
 * Lines, circles and arcs are handled directly in offset(). Polylines go through offsetPath, which
 * drops repeated vertices, shifts each segment with offsetSeg, joins neighbours where meet() says
 * their extended curves cross, and then works out the bulges again for the new corners. A collapse
 * travels up as false, then nullptr, then an empty result.
 */
#include "cad/geom/offset.h"

#include <algorithm>
#include <cmath>

#include "cad/db/entities.h"
#include "cad/geom/bulge.h"
#include "cad/geom/geometry_internal.h"

namespace dravik::cad {

using namespace geom;

namespace {

// One segment of a path for offsetting: a line or an arc (centre, radius,
// counter-clockwise or not).
struct Seg {
  Point2 a, b;
  // Positive for a counter-clockwise arc, negative for a clockwise one, 0 for a line.
  double bulge;
  bool isArc() const { return bulge != 0; }
};

// The offset of one segment (to the right of its direction by d).
// Returns false when an arc collapses.
bool offsetSeg(const Seg& s, double d, Seg& out) {
  if (!s.isArc()) {
    double len = dist2(s.a, s.b);
    if (len == 0) {
      out = s;
      return true;
    }
    // For a direction of (1, 0) this is (0, -1).
    Point2 nrm{(s.b.y - s.a.y) / len, -(s.b.x - s.a.x) / len};  // right normal
    out = {s.a + nrm * d, s.b + nrm * d, 0};
    return true;
  }
  BulgeArc arc = bulgeToArc(s.a, s.b, s.bulge);
  // right of a counter-clockwise arc is away from the centre
  double r2 = s.bulge > 0 ? arc.radius + d : arc.radius - d;
  // The arc has shrunk to its centre or past it.
  if (r2 <= 1e-12) return false;
  // Scaling both ends about the centre keeps the sweep, so the bulge carries over unchanged.
  // Radius 5 moved out by 1 gives k = 1.2.
  double k = r2 / arc.radius;
  out.a = arc.center + (s.a - arc.center) * k;
  out.b = arc.center + (s.b - arc.center) * k;
  out.bulge = s.bulge;
  return true;
}

// Intersections of two offset segments as infinite line / full circle.
std::vector<Point2> meet(const Seg& s, const Seg& t) {
  // Gives none, one or two points, which may lie beyond the segments' ends; offsetPath picks among
  // them.
  std::vector<Point2> out;
  auto lineLine = [&](Point2 p, Point2 r, Point2 q, Point2 u) {
    double den = r.x * u.y - r.y * u.x;
    // The cross product is both lengths times the sine of the angle between them, so the limit is
    // on the angle, whatever the size of the drawing. The tiny term keeps the limit above zero for
    // directions of no length.
    if (std::fabs(den) < 1e-14 * (std::hypot(r.x, r.y) * std::hypot(u.x, u.y) + 1e-300)) return;
    double tt = ((q.x - p.x) * u.y - (q.y - p.y) * u.x) / den;
    out.push_back(p + r * tt);
  };
  auto lineCircle = [&](Point2 p, Point2 r, Point2 c, double rad) {
    Point2 f = p - c;
    // Putting p + r * t into the circle's equation gives a quadratic in t; a negative discriminant
    // means that the line misses the circle.
    double A = r.x * r.x + r.y * r.y, B = 2 * (f.x * r.x + f.y * r.y), C = f.x * f.x + f.y * f.y - rad * rad;
    double disc = B * B - 4 * A * C;
    if (A == 0 || disc < 0) return;
    double sq = std::sqrt(disc);
    out.push_back(p + r * ((-B - sq) / (2 * A)));
    out.push_back(p + r * ((-B + sq) / (2 * A)));
  };
  if (!s.isArc() && !t.isArc()) {
    lineLine(s.a, s.b - s.a, t.a, t.b - t.a);
  } else if (!s.isArc() || !t.isArc()) {
    const Seg& ln = s.isArc() ? t : s;
    const Seg& ar = s.isArc() ? s : t;
    BulgeArc a = bulgeToArc(ar.a, ar.b, ar.bulge);
    lineCircle(ln.a, ln.b - ln.a, a.center, a.radius);
  } else {
    BulgeArc a = bulgeToArc(s.a, s.b, s.bulge), b = bulgeToArc(t.a, t.b, t.bulge);
    double dd = dist2(a.center, b.center);
    // Circles with one centre, too far apart or one inside the other have no crossing. Two
    // successive arcs of one circle end here, and their join stays at the naive point.
    if (dd == 0 || dd > a.radius + b.radius || dd < std::fabs(a.radius - b.radius)) return out;
    // Distance from the first centre, along the line of centres, to the chord through both
    // crossings. Radii 5 and 5 with centres 6 apart give x = 3 and y = 4.
    double x = (dd * dd + a.radius * a.radius - b.radius * b.radius) / (2 * dd);
    // Rounding can take the difference just below zero where the circles touch.
    double y = std::sqrt(std::max(0.0, a.radius * a.radius - x * x));
    Point2 u = (b.center - a.center) * (1 / dd);
    Point2 base = a.center + u * x;
    out.push_back({base.x - u.y * y, base.y + u.x * y});
    out.push_back({base.x + u.y * y, base.y - u.x * y});
  }
  return out;
}

// Offsets a bulged path; false when it collapses.
bool offsetPath(const std::vector<Point2>& pts, const std::vector<double>& bulges, bool closed, double d,
                std::vector<Point2>& outPts, std::vector<double>& outBulges) {
  std::size_t n = pts.size();
  if (n < 2) return false;
  std::vector<Seg> segs;
  std::size_t ns = closed ? n : n - 1;
  for (std::size_t i = 0; i < ns; ++i) {
    Seg s{pts[i], pts[(i + 1) % n], i < bulges.size() ? bulges[i] : 0.0};
    // It has no direction to offset along, so the result can have fewer vertices than the source.
    if (s.a == s.b) continue;  // repeated vertex
    segs.push_back(s);
  }
  if (segs.empty()) return false;
  std::vector<Seg> off(segs.size());
  for (std::size_t i = 0; i < segs.size(); ++i)
    if (!offsetSeg(segs[i], d, off[i])) return false;
  std::size_t m = off.size();
  // vertex k joins segment k-1 and k
  std::vector<Point2> joins(m);
  for (std::size_t k = 0; k < m; ++k) {
    if (!closed && k == 0) {
      joins[k] = off[0].a;
      continue;
    }
    // For k = 0 on a closed path this wraps round to the last segment.
    const Seg& prev = off[(k + m - 1) % m];
    const Seg& next = off[k];
    Point2 naive = next.a;
    std::vector<Point2> cand = meet(prev, next);
    // The candidate nearest the shifted start of the next segment wins, which settles which of two
    // circle crossings is meant. On a counter-clockwise square with a corner at (0,0) and d = 1,
    // the naive point is (0,-1) and the lines meet at (-1,-1). With no candidate the naive point
    // stays.
    double best = 1e300;
    Point2 pick = naive;
    for (const Point2& c : cand) {
      double dd = dist2(c, naive);
      if (dd < best) {
        best = dd;
        pick = c;
      }
    }
    // a far miter (nearly parallel lines) falls back to the naive point
    if (best > 1e6 * std::fabs(d) + 1) pick = naive;
    joins[k] = pick;
  }
  outPts.assign(joins.begin(), joins.end());
  // An open path has one vertex more than it has segments; a closed one has as many of each.
  if (!closed) outPts.push_back(off[m - 1].b);
  outBulges.assign(outPts.size(), 0.0);
  for (std::size_t i = 0; i < m; ++i) {
    if (!off[i].isArc()) continue;
    // Joining moved the arc's ends along its circle, so the sweep has changed and the bulge must
    // be worked out again about the same centre.
    BulgeArc arc = bulgeToArc(off[i].a, off[i].b, off[i].bulge);
    Point2 a = outPts[i], b = outPts[(i + 1) % outPts.size()];
    outBulges[i] = arcToBulge(a, b, arc.center, off[i].bulge > 0);
    // A bulge this large is an arc within about 4e-6 radians of a whole turn; it is written as a
    // straight side.
    if (std::fabs(outBulges[i]) > 1e6) outBulges[i] = 0;
  }
  return true;
}

// The lightweight polyline at distance d to the right; nullptr where its
// offset vanishes.
std::unique_ptr<Entity> offsetLwPolyline(const LwPolyline& p, double d) {
  std::vector<Point2> pts;
  std::vector<double> bul;
  if (!offsetPath(p.points, p.bulges, p.closed, d, pts, bul)) return nullptr;
  auto n = std::make_unique<LwPolyline>();
  n->takeCommonProperties(p);
  n->points = std::move(pts);
  // With only straight sides the bulges stay empty, which area() reads as no arcs.
  bool any = std::any_of(bul.begin(), bul.end(), [](double b) { return b != 0; });
  if (any) n->bulges = std::move(bul);
  n->closed = p.closed;
  n->plinegen = p.plinegen;
  n->constantWidth = p.constantWidth;
  n->elevation = p.elevation;
  // The points were offset in the polyline's own plane, so elevation and extrusion still hold.
  n->extrusion = p.extrusion;
  return n;
}

// The same for a 2-D old-style polyline; nullptr for a 3-D one or a mesh.
std::unique_ptr<Entity> offsetPolyline(const Polyline& p, double d) {
  if (!p.is2d()) return nullptr;
  std::vector<Point2> src;
  std::vector<double> sb;
  for (const PolyVertex& v : p.vertices) {
    if (v.flags & 16) continue;
    src.push_back(v.location.xy());
    sb.push_back(v.bulge);
  }
  std::vector<Point2> pts;
  std::vector<double> bul;
  if (!offsetPath(src, sb, p.closed(), d, pts, bul)) return nullptr;
  auto n = std::make_unique<Polyline>();
  n->takeCommonProperties(p);
  // Only these two bits are carried over, since the new vertices are plain ones without a spline
  // frame.
  n->flags = static_cast<std::int16_t>(p.flags & (Polyline::kClosed | Polyline::kPlinegen));
  n->elevation = p.elevation;
  n->extrusion = p.extrusion;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    PolyVertex v;
    v.location = {pts[i].x, pts[i].y, 0};
    // offsetPath returns one bulge for each point, so the index is valid.
    v.bulge = bul[i];
    v.layer = p.layer;
    n->vertices.push_back(std::move(v));
  }
  n->seqendLayer = p.layer;
  return n;
}

}  // namespace

std::vector<std::unique_ptr<Entity>> offset(const Entity& e, double d) {
  std::vector<std::unique_ptr<Entity>> out;
  if (!CanOffset(e.type())) return out;
  if (e.type() == EntityType::Line) {
    auto& l = static_cast<const Line&>(e);
    double len = std::hypot(l.end.x - l.start.x, l.end.y - l.start.y);
    // Only x and y count here: a line parallel to Z has no right side and gives nothing, and other
    // lines keep the z of their ends.
    if (len == 0) return out;
    Point3 nrm{(l.end.y - l.start.y) / len * d, -(l.end.x - l.start.x) / len * d, 0};
    auto c = std::make_unique<Line>(l.start + nrm, l.end + nrm);
    c->takeCommonProperties(e);
    c->extrusion = l.extrusion;
    out.push_back(std::move(c));
    return out;
  }
  if (e.type() == EntityType::Circle) {
    auto& c = static_cast<const Circle&>(e);
    // Checked before building, so no circle of zero or negative radius is made; a radius of 1 with
    // d = -1 gives an empty result.
    if (c.radius + d <= 0) return out;
    auto n = std::make_unique<Circle>(c.center, c.radius + d);
    n->takeCommonProperties(e);
    n->extrusion = c.extrusion;
    out.push_back(std::move(n));
    return out;
  }
  if (e.type() == EntityType::Arc) {
    auto& a = static_cast<const Arc&>(e);
    if (a.radius + d <= 0) return out;
    // The angles stay, as the new arc shares the centre and only the radius changes.
    auto n = std::make_unique<Arc>(a.center, a.radius + d, a.startAngle, a.endAngle);
    n->takeCommonProperties(e);
    n->extrusion = a.extrusion;
    out.push_back(std::move(n));
    return out;
  }
  std::unique_ptr<Entity> made;
  if (e.type() == EntityType::LwPolyline) made = offsetLwPolyline(static_cast<const LwPolyline&>(e), d);
  if (e.type() == EntityType::Polyline) made = offsetPolyline(static_cast<const Polyline&>(e), d);
  // A collapsed path or a 3-D polyline leaves this null, so callers must check for an empty result
  // before taking the first element.
  if (made) out.push_back(std::move(made));
  return out;
}

}  // namespace dravik::cad
