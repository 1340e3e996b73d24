/*
 * Measures an entity by testing its type tag and then casting to the matching class, so each cast
 * depends on the test above it. Areas of polylines, regions, hatches and solids come down to
 * signedArea over points and bulges, with the sign dropped so that the drawing direction does not
 * matter; circles and arcs use closed forms. Lengths are summed side by side through
 * segmentLength, or taken as radius times sweep. Nothing is stored between calls.
 */
#include "cad/geom/measure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/db/entities.h"
#include "cad/geom/bulge.h"
#include "cad/geom/geometry_internal.h"

namespace dravik::cad {

using namespace geom;

namespace {

// A bulge is the tangent of a quarter of the arc's angle, so the angle is four times its
// arctangent and the radius follows from the chord. With chord 10 and bulge 1 the angle is pi, the
// radius 5 and the length 5 pi. The sign only tells the side, so it is dropped.
double segmentLength(Point2 a, Point2 b, double bulge) {
  double c = dist2(a, b);
  if (bulge == 0 || c == 0) return c;
  double theta = 4 * std::atan(std::fabs(bulge));
  double r = c / (2 * std::sin(theta / 2));
  return r * theta;
}

// Edges are turned into one polygon. Each adds its start but not its end, since the next edge
// begins there and signedArea closes the ring. Curved edges become chords, so their area is
// approximate.
double hatchPathArea(const HatchPath& p) {
  if (p.isPolyline()) return std::fabs(signedArea(p.points, p.bulges));
  std::vector<Point2> pts;
  for (const HatchEdge& e : p.edges) {
    switch (e.kind) {
      case HatchEdge::LineEdge:
        pts.push_back(e.start);
        break;
      case HatchEdge::ArcEdge:
      case HatchEdge::EllipseEdge: {
        double a0 = degToRad(e.startAngle), a1 = degToRad(e.endAngle);
        double sweep = normAngle(a1 - a0);
        // Equal start and end angles mean a whole turn, not an empty arc.
        if (sweep == 0) sweep = kTwoPi;
        double major = e.kind == HatchEdge::ArcEdge ? e.radius : std::hypot(e.majorAxis.x, e.majorAxis.y);
        double minor = e.kind == HatchEdge::ArcEdge ? e.radius : major * e.ratio;
        double rot = e.kind == HatchEdge::ArcEdge ? 0 : std::atan2(e.majorAxis.y, e.majorAxis.x);
        // Leaves only the switch: the edge adds no points, and the cast to int below never sees a
        // value that is not finite.
        if (!std::isfinite(sweep) || !std::isfinite(major) || !std::isfinite(minor)) break;
        // One chord for each half degree, at least 8: a quarter turn gives 180.
        int n = std::max(8, static_cast<int>(sweep / kTwoPi * 720));
        for (int k = 0; k < n; ++k) {
          // Clockwise edges measure their angles the other way round, hence the negated angle. For
          // an ellipse t is the parameter, not the direction from the centre.
          double t = e.ccw ? a0 + sweep * k / n : -(a0 + sweep * k / n);
          double x = major * std::cos(t), y = minor * std::sin(t);
          pts.push_back(
              {e.center.x + x * std::cos(rot) - y * std::sin(rot), e.center.y + x * std::sin(rot) + y * std::cos(rot)});
        }
        break;
      }
      case HatchEdge::SplineEdge:
        for (const Point2& c : (e.fitPoints.empty() ? e.controlPoints : e.fitPoints)) pts.push_back(c);
        break;
    }
  }
  return std::fabs(signedArea(pts, {}));
}

}  // namespace

double area(const Entity& e) {
  if (!EnclosesArea(e.type())) return 0;
  if (e.type() == EntityType::LwPolyline) {
    auto& p = static_cast<const LwPolyline&>(e);
    if (p.closed || p.bulges.empty()) return std::fabs(signedArea(p.points, p.bulges));
    std::vector<double> b = p.bulges;
    b.back() = 0;  // an open polyline is closed by its chord
    return std::fabs(signedArea(p.points, b));
  }
  if (e.type() == EntityType::Polyline) {
    auto& p = static_cast<const Polyline&>(e);
    std::vector<Point2> pts;
    std::vector<double> b;
    for (const PolyVertex& v : p.vertices) {
      if (v.flags & 16) continue;  // spline control frame
      pts.push_back(v.location.xy());
      b.push_back(p.is2d() ? v.bulge : 0.0);
    }
    if (!p.closed() && !b.empty()) b.back() = 0;
    return std::fabs(signedArea(pts, b));
  }
  if (e.type() == EntityType::Circle) {
    double r = static_cast<const Circle&>(e).radius;
    return kPi * r * r;
  }
  if (e.type() == EntityType::Arc) {
    auto& a = static_cast<const Arc&>(e);
    double sweep = normAngle(degToRad(a.endAngle - a.startAngle));
    if (sweep == 0) sweep = kTwoPi;
    // Sector less triangle. Past half a turn the sine is negative and the triangle is added
    // instead; a whole turn gives the full disc.
    return a.radius * a.radius * (sweep - std::sin(sweep)) / 2;
  }
  if (e.type() == EntityType::Region) {
    double s = 0;
    for (const RegionFace& f : static_cast<const Region&>(e).faces) {
      s += std::fabs(signedArea(f.outer));
      for (const Ring& h : f.holes) s -= std::fabs(signedArea(h));
    }
    return s;
  }
  if (e.type() == EntityType::Hatch) {
    double s = 0;
    for (const HatchPath& p : static_cast<const Hatch&>(e).paths) {
      double a = hatchPathArea(p);
      // Paths with bit 1 or 16 set add their area and the others take theirs away. If no path has
      // either bit the sum is negative, which the final fabs turns round.
      s += (p.flags & (1 | 16)) ? a : -a;
    }
    return std::fabs(s);
  }
  if (e.type() == EntityType::Solid) {
    auto& s = static_cast<const Solid&>(e);
    // The last two corners are swapped to walk round the outline. For a unit square stored as
    // (0,0), (1,0), (0,1), (1,1), the stored order would cross itself and its halves would cancel
    // to 0.
    std::vector<Point2> pts{s.corners[0].xy(), s.corners[1].xy(), s.corners[3].xy(), s.corners[2].xy()};
    return std::fabs(signedArea(pts, {}));
  }
  return 0;
}

double length(const Entity& e) {
  if (!IsCurve(e.type())) return 0;
  if (e.type() == EntityType::Line) {
    auto& l = static_cast<const Line&>(e);
    return norm(l.end - l.start);
  }
  if (e.type() == EntityType::LwPolyline) {
    auto& p = static_cast<const LwPolyline&>(e);
    std::size_t n = p.points.size();
    double s = 0;
    // Written as i + 1 < n because n - 1 would wrap round for an empty polyline.
    for (std::size_t i = 0; i + 1 < n; ++i) s += segmentLength(p.points[i], p.points[i + 1], p.bulge(i));
    if (p.closed && n > 1) s += segmentLength(p.points[n - 1], p.points[0], p.bulge(n - 1));
    return s;
  }
  if (e.type() == EntityType::Polyline) {
    auto& p = static_cast<const Polyline&>(e);
    std::vector<const PolyVertex*> vs;
    for (const PolyVertex& v : p.vertices)
      if (!(v.flags & 16)) vs.push_back(&v);
    std::size_t n = vs.size();
    double s = 0;
    auto seg = [&](const PolyVertex& a, const PolyVertex& b) {
      // A 2-D polyline is measured in its plane with bulges, a 3-D one along straight sides with z
      // counted.
      if (p.is2d()) return segmentLength(a.location.xy(), b.location.xy(), a.bulge);
      return norm(b.location - a.location);
    };
    for (std::size_t i = 0; i + 1 < n; ++i) s += seg(*vs[i], *vs[i + 1]);
    if (p.closed() && n > 1) s += seg(*vs[n - 1], *vs[0]);
    return s;
  }
  if (e.type() == EntityType::Arc) {
    auto& a = static_cast<const Arc&>(e);
    double sweep = normAngle(degToRad(a.endAngle - a.startAngle));
    if (sweep == 0) sweep = kTwoPi;
    return a.radius * sweep;
  }
  if (e.type() == EntityType::Circle) return kTwoPi * static_cast<const Circle&>(e).radius;
  return 0;
}

}  // namespace dravik::cad
