// Regions on GEOS.  See region_ops.h for the method.
//
// Circular segment of included angle theta (absolute) and radius r:
//   area      A_s = r^2 (theta - sin theta) / 2
//   centroid  at distance d = 4 r sin^3(theta/2) / (3 (theta - sin theta))
//             from the centre, towards the arc's midpoint.
#include "cad/geom/region_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "cad/geom/area_moments.h"
#include "cad/geom/bulge.h"
#include "cad/geom/convex_clip.h"
#include "cad/geom/extents.h"
#include "cad/geom/geos_library.h"
#include "cad/geom/region_arcs.h"
#include "cad/geom/region_faces.h"
#include "cad/geom/region_kept.h"
#include "cad/geom/region_tiles.h"

namespace dravik::cad {

using namespace geosbridge;

namespace {

constexpr double kTwoPi = 2 * kPi;

// An open piece of a boundary: vertices with the bulge of the segment that
// starts at each, and the end point.
struct Piece {
  std::vector<BulgeVertex> verts;
  Point2 end;
  double z = 0;
  Point2 start() const { return verts.front().p; }
  void reverse() {
    std::vector<BulgeVertex> r;
    Point2 newEnd = verts.front().p;
    std::vector<Point2> pts;
    for (const BulgeVertex& v : verts) pts.push_back(v.p);
    pts.push_back(end);
    for (std::size_t i = pts.size() - 1; i > 0; --i) r.push_back({pts[i], -verts[i - 1].bulge});
    verts = std::move(r);
    end = newEnd;
  }
};

bool near(Point2 a, Point2 b, double tol) { return std::hypot(a.x - b.x, a.y - b.y) <= tol; }

}  // namespace

std::vector<Point2> densifyRing(const Ring& ring, double maxAngle) { return densify(ring, maxAngle, nullptr); }

namespace {

// A closed curve, as one ring of a region to be.
struct Loop {
  Ring ring;
  double z;
};

// What the curves of one AddRegion call make: closed loops, and open pieces
// still to be joined end to end.
struct Boundaries {
  std::vector<Loop> loops;
  std::vector<Piece> pieces;
};

// A polyline's vertices as a loop when closed, a piece when open.
void addPolyline(Piece pc, bool closed, Boundaries& out) {
  if (closed) {
    out.loops.push_back({std::move(pc.verts), pc.z});
    return;
  }
  pc.end = pc.verts.back().p;
  pc.verts.pop_back();
  out.pieces.push_back(std::move(pc));
}

// Adds the boundary of one curve; why it cannot bound a region, or "".
std::string addCurve(const Entity& e, Boundaries& out) {
  switch (e.type()) {
    case EntityType::LwPolyline: {
      auto& p = static_cast<const LwPolyline&>(e);
      if (p.size() < 2) return "多段线的顶点少于两个，不能生成面域";
      Piece pc;
      pc.verts.reserve(p.size());
      for (std::size_t i = 0; i < p.size(); ++i)
        pc.verts.push_back({p.points[i], isFlatBulge(p.bulge(i)) ? 0.0 : p.bulge(i)});
      pc.z = p.elevation;
      addPolyline(std::move(pc), p.closed, out);
      return "";
    }
    case EntityType::Polyline: {
      auto& p = static_cast<const Polyline&>(e);
      if (!p.is2d() && !p.is3d()) return "网格不能生成面域";
      Piece pc;
      for (const PolyVertex& v : p.vertices)
        if (!(v.flags & 16)) pc.verts.push_back({v.location.xy(), p.is2d() && !isFlatBulge(v.bulge) ? v.bulge : 0.0});
      if (pc.verts.size() < 2) return "多段线的顶点少于两个，不能生成面域";
      pc.z = p.is2d() ? p.elevation : p.vertices.front().location.z;
      addPolyline(std::move(pc), p.closed(), out);
      return "";
    }
    case EntityType::Circle: {
      auto& c = static_cast<const Circle&>(e);
      const Point2 ctr = c.center.xy();
      out.loops.push_back({{{{ctr.x + c.radius, ctr.y}, 1.0}, {{ctr.x - c.radius, ctr.y}, 1.0}}, c.center.z});
      return "";
    }
    case EntityType::Line: {
      auto& l = static_cast<const Line&>(e);
      out.pieces.push_back({{{l.start.xy(), 0}}, l.end.xy(), l.start.z});
      return "";
    }
    case EntityType::Arc: {
      auto& a = static_cast<const Arc&>(e);
      const double s = degToRad(a.startAngle), t = degToRad(a.endAngle);
      double sweep = std::fmod(t - s, kTwoPi);
      if (sweep <= 0) sweep += kTwoPi;
      const Point2 c = a.center.xy();
      const Point2 p0{c.x + a.radius * std::cos(s), c.y + a.radius * std::sin(s)};
      const Point2 p1{c.x + a.radius * std::cos(t), c.y + a.radius * std::sin(t)};
      out.pieces.push_back({{{p0, std::tan(sweep / 4)}}, p1, a.center.z});
      return "";
    }
    case EntityType::Text:
    case EntityType::Point:
    case EntityType::Insert:
    case EntityType::Solid:
    case EntityType::Hatch:
    case EntityType::Image:
    case EntityType::Wipeout:
    case EntityType::Region:
    case EntityType::Attrib:
    case EntityType::Other:
      return std::string("不能由 ") + std::string(e.objectName()) + " 生成面域";
  }
  return "";
}

// Joins the open pieces end to end (within `tol`) into loops; false when
// one is left open.
bool joinPieces(Boundaries& b, double tol) {
  for (Piece& p : b.pieces) {
    if (near(p.start(), p.end, tol) && p.verts.size() > 1) {  // an open polyline that comes back
      b.loops.push_back({p.verts, p.z});
      p.verts.clear();
    }
  }
  std::erase_if(b.pieces, [](const Piece& p) { return p.verts.empty(); });
  std::vector<bool> used(b.pieces.size(), false);
  for (std::size_t i = 0; i < b.pieces.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    Piece cur = b.pieces[i];
    while (!(near(cur.end, cur.start(), tol) && cur.verts.size() > 1)) {
      bool extended = false;
      for (std::size_t k = 0; k < b.pieces.size() && !extended; ++k) {
        if (used[k]) continue;
        Piece next = b.pieces[k];
        if (!near(next.start(), cur.end, tol)) {
          next.reverse();
          if (!near(next.start(), cur.end, tol)) continue;
        }
        cur.verts.insert(cur.verts.end(), next.verts.begin(), next.verts.end());
        cur.end = next.end;
        used[k] = true;
        extended = true;
      }
      if (!extended) return false;
    }
    b.loops.push_back({cur.verts, cur.z});
  }
  return true;
}

// Whether a loop (counter-clockwise) bounds an area without crossing
// itself: the quick test where it certainly does, GEOS's check otherwise.
bool boundsAnArea(const Geos& g, const Ring& ring) {
  const std::vector<Point2> dense = densify(ring, kMaxChordAngle, nullptr);
  if (certainlySimple(dense.data(), dense.size())) return true;
  // An arc too large for a double (a bulge of 1e300) gives points
  // that are no numbers, which GEOS takes without complaint.
  const bool finite =
      std::all_of(dense.begin(), dense.end(), [](Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
  GeomPtr shell(finite ? makeLinearRing(g, dense) : nullptr, GeomDeleter{g.h()});
  GeomPtr poly(shell ? GEOSGeom_createPolygon_r(g.h(), shell.release(), nullptr, 0) : nullptr, GeomDeleter{g.h()});
  double area = 0;
  if (poly) GEOSArea_r(g.h(), poly.get(), &area);
  return poly && GEOSisValid_r(g.h(), poly.get()) == 1 && area > 0 && std::isfinite(area);
}

// Its properties are the ones current as it is added to the drawing, as
// every entity an automation call adds has (BlockImpl::add).
std::unique_ptr<Region> regionOfLoop(Loop& l) {
  auto r = std::make_unique<Region>();
  r->elevation = l.z;
  r->faces.push_back({std::move(l.ring), {}});
  r->faces.markValid();  // the polygon just checked
  r->geometryKnown = true;
  return r;
}

}  // namespace

RegionResult makeRegions(const std::vector<const Entity*>& curves) {
  RegionResult res;
  Boundaries found;
  Box ext;
  for (const Entity* e : curves) {
    if (!e) continue;
    ext.extend(boundingBox(*e));
    res.error = addCurve(*e, found);
    if (!res.error.empty()) return res;
  }
  const double size = ext.empty() ? 1.0 : std::max(ext.max.x - ext.min.x, ext.max.y - ext.min.y);
  if (!joinPieces(found, std::max(1e-9, size * 1e-8))) {
    res.error = "曲线不能首尾相连成闭合的环，不能生成面域";
    return res;
  }
  if (found.loops.empty()) {
    res.error = "没有封闭的边界";
    return res;
  }
  const Geos& g = threadGeos();
  if (!g.ok()) {
    res.error = "几何库 (libgeos_c) 无法加载，不能生成面域";
    return res;
  }
  for (Loop& l : found.loops) {
    orient(l.ring, true);
    if (!boundsAnArea(g, l.ring)) {
      res.error = "图形自相交或没有面积，不能生成面域";
      res.regions.clear();
      return res;
    }
    res.regions.push_back(regionOfLoop(l));
  }
  return res;
}

// The intersection of the kept operand with a convex region `clip`, made
// without an overlay: the kept operand's polygons near it (those of the
// smallest tile that holds its box) clipped against its sides
// (clipToConvex()); false where that leaves the work to GEOS.  A parcel of
// a few straight sides cut back to an outer line, the clip's every step,
// costs a small part of an overlay.
bool intersectConvex(const Geos& g, const std::vector<Point2>& clip, std::vector<RegionFace>& faces) {
  Box box;
  for (Point2 p : clip) box.extend(p);
  const double pad = 1e-3 * std::max({box.max.x - box.min.x, box.max.y - box.min.y, 1.0});
  KeptTile* tile = nullptr;
  const GEOSGeometry* piece = keptPiece(g, box.min.x - pad, box.min.y - pad, box.max.x + pad, box.max.y + pad, &tile);
  if (!tile) return false;  // the kept operand is not known to be valid
  if (!tile->plain) tile->plain = plainPolygons(g, piece);
  std::vector<std::vector<Point2>> rings;
  if (!clipToConvex(*tile->plain, clip, rings)) return false;
  for (const std::vector<Point2>& ring : rings) {
    RegionFace& f = faces.emplace_back();
    f.outer.reserve(ring.size());
    for (Point2 p : ring) f.outer.push_back({p, 0.0});
    orient(f.outer, true);
  }
  return true;
}

// Where the operands meet, the box both boxes share: an arc's chords there
// are cut finer, so that a small figure finds every crossing with a large
// arc (region_arcs.h).  Empty when they share none.
Box whereTheyMeet(const Region& a, const std::vector<const Region*>& others) {
  Box rest;
  for (const Region* r : others) rest.extend(boundingBox(*r));
  const Box mine = boundingBox(a);
  Box both;
  if (!(std::max(mine.min.x, rest.min.x) < std::min(mine.max.x, rest.max.x) &&
        std::max(mine.min.y, rest.min.y) < std::min(mine.max.y, rest.max.y)))
    return both;
  both.extend(Point2{std::max(mine.min.x, rest.min.x), std::max(mine.min.y, rest.min.y)});
  both.extend(Point2{std::min(mine.max.x, rest.max.x), std::min(mine.max.y, rest.max.y)});
  return both;
}

bool regionBoolean(Region& a, const Region& b, BooleanOp op) {
  if (!a.geometryKnown || !b.geometryKnown) return false;
  const Geos& g = threadGeos();
  if (!g.ok()) return false;
  ArcTable table;
  table.whereTheyMeet = [&] { return whereTheyMeet(a, {&b}); };
  // An intersection needs of either operand only what lies in the other's
  // box; a difference needs of the region taken away only what lies in
  // the box of the region it is taken from.
  // One region's geometry is kept: when both are worth keeping, the first
  // gets a copy of its own, since keeping the second's drops it.
  const bool keptA = keepable(a) && !keepable(b), keptB = keepable(b);
  if (op == BooleanOp::Intersection && (keptA || keptB)) {
    const Region& kept = keptA ? a : b;
    if (keptGeos(g, kept, &table))
      if (auto clip = convexOutline(keptA ? b : a)) {
        std::vector<RegionFace> faces;
        if (intersectConvex(g, *clip, faces)) {
          a.faces = std::move(faces);
          a.faces.markValid();  // pieces certainly simple, of polygons apart
          a.facesChanged = true;
          return true;
        }
      }
  }
  Operand ga = keptA || !keepable(a) ? operandOf(g, a, &table, op != BooleanOp::Intersection)
                                     : Operand(regionToGeos(g, a, &table, op != BooleanOp::Intersection));
  Operand gb = operandOf(g, b, &table, op == BooleanOp::Union);
  if (!ga.get() || !gb.get()) return false;
  // A region made of one closed curve was checked when it was made.
  if (op == BooleanOp::Intersection)
    ga = clippedToBoxOf(g, gb.get(), std::move(ga), keptA, a.faces.knownValid() || (keptA && keptOperand().valid));
  if (op != BooleanOp::Union)
    gb = clippedToBoxOf(g, ga.get(), std::move(gb), keptB, b.faces.knownValid() || (keptB && keptOperand().valid));
  GeomPtr out;
  switch (op) {
    case BooleanOp::Union:
      out.reset(GEOSUnion_r(g.h(), ga.get(), gb.get()));
      break;
    case BooleanOp::Intersection:
      out.reset(GEOSIntersection_r(g.h(), ga.get(), gb.get()));
      break;
    case BooleanOp::Subtraction:
      out.reset(GEOSDifference_r(g.h(), ga.get(), gb.get()));
      break;
  }
  out.get_deleter().h = g.h();
  if (!out) return false;
  takeResult(g, a, std::move(out), table);
  return true;
}

namespace {

// Parcels that only meet along edges they share vertex for vertex, as a
// block of adjacent parcels does, are united by dropping the edges they
// share (GEOS's coverage union), far faster than overlaying them.  The
// result stands only when it is valid and covers exactly as much as all of
// them together: parts that overlap, or meet where one has a vertex and the
// other none, leave rings that cross or an area short of the sum, and are
// united by the overlay instead (null here).  A corner of one on the
// other's side is made a corner of both first (shareCornersOnSides()).
GeomPtr coverageUnion(const Geos& g, const GEOSGeometry* all) {
  double sum = 0;
  if (!GEOSArea_r(g.h(), all, &sum) || !(sum > 0)) return GeomPtr(nullptr, GeomDeleter{g.h()});
  GeomPtr out(GEOSCoverageUnion_r(g.h(), all), GeomDeleter{g.h()});
  double got = 0;
  if (!out || GEOSisValid_r(g.h(), out.get()) != 1 || !GEOSArea_r(g.h(), out.get(), &got) ||
      !(std::fabs(got - sum) <= 1e-9 * sum))
    out.reset();
  return out;
}

// A corner of one operand on another's side, off it by no more than the
// rounding of its coordinates (a neighbour's corner put on a parcel's side),
// becomes a corner of that side too.  The two then share the side vertex
// for vertex and unite into one figure; left apart, the corner leaves a
// gap or an overlap thinner than any coordinate can show, and the union
// two figures that meet only at the side's ends.
void shareCornersOnSides(const Geos& g, std::vector<GEOSGeometry*>& parts) {
  struct Envelope {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  std::vector<Envelope> env(parts.size());
  double farthest = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Envelope& e = env[i];
    if (!GEOSGeom_getXMin_r(g.h(), parts[i], &e.x0) || !GEOSGeom_getYMin_r(g.h(), parts[i], &e.y0) ||
        !GEOSGeom_getXMax_r(g.h(), parts[i], &e.x1) || !GEOSGeom_getYMax_r(g.h(), parts[i], &e.y1))
      return;
    farthest = std::max({farthest, std::fabs(e.x0), std::fabs(e.y0), std::fabs(e.x1), std::fabs(e.y1)});
  }
  const double tol = 64 * std::numeric_limits<double>::epsilon() * farthest;
  if (!(tol > 0) || !std::isfinite(tol)) return;
  auto near = [&](const Envelope& a, const Envelope& b) {
    return a.x0 <= b.x1 + tol && b.x0 <= a.x1 + tol && a.y0 <= b.y1 + tol && b.y0 <= a.y1 + tol;
  };
  // Each part is snapped to the others as they were, so that the order of
  // the parts does not matter.
  std::vector<GEOSGeometry*> snapped(parts.size(), nullptr);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::vector<GEOSGeometry*> others;
    for (std::size_t j = 0; j < parts.size(); ++j)
      if (j != i && near(env[i], env[j])) others.push_back(GEOSGeom_clone_r(g.h(), parts[j]));
    if (others.empty()) continue;
    GeomPtr to(GEOSGeom_createCollection_r(g.h(), GEOS_GEOMETRYCOLLECTION, others.data(),
                                           static_cast<unsigned>(others.size())),
               GeomDeleter{g.h()});
    if (!to) continue;
    GeomPtr s(GEOSSnap_r(g.h(), parts[i], to.get(), tol), GeomDeleter{g.h()});
    // a part the snap spoiled stays as it was
    if (s && GEOSisValid_r(g.h(), s.get()) == 1) snapped[i] = s.release();
  }
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (snapped[i]) {
      GEOSGeom_destroy_r(g.h(), parts[i]);
      parts[i] = snapped[i];
    }
}

}  // namespace

bool regionUnion(Region& a, const std::vector<const Region*>& others) {
  if (!a.geometryKnown) return false;
  for (const Region* r : others)
    if (!r->geometryKnown) return false;
  const Geos& g = threadGeos();
  if (!g.ok()) return false;
  ArcTable table;
  table.whereTheyMeet = [&] { return whereTheyMeet(a, others); };
  // All operands in one collection, united in one cascaded pass: the
  // pairs nearest each other meet first, and the growing result is
  // neither rebuilt nor read back once per operand.
  std::vector<const Region*> operands = {&a};
  operands.insert(operands.end(), others.begin(), others.end());
  std::vector<GEOSGeometry*> parts;
  for (const Region* r : operands) {
    GeomPtr geom = regionToGeos(g, *r, &table);
    if (!geom) {
      for (GEOSGeometry* p : parts) GEOSGeom_destroy_r(g.h(), p);
      return false;
    }
    parts.push_back(geom.release());
  }
  // Parcels of one block meet vertex for vertex: their coverage union, of
  // copies of the parts, is one figure at once.  Anything else (a corner
  // on a neighbour's side, parts apart, parts that overlap) has its
  // corners shared first, which costs a snap of every part.
  std::vector<GEOSGeometry*> copies;
  for (GEOSGeometry* p : parts)
    if (GEOSGeometry* c = GEOSGeom_clone_r(g.h(), p)) copies.push_back(c);
  GeomPtr out(nullptr, GeomDeleter{g.h()});
  if (copies.size() == parts.size()) {
    GeomPtr asTheyAre(GEOSGeom_createCollection_r(g.h(), GEOS_GEOMETRYCOLLECTION, copies.data(),
                                                  static_cast<unsigned>(copies.size())),
                      GeomDeleter{g.h()});
    copies.clear();  // the collection owns them
    if (asTheyAre) out = coverageUnion(g, asTheyAre.get());
    if (out && GEOSGeomTypeId_r(g.h(), out.get()) != GEOS_POLYGON) out.reset();
  }
  for (GEOSGeometry* c : copies) GEOSGeom_destroy_r(g.h(), c);
  if (out) {
    for (GEOSGeometry* p : parts) GEOSGeom_destroy_r(g.h(), p);
    takeResult(g, a, std::move(out), table);
    return true;
  }
  shareCornersOnSides(g, parts);
  // The collection owns the parts from here on.
  GeomPtr all(
      GEOSGeom_createCollection_r(g.h(), GEOS_GEOMETRYCOLLECTION, parts.data(), static_cast<unsigned>(parts.size())),
      GeomDeleter{g.h()});
  if (!all) return false;
  out = coverageUnion(g, all.get());
  if (!out) out.reset(GEOSUnaryUnion_r(g.h(), all.get()));
  if (!out) return false;
  takeResult(g, a, std::move(out), table);
  return true;
}

Point2 regionCentroid(const Region& r) {
  // All rings about one corner of the region (area_moments.h).
  if (r.faces.empty() || r.faces[0].outer.empty()) return {};
  AreaMoments sums(r.faces[0].outer.front().p);
  auto ring = [&](const Ring& rg) {
    std::size_t n = rg.size();
    for (std::size_t i = 0; i < n; ++i) {
      Point2 p = rg[i].p, q = rg[(i + 1) % n].p;
      sums.addSide(p, q);
      double bulge = rg[i].bulge;
      if (bulge == 0 || p == q) continue;
      BulgeArc arc = bulgeToArc(p, q, bulge);
      double theta = std::fabs(4 * std::atan(bulge));
      double as = arc.radius * arc.radius * (theta - std::sin(theta)) / 2;
      double d = 4 * arc.radius * std::pow(std::sin(theta / 2), 3) / (3 * (theta - std::sin(theta)));
      double mid = arc.startAngle + 4 * std::atan(bulge) / 2;
      Point2 c{arc.center.x + d * std::cos(mid), arc.center.y + d * std::sin(mid)};
      sums.addPiece(bulge > 0 ? as : -as, c);
    }
  };
  for (const RegionFace& f : r.faces) {
    ring(f.outer);
    for (const Ring& h : f.holes) ring(h);
  }
  if (sums.area() == 0) return {};
  return sums.centroid();
}

}  // namespace dravik::cad
