// Polygons clipped to a convex outline, and the quick test of simplicity.
#include "cad/geom/convex_clip.h"

#include <algorithm>
#include <cmath>

#include "cad/geom/area_moments.h"

namespace dravik::cad {

// Whether a closed ring of straight edges (its first point repeated last)
// is certainly simple: no two edges that do not meet at a corner have
// boxes that meet.  Two edges meeting at a corner can only overlap by
// running back along each other, and then the edge after them starts on
// the first (or the one before them ends on the second), which the boxes
// show, unless the ring is a triangle of no area.  So a ring that passes,
// and has an area, is a valid polygon shell: found at a small part of the
// cost of GEOS's check.  A ring that does not pass, or has many
// corners (every pair of edges is looked at), is for GEOS to judge.  A
// parcel's ring of a few corners, and its cut of an outer line, mostly
// pass.  The area is summed about the first corner: over raw survey
// coordinates a ring of no area (three corners on a line) has the
// rounding's.
bool certainlySimple(const Point2* p, std::size_t count) {
  if (count < 4 || count > kQuickRingEdges + 1 || !(p[0] == p[count - 1])) return false;
  const std::size_t n = count - 1;
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return false;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // they meet at the first corner
      const Point2 a0 = p[i], a1 = p[i + 1], b0 = p[j], b1 = p[j + 1];
      if (std::max(std::min(a0.x, a1.x), std::min(b0.x, b1.x)) <=
              std::min(std::max(a0.x, a1.x), std::max(b0.x, b1.x)) &&
          std::max(std::min(a0.y, a1.y), std::min(b0.y, b1.y)) <= std::min(std::max(a0.y, a1.y), std::max(b0.y, b1.y)))
        return false;
    }
  const double twiceArea = twiceSignedArea(n, [&](std::size_t i) { return p[i]; });
  return twiceArea != 0 && std::isfinite(twiceArea);
}

// A region of one face without holes or arcs, of few corners, that turns
// the same way at every corner and is simple: its corners
// counter-clockwise, or nothing.
std::optional<std::vector<Point2>> convexOutline(const Region& r) {
  if (r.faces.size() != 1 || !r.faces[0].holes.empty()) return std::nullopt;
  const Ring& ring = r.faces[0].outer;
  const std::size_t n = ring.size();
  if (n < 3 || n > kQuickRingEdges) return std::nullopt;
  std::vector<Point2> pts;
  pts.reserve(n);
  for (const BulgeVertex& v : ring) {
    if (v.bulge != 0 || !std::isfinite(v.p.x) || !std::isfinite(v.p.y)) return std::nullopt;
    pts.push_back(v.p);
  }
  int turn = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    const double cross = ux * vy - uy * vx;
    // A corner that hardly turns is left to GEOS: its sign is the rounding's.
    if (!(cross * cross > 1e-18 * (ux * ux + uy * uy) * (vx * vx + vy * vy))) return std::nullopt;
    const int t = cross > 0 ? 1 : -1;
    if (turn != 0 && t != turn) return std::nullopt;
    turn = t;
  }
  // Turning one way at every corner, a ring may still wind round twice (a
  // star): only a simple one is convex.
  pts.push_back(pts.front());
  if (!certainlySimple(pts.data(), pts.size())) return std::nullopt;
  pts.pop_back();
  if (turn < 0) std::reverse(pts.begin(), pts.end());
  return pts;
}

// The part of polygons without holes inside a convex polygon `clip` (its
// corners counter-clockwise), each polygon's ring clipped against each
// side of `clip` in turn: a point inside `clip` is enclosed by the clipped
// ring as often as by the polygon's own.  Where the ring left `clip` and
// came back, the clipped ring runs along a side and may turn back on it: a
// corner between two others made on the same side encloses nothing, nor
// does a corner given twice, and neither is left.  Where a polygon's part
// falls apart into pieces, its ring still joins them by edges to and fro
// along a side, which certainlySimple() refuses, as it does anything it
// cannot vouch for: then false, and the caller leaves the work to GEOS.
// The parts of polygons that did not overlap do not overlap, so `rings`
// (one for each polygon that meets `clip`, as it turned) make a valid
// polygon or collection.
bool clipToConvex(const PlainPolygons& from, const std::vector<Point2>& clip, std::vector<std::vector<Point2>>& rings) {
  if (!from.ok) return false;
  Box box;
  for (Point2 p : clip) box.extend(p);
  struct Corner {
    Point2 p;
    int side;  // the side of `clip` it was made on, -1 for the polygon's own
  };
  thread_local std::vector<Corner> in, out;
  const std::size_t sides = clip.size();
  for (const PlainPolygons::Shell& shell : from.shells) {
    const Box& b = shell.box;
    if (b.max.x < box.min.x || b.min.x > box.max.x || b.max.y < box.min.y || b.min.y > box.max.y) continue;
    in.clear();
    for (Point2 p : shell.ring) in.push_back({p, -1});
    for (std::size_t k = 0; k < sides && !in.empty(); ++k) {
      const Point2 a = clip[k], e{clip[(k + 1) % sides].x - a.x, clip[(k + 1) % sides].y - a.y};
      auto left = [&](Point2 p) { return e.x * (p.y - a.y) - e.y * (p.x - a.x); };
      out.clear();
      // Each corner's side is worked out once, as the end of one edge and
      // carried on as the start of the next: a tile of an outer line has
      // dozens of corners, and a parcel's every side passes over them all.
      const std::size_t n = in.size();
      const double first = left(in[0].p);
      double dp = first;
      for (std::size_t i = 0; i < n; ++i) {
        const Corner& p = in[i];
        const Corner& q = in[i + 1 == n ? 0 : i + 1];
        const double dq = i + 1 == n ? first : left(q.p);
        if (dp >= 0) out.push_back(p);
        if ((dp >= 0) != (dq >= 0)) {
          const double t = dp / (dp - dq);
          out.push_back({{p.p.x + (q.p.x - p.p.x) * t, p.p.y + (q.p.y - p.p.y) * t}, static_cast<int>(k)});
        }
        dp = dq;
      }
      std::swap(in, out);
    }
    for (bool dropped = true; dropped && in.size() >= 3;) {
      dropped = false;
      for (std::size_t i = 0; i < in.size() && in.size() >= 3;) {
        const Corner& a = in[(i + in.size() - 1) % in.size()];
        const Corner& b = in[i];
        const Corner& c = in[(i + 1) % in.size()];
        if (a.p == b.p || (b.side >= 0 && a.side == b.side && c.side == b.side)) {
          in.erase(in.begin() + static_cast<std::ptrdiff_t>(i));
          dropped = true;
        } else {
          ++i;
        }
      }
    }
    if (in.empty()) continue;  // the polygon lies outside
    if (in.size() < 3 || in.size() > kQuickRingEdges) return false;
    // A polygon that only shares (part of) a side with `clip` leaves a ring
    // along that side, of no width but its corners' rounding: it lies
    // outside as well.
    if (narrowerThanRounding(twiceSignedArea(in.size(), [&](std::size_t i) { return in[i].p; }) / 2,
                             perimeterBound(in.size(), [&](std::size_t i) { return in[i].p; }),
                             farthestCoordinate(in.size(), [&](std::size_t i) { return in[i].p; })))
      continue;
    std::vector<Point2>& ring = rings.emplace_back();
    ring.reserve(in.size() + 1);
    for (const Corner& c : in) ring.push_back(c.p);
    ring.push_back(ring.front());
    if (!certainlySimple(ring.data(), ring.size())) return false;
    ring.pop_back();
  }
  return !rings.empty();
}

}  // namespace dravik::cad
