/*
 * Finds the point a pick lands on by breaking the entities around the cursor into simple pieces
 * and testing those. FindObjectSnap queries the drawing with a box about the cursor, and Collect
 * sorts what it gets into Pieces: segments, arcs, end points and nodes, exploding compound
 * entities on the way. SegSeg, SegArc and ArcArc then turn pairs of pieces into crossings, while
 * NearestOnSeg and NearestOnArc project the cursor onto single ones. Candidates go through Best,
 * which holds the winner so far. Distances and crossings are measured in XY alone; z is carried
 * along from the piece.
 */
#include "cad/host/object_snap.h"

#include <cmath>
#include <limits>
#include <vector>

#include "cad/db/entities.h"
#include "cad/geom/explode.h"
#include "cad/geom/ocs.h"

namespace dravik::cad {

namespace {

constexpr double kTwoPi = 2 * kPi;

// A straight piece of a curve in world coordinates.
struct Seg {
  Point3 a, b;
};

// A circular piece in a plane parallel to XY: from angle a0 counter-
// clockwise over sweep (radians), at height z.
struct ArcPiece {
  Point2 c;
  double r = 0;
  double a0 = 0;
  // Counterclockwise and positive; the default is a full circle, which OnArc accepts at any angle.
  double sweep = kTwoPi;
  double z = 0;
};

// What a snap can land on, gathered from the entities near the cursor.
struct Pieces {
  std::vector<Seg> segs;
  std::vector<ArcPiece> arcs;
  // Filled by lines, arcs and solid corners, directly or from exploded entities; a circle adds
  // none.
  std::vector<Point3> ends;
  std::vector<Point3> nodes;
};

// A normal of (0,0,-1) fails here too, so a mirrored arc is flattened rather than kept as an
// ArcPiece.
bool IsZAxis(Point3 n) { return std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12 && n.z > 0; }

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -340 degrees
// becomes 20.
double NormAngle(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// Measures the angle counterclockwise from a0, so arcs that pass through zero need no special
// case: on an arc from 350 degrees sweeping 20, an angle of 5 lies 15 degrees in.
bool OnArc(const ArcPiece& arc, double angle) {
  return arc.sweep >= kTwoPi - 1e-12 || NormAngle(angle - arc.a0) <= arc.sweep + 1e-12;
}

Point3 ArcPoint(const ArcPiece& arc, double angle) {
  return {arc.c.x + arc.r * std::cos(angle), arc.c.y + arc.r * std::sin(angle), arc.z};
}

// An entity whose layer has no record in the table counts as shown.
bool LayerShown(const Drawing& d, const Entity& e) {
  const Layer* l = d.layers().find(e.layer);
  return !l || (!l->off && !l->frozen());
}

// An arc in its OCS plane; flattened to segments when the plane is tilted.
void AddArc(Point3 center, double r, double startDeg, double endDeg, bool full, Point3 extrusion, bool withEnds,
            Pieces& out) {
  double a0 = degToRad(startDeg);
  double sweep = full ? kTwoPi : NormAngle(degToRad(endDeg) - a0);
  // Equal start and end angles mean a whole turn, not an empty arc.
  if (!full && sweep == 0) sweep = kTwoPi;
  if (IsZAxis(extrusion)) {
    // With the normal along +Z the OCS axes are the world's, so the centre and angles serve
    // unconverted.
    ArcPiece arc{center.xy(), r, a0, sweep, center.z};
    out.arcs.push_back(arc);
    if (withEnds) {
      out.ends.push_back(ArcPoint(arc, a0));
      out.ends.push_back(ArcPoint(arc, a0 + sweep));
    }
    return;
  }
  // Pieces of at most 1/64 turn, and never fewer than eight: a full circle gives 64 segments.
  // Snaps on a tilted arc therefore land on these chords.
  const int n = std::max(8, static_cast<int>(std::ceil(sweep / (kPi / 32))));
  Point3 prev;
  for (int i = 0; i <= n; ++i) {
    double a = a0 + sweep * i / n;
    Point3 p = ocsToWcs({center.x + r * std::cos(a), center.y + r * std::sin(a), center.z}, extrusion);
    if (i > 0) out.segs.push_back({prev, p});
    if (withEnds && (i == 0 || i == n)) out.ends.push_back(p);
    prev = p;
  }
}

// Entities are added whole, including parts far from the cursor; Best.Offer does the trimming. The
// layer test runs again for each exploded piece, so a piece on a hidden layer drops out even when
// its parent is shown.
void Collect(const Entity& e, const Drawing& d, int depth, Pieces& out) {
  if (!LayerShown(d, e)) return;
  switch (e.type()) {
    case EntityType::Line: {
      const auto& l = static_cast<const Line&>(e);
      out.segs.push_back({l.start, l.end});
      out.ends.push_back(l.start);
      out.ends.push_back(l.end);
      break;
    }
    case EntityType::Arc: {
      const auto& a = static_cast<const Arc&>(e);
      AddArc(a.center, a.radius, a.startAngle, a.endAngle, false, a.extrusion, true, out);
      break;
    }
    case EntityType::Circle: {
      const auto& c = static_cast<const Circle&>(e);
      AddArc(c.center, c.radius, 0, 360, true, c.extrusion, false, out);
      break;
    }
    case EntityType::Point:
      out.nodes.push_back(static_cast<const PointEntity&>(e).location);
      break;
    case EntityType::Solid: {
      const auto& s = static_cast<const Solid&>(e);
      Point3 c[4];
      for (int i = 0; i < 4; ++i) c[i] = ocsToWcs(s.corners[i], s.extrusion);
      // The corners run 1-2-4-3 round the outline.
      const int order[4] = {0, 1, 3, 2};
      for (int i = 0; i < 4; ++i) {
        out.segs.push_back({c[order[i]], c[order[(i + 1) % 4]]});
        // A triangular solid repeats its third corner as the fourth, which is offered once. The
        // zero-length segment this leaves is rejected by the crossing tests.
        if (i < 3 || !(c[3] == c[2])) out.ends.push_back(c[i]);
      }
      break;
    }
    case EntityType::LwPolyline:
    case EntityType::Polyline:
    case EntityType::Region:
    case EntityType::Insert:
      // The depth limit ends the recursion for blocks that nest very deeply or contain themselves.
      if (depth < 16)
        for (const auto& piece : explode(e, d)) Collect(*piece, d, depth + 1, out);
      break;
    // These give no pieces, so no mode snaps to them.
    case EntityType::Text:
    case EntityType::Hatch:
    case EntityType::Image:
    case EntityType::Wipeout:
    case EntityType::Attrib:
    case EntityType::Other:
      break;
  }
}

double Dist2(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point of a segment at parameter t, z along the segment.
Point3 SegAt(const Seg& s, double t) { return s.a + (s.b - s.a) * t; }

// Solves s.a + t*(s.b - s.a) = u.a + v*(u.b - u.a) in XY. The z comes from s, so the order of the
// arguments matters where the segments differ in height.
void SegSeg(const Seg& s, const Seg& u, std::vector<Point3>& out) {
  const double dx1 = s.b.x - s.a.x, dy1 = s.b.y - s.a.y, dx2 = u.b.x - u.a.x, dy2 = u.b.y - u.a.y;
  const double den = dx1 * dy2 - dy1 * dx2;
  const double scale = std::hypot(dx1, dy1) * std::hypot(dx2, dy2);
  // Divided by scale, den is the sine of the angle between the segments, so the test doesn't
  // depend on their lengths.
  if (scale == 0 || std::abs(den) <= 1e-12 * scale) return;  // parallel or degenerate
  const double ex = u.a.x - s.a.x, ey = u.a.y - s.a.y;
  const double t = (ex * dy2 - ey * dx2) / den;
  const double v = (ex * dy1 - ey * dx1) / den;
  const double eps = 1e-9;
  if (t < -eps || t > 1 + eps || v < -eps || v > 1 + eps) return;
  out.push_back(SegAt(s, std::clamp(t, 0.0, 1.0)));
}

void SegArc(const Seg& s, const ArcPiece& arc, std::vector<Point3>& out) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double fx = s.a.x - arc.c.x, fy = s.a.y - arc.c.y;
  const double a = dx * dx + dy * dy;
  if (a == 0) return;
  const double b = 2 * (fx * dx + fy * dy), c = fx * fx + fy * fy - arc.r * arc.r;
  double disc = b * b - 4 * a * c;
  if (disc < 0) {
    // Rounding can push a tangent line's discriminant just below zero; within this tolerance it
    // counts as one touch.
    if (disc < -1e-12 * b * b) return;
    disc = 0;
  }
  const double root = std::sqrt(disc);
  for (double t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
    if (t < -1e-9 || t > 1 + 1e-9) continue;
    Point3 p = SegAt(s, std::clamp(t, 0.0, 1.0));
    if (OnArc(arc, std::atan2(p.y - arc.c.y, p.x - arc.c.x))) out.push_back(p);
    if (root == 0) break;
  }
}

void ArcArc(const ArcPiece& p, const ArcPiece& q, std::vector<Point3>& out) {
  const double d = Dist2(p.c, q.c);
  // Concentric circles, circles too far apart, and one lying inside the other have no crossing to
  // report.
  if (d == 0 || d > p.r + q.r || d < std::abs(p.r - q.r)) return;
  // a is the distance from p's centre to the chord through both crossings, h half that chord.
  // Radii 5 and 5 with centres 6 apart give a = 3 and h = 4.
  const double a = (p.r * p.r - q.r * q.r + d * d) / (2 * d);
  const double h = std::sqrt(std::max(0.0, p.r * p.r - a * a));
  const Point2 m{p.c.x + a * (q.c.x - p.c.x) / d, p.c.y + a * (q.c.y - p.c.y) / d};
  const Point2 off{-(q.c.y - p.c.y) / d * h, (q.c.x - p.c.x) / d * h};
  for (Point2 x : {m + off, m - off}) {
    if (OnArc(p, std::atan2(x.y - p.c.y, x.x - p.c.x)) && OnArc(q, std::atan2(x.y - q.c.y, x.x - q.c.x)))
      out.push_back({x.x, x.y, p.z});
    if (h == 0) break;
  }
}

// For a line from (0,0,0) to (100,0,10) and a cursor at (30,2), t is 3000/10000 = 0.3, which gives
// (30,0,3).
Point3 NearestOnSeg(const Seg& s, Point2 c) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return s.a;
  return SegAt(s, std::clamp(((c.x - s.a.x) * dx + (c.y - s.a.y) * dy) / len2, 0.0, 1.0));
}

Point3 NearestOnArc(const ArcPiece& arc, Point2 c) {
  double angle = std::atan2(c.y - arc.c.y, c.x - arc.c.x);
  // At the centre all points are equally far and the direction is undefined; the start angle is
  // sure to lie on the arc.
  if (c == arc.c) angle = arc.a0;
  if (OnArc(arc, angle)) return ArcPoint(arc, angle);
  Point3 s = ArcPoint(arc, arc.a0), e = ArcPoint(arc, arc.a0 + arc.sweep);
  return Dist2(s.xy(), c) <= Dist2(e.xy(), c) ? s : e;
}

// Keeps the candidate closest to the cursor within the aperture.
struct Best {
  Point2 cursor;
  double aperture;
  std::optional<SnapPoint> found;
  double dist = std::numeric_limits<double>::infinity();
  void Offer(int mode, Point3 p) {
    double dd = Dist2(p.xy(), cursor);
    // The aperture's edge counts as inside. On equal distances the earlier offer stays, so the
    // order of the calls decides ties.
    if (dd <= aperture && dd < dist) {
      dist = dd;
      found = SnapPoint{mode, p};
    }
  }
};

}  // namespace

int OsnapMode(const Drawing& d) {
  VarValue v = d.getVariable("OSMODE");
  // A value of any other type reads as 0, which means no snapping.
  if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
  return 0;
}

std::optional<SnapPoint> FindObjectSnap(const Drawing& d, Point2 cursor, double aperture, int osmode) {
  // Written as a negation so that a NaN aperture is refused as well.
  if ((osmode & kOsnapSuspended) || !(aperture > 0)) return std::nullopt;
  if (!(osmode & (kOsnapEndpoint | kOsnapNode | kOsnapIntersection | kOsnapNearest))) return std::nullopt;

  Pieces pieces;
  // The box is square and reaches past the aperture at its corners; Offer's distance test makes it
  // round.
  const Box reach = Box::of2d(cursor.x - aperture, cursor.y - aperture, cursor.x + aperture, cursor.y + aperture);
  for (Entity* e : d.query(reach))
    if (!e->erased() && !e->paperSpace) Collect(*e, d, 0, pieces);

  // Points of their own first: the closest of them wins over nearest.
  Best best{cursor, aperture, std::nullopt};
  if (osmode & kOsnapEndpoint)
    for (const Point3& p : pieces.ends) best.Offer(kOsnapEndpoint, p);
  if (osmode & kOsnapNode)
    for (const Point3& p : pieces.nodes) best.Offer(kOsnapNode, p);
  if (osmode & kOsnapIntersection) {
    std::vector<Point3> crossings;
    const auto& segs = pieces.segs;
    const auto& arcs = pieces.arcs;
    // Each pair is tried once, with the earlier segment first; that one supplies the z of the
    // crossing.
    for (std::size_t i = 0; i < segs.size(); ++i) {
      for (std::size_t j = i + 1; j < segs.size(); ++j) SegSeg(segs[i], segs[j], crossings);
      for (const ArcPiece& arc : arcs) SegArc(segs[i], arc, crossings);
    }
    for (std::size_t i = 0; i < arcs.size(); ++i)
      for (std::size_t j = i + 1; j < arcs.size(); ++j) ArcArc(arcs[i], arcs[j], crossings);
    for (const Point3& p : crossings) best.Offer(kOsnapIntersection, p);
  }
  // Nearest has to wait until the others fail: the closest point of a curve is never farther than
  // the curve's own end, so in a common contest it would beat endpoints.
  if (best.found || !(osmode & kOsnapNearest)) return best.found;

  for (const Seg& s : pieces.segs) best.Offer(kOsnapNearest, NearestOnSeg(s, cursor));
  for (const ArcPiece& arc : pieces.arcs) best.Offer(kOsnapNearest, NearestOnArc(arc, cursor));
  return best.found;
}

}  // namespace dravik::cad
