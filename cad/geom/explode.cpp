/*
 * Breaks one entity into newly made pieces, collected in a vector that the caller owns; the source
 * and the drawing are only read. explode() chooses a branch by entity type. Lightweight polylines,
 * 2-D polylines and the rings of a one-area region all end in explodePath(), which turns each
 * segment into a line or an arc. 3-D polylines make their lines directly, and inserts clone their
 * block's entities and transform the clones.
 */
#include "cad/geom/explode.h"

#include <algorithm>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/geom/bulge.h"
#include "cad/geom/geometry_internal.h"
#include "cad/geom/ocs.h"
#include "cad/geom/transform.h"

namespace dravik::cad {

using namespace geom;

namespace {

void explodePath(const Entity& src, const std::vector<Point2>& pts, const std::vector<double>& bulges, bool closed,
                 double z, Point3 extrusion, std::vector<std::unique_ptr<Entity>>& out) {
  std::size_t n = pts.size();
  // A closed path has one segment per point, an open one fewer: 4 points give 4 or 3. The test for
  // n keeps the unsigned n - 1 from wrapping on an empty path.
  std::size_t ns = closed ? n : (n ? n - 1 : 0);
  out.reserve(out.size() + ns);
  for (std::size_t i = 0; i < ns; ++i) {
    Point2 a = pts[i], b = pts[(i + 1) % n];
    double bu = i < bulges.size() ? bulges[i] : 0.0;
    // Coinciding ends leave no chord to build an arc on, so they give a zero-length line whatever
    // the bulge.
    if (bu == 0 || a == b) {
      // A line stores world coordinates, so its ends are mapped here; an arc keeps OCS coordinates
      // and carries the extrusion instead.
      auto l = std::make_unique<Line>(ocsToWcs({a.x, a.y, z}, extrusion), ocsToWcs({b.x, b.y, z}, extrusion));
      l->takeCommonProperties(src);
      out.push_back(std::move(l));
    } else {
      BulgeArc arc = bulgeToArc(a, b, bu);
      double s = radToDeg(arc.startAngle), e = radToDeg(arc.endAngle);
      // An Arc runs counter-clockwise from start to end, while a negative bulge runs clockwise
      // from a to b, so its angles change places.
      if (bu < 0) std::swap(s, e);
      auto ar = std::make_unique<Arc>(Point3{arc.center.x, arc.center.y, z}, arc.radius, fixAngle(s), fixAngle(e));
      ar->extrusion = extrusion;
      ar->takeCommonProperties(src);
      out.push_back(std::move(ar));
    }
  }
}

// The lines and arcs of a 2-D or 3-D polyline; a mesh gives nothing.
void explodePolyline(const Polyline& p, std::vector<std::unique_ptr<Entity>>& out) {
  if (p.isMesh()) return;
  std::vector<const PolyVertex*> vs;
  // Skipped vertices go before segments are counted, so their neighbours are joined directly.
  for (const PolyVertex& v : p.vertices)
    if (!(v.flags & 16)) vs.push_back(&v);
  if (p.is2d()) {
    std::vector<Point2> pts;
    std::vector<double> b;
    for (const PolyVertex* v : vs) {
      pts.push_back(v->location.xy());
      b.push_back(v->bulge);
    }
    explodePath(p, pts, b, p.closed(), p.elevation, p.extrusion, out);
  } else {
    std::size_t n = vs.size();
    std::size_t ns = p.closed() ? n : (n ? n - 1 : 0);
    for (std::size_t i = 0; i < ns; ++i) {
      auto l = std::make_unique<Line>(vs[i]->location, vs[(i + 1) % n]->location);
      l->takeCommonProperties(p);
      out.push_back(std::move(l));
    }
  }
}

// The entities of a block reference's block, placed as the reference places
// them.
void explodeInsert(const Insert& ins, const Drawing& d, std::vector<std::unique_ptr<Entity>>& out) {
  const BlockDef* b = d.blocks().find(ins.blockName);
  if (!b) return;
  // uniform part of the scale; non-uniform scaling of curves is
  // approximated by the x scale
  double r = degToRad(ins.rotation);
  // The order matters: the base point must reach the origin before scaling and turning. With base
  // (1, 1), scale 2, rotation 90 and insertion (10, 10), the point (1, 0.5) becomes (0, -0.5), (0,
  // -1), (1, 0) and lastly (11, 10).
  Affine2 m = Affine2::translation(b->base, Point3{0, 0, 0})
                  .then(Affine2::scalingAbout({}, ins.xScale))
                  .then(Affine2::rotationAbout({}, r))
                  .then(Affine2::translation({}, ocsToWcs(ins.insertion, ins.extrusion)));
  m.dz = ins.insertion.z - b->base.z * ins.zScale;
  for (const auto& be : b->entities) {
    if (be->type() == EntityType::Attrib) {
      auto& ad = static_cast<const Attrib&>(*be);
      if (!(ad.attFlags & 2)) continue;  // only constant attribute definitions show
    }
    // Work on a copy, as the definition serves other references too.
    std::unique_ptr<Entity> c = be->clone();
    if (ins.yScale != ins.xScale && c->type() == EntityType::LwPolyline) {
      auto& pl = static_cast<LwPolyline&>(*c);
      for (Point2& q : pl.points) q.y *= ins.yScale / ins.xScale;
    }
    transform(*c, m);
    // Each property is resolved on its own. If the insert is itself ByBlock, the piece stays
    // ByBlock.
    if (c->layer == Name("0")) c->layer = ins.layer;
    if (c->color == kColorByBlock) c->color = ins.color;
    if (c->linetype.sameNoCase("ByBlock")) c->linetype = ins.linetype;
    if (c->lineweight == kLineweightByBlock) c->lineweight = ins.lineweight;
    out.push_back(std::move(c));
  }
}

// A region of several areas as one region per area; one of one area as
// the curves of its rings.
void explodeRegion(const Region& rg, std::vector<std::unique_ptr<Entity>>& out) {
  if (rg.faces.size() > 1) {
    // a region of several separate areas breaks into one
    // region per area first
    for (const RegionFace& f : rg.faces) {
      auto part = std::make_unique<Region>();
      part->takeCommonProperties(rg);
      part->elevation = rg.elevation;
      // The face is copied with its holes, so exploding the part again yields all its rings.
      part->faces.push_back(f);
      out.push_back(std::move(part));
    }
    return;
  }
  auto ring = [&](const Ring& rr) {
    std::vector<Point2> pts;
    std::vector<double> b;
    ringToPath(rr, pts, b);
    explodePath(rg, pts, b, true, rg.elevation, {0, 0, 1}, out);
  };
  for (const RegionFace& f : rg.faces) {
    ring(f.outer);
    for (const Ring& h : f.holes) ring(h);
  }
}

}  // namespace

std::vector<std::unique_ptr<Entity>> explode(const Entity& e, const Drawing& d) {
  std::vector<std::unique_ptr<Entity>> out;
  if (!CanExplode(e.type())) return out;
  if (e.type() == EntityType::LwPolyline) {
    auto& p = static_cast<const LwPolyline&>(e);
    explodePath(e, p.points, p.bulges, p.closed, p.elevation, p.extrusion, out);
  } else if (e.type() == EntityType::Polyline) {
    explodePolyline(static_cast<const Polyline&>(e), out);
  } else if (e.type() == EntityType::Insert) {
    explodeInsert(static_cast<const Insert&>(e), d, out);
  } else if (e.type() == EntityType::Region) {
    explodeRegion(static_cast<const Region&>(e), out);
  }
  return out;
}

}  // namespace dravik::cad
