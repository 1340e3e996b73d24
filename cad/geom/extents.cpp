#include "cad/geom/extents.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/db/utf8.h"
#include "cad/geom/bulge.h"
#include "cad/geom/geometry_internal.h"
#include "cad/geom/ocs.h"
#include "cad/geom/text_extents.h"

namespace dravik::cad {

using namespace geom;

namespace {

// Extends `box` by the arc of centre c, radius r from a0 counter-clockwise
// to a1 (radians), in OCS coordinates at height z, mapped to WCS.
void extendArc(Box& box, Point2 c, double r, double a0, double a1, double z, Point3 n) {
  a0 = normAngle(a0);
  a1 = normAngle(a1);
  double sweep = a1 - a0;
  if (sweep <= 0) sweep += kTwoPi;
  auto add = [&](double a) { box.extend(ocsToWcs({c.x + r * std::cos(a), c.y + r * std::sin(a), z}, n)); };
  add(a0);
  add(a0 + sweep);
  for (int q = 0; q < 8; ++q) {
    double qa = q * (kPi / 2);
    double rel = normAngle(qa - a0);
    if (rel <= sweep) add(qa);
  }
}

// The arc of bulge `b` from `a` to `e`, beyond its ends (the ends are in
// the box already).
void extendBulge(Box& box, Point2 a, Point2 e, double b, double z, Point3 n, bool plain) {
  if (b == 0) return;
  if (a == e) return;
  if (isFlatBulge(b)) {
    // the arc's middle, its height b c / 2 to the right of the chord
    const Point2 m{(a.x + e.x) / 2 + b * (e.y - a.y) / 2, (a.y + e.y) / 2 - b * (e.x - a.x) / 2};
    box.extend(plain ? Point3{m.x, m.y, z} : ocsToWcs({m.x, m.y, z}, n));
    return;
  }
  BulgeArc arc = bulgeToArc(a, e, b);
  if (b > 0)
    extendArc(box, arc.center, arc.radius, arc.startAngle, arc.endAngle, z, n);
  else
    extendArc(box, arc.center, arc.radius, arc.endAngle, arc.startAngle, z, n);
}

void extendBulgedPath(Box& box, const std::vector<Point2>& pts, const std::vector<double>& bulges, bool closed,
                      double z, Point3 n) {
  std::size_t cnt = pts.size();
  bool plain = isZAxis(n);
  for (std::size_t i = 0; i < cnt; ++i) {
    if (plain)
      box.extend(Point3{pts[i].x, pts[i].y, z});
    else
      box.extend(ocsToWcs({pts[i].x, pts[i].y, z}, n));
  }
  if (bulges.empty()) return;
  std::size_t segs = closed ? cnt : (cnt ? cnt - 1 : 0);
  for (std::size_t i = 0; i < segs && i < bulges.size(); ++i)
    extendBulge(box, pts[i], pts[(i + 1) % cnt], bulges[i], z, n, plain);
}

// One computation of a box walks nested blocks once each: the extents of a
// block, once known, serve every further reference to it, and a block that
// references itself (directly or through others) contributes nothing.
// Nested blocks are walked with a stack of their own, not by recursion: a
// file may nest blocks many thousands deep.
struct BlockWalk {
  std::unordered_map<const BlockDef*, Box> known;
  std::unordered_set<const BlockDef*> open;  // blocks being measured
};

Box insertBox(const Insert& ins, const Drawing* d, BlockWalk& walk);

// Point codes that are positions (not vectors) in kinds kept as raw tags.
bool rawPositionCode(std::string_view type, int code) {
  if (code == 10) return true;
  if (code < 11 || code > 18) return false;
  return type == "3DFACE" || type == "TRACE" || type == "DIMENSION" || type == "LEADER" || type == "SPLINE" ||
         type == "MLINE" || type == "ARC_DIMENSION";
}

Box rawBox(const RawEntity& r) {
  Box box;
  std::string_view type = r.dxfType();
  // an embedded object's points and sizes are not the entity's
  const std::span<const RawTag> tags = ownTags(r.tags);
  if (type == "ELLIPSE") {
    Point3 c, m;
    for (const RawTag& t : tags) {
      switch (t.code) {
        case 10:
          c.x = rawReal(t);
          break;
        case 20:
          c.y = rawReal(t);
          break;
        case 30:
          c.z = rawReal(t);
          break;
        case 11:
          m.x = rawReal(t);
          break;
        case 21:
          m.y = rawReal(t);
          break;
        default:
          break;
      }
    }
    double ratio = 1;
    for (const RawTag& t : tags)
      if (t.code == 40) ratio = rawReal(t);
    double a = std::hypot(m.x, m.y), b = a * ratio;
    double phi = std::atan2(m.y, m.x);
    double ex = std::sqrt(a * a * std::cos(phi) * std::cos(phi) + b * b * std::sin(phi) * std::sin(phi));
    double ey = std::sqrt(a * a * std::sin(phi) * std::sin(phi) + b * b * std::cos(phi) * std::cos(phi));
    box.extend(Point3{c.x - ex, c.y - ey, c.z});
    box.extend(Point3{c.x + ex, c.y + ey, c.z});
    return box;
  }
  if (type == "MTEXT") {
    Point3 p;
    double h = 2.5, w = 0, dirx = 1, diry = 0, rot = 0;
    int attach = 1;
    bool hasDir = false;
    std::string text;
    for (const RawTag& t : tags) {
      switch (t.code) {
        case 10:
          p.x = rawReal(t);
          break;
        case 20:
          p.y = rawReal(t);
          break;
        case 30:
          p.z = rawReal(t);
          break;
        case 40:
          h = rawReal(t);
          break;
        case 41:
          w = rawReal(t);
          break;
        case 11:
          dirx = rawReal(t);
          hasDir = true;
          break;
        case 21:
          diry = rawReal(t);
          hasDir = true;
          break;
        case 50:
          rot = degToRad(rawReal(t));
          break;
        case 71:
          attach = clampToInt(rawReal(t));
          if (attach < 1 || attach > 9) attach = 1;  // an attachment point names one of nine
          break;
        case 1:
        case 3:
          text += t.value;
          break;
        default:
          break;
      }
    }
    // lines split at \P; formatting codes counted as text (estimate)
    int lines = 1;
    double longest = 0, cur = 0;
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'P' || text[i + 1] == 'p')) {
        longest = std::max(longest, cur);
        cur = 0;
        ++lines;
        i += 2;
        continue;
      }
      char32_t c = nextUtf8(text, i);
      cur += isFullWidth(c) ? 1.0 : 0.6;
    }
    longest = std::max(longest, cur);
    double width = std::max(w, longest * h);
    double height = h * (1 + (lines - 1) * 1.6667);
    double ang = hasDir ? std::atan2(diry, dirx) : rot;
    int col = (attach - 1) % 3, row = (attach - 1) / 3;
    double x0 = -width * col / 2.0;
    double y0 = row == 0 ? -height : (row == 1 ? -height / 2 : 0);
    double cs = std::cos(ang), sn = std::sin(ang);
    for (double lx : {x0, x0 + width})
      for (double ly : {y0, y0 + height}) box.extend(Point3{p.x + lx * cs - ly * sn, p.y + lx * sn + ly * cs, p.z});
    return box;
  }
  for (std::size_t i = 0; i + 1 < tags.size(); ++i) {
    int code = tags[i].code;
    if (rawPositionCode(type, code) && tags[i + 1].code == code + 10) {
      double z = (i + 2 < tags.size() && tags[i + 2].code == code + 20) ? rawReal(tags[i + 2]) : 0.0;
      box.extend(Point3{rawReal(tags[i]), rawReal(tags[i + 1]), z});
    }
  }
  return box;
}

// Read in place, as extendBulgedPath() reads a closed path: a region is
// measured whenever it is made or changed.
Box ringsBox(const std::vector<RegionFace>& faces, double z) {
  Box box;
  for (const RegionFace& f : faces) {
    const Ring& ring = f.outer;
    for (const BulgeVertex& v : ring) box.extend(Point3{v.p.x, v.p.y, z});
    for (std::size_t i = 0; i < ring.size(); ++i)
      extendBulge(box, ring[i].p, ring[(i + 1) % ring.size()].p, ring[i].bulge, z, {0, 0, 1}, true);
  }
  return box;
}

Box hatchBox(const Hatch& h) {
  Box box;
  for (const HatchPath& p : h.paths) {
    if (p.isPolyline()) {
      extendBulgedPath(box, p.points, p.bulges, p.closed, h.elevation, h.extrusion);
      continue;
    }
    for (const HatchEdge& e : p.edges) {
      switch (e.kind) {
        case HatchEdge::LineEdge:
          box.extend(ocsToWcs({e.start.x, e.start.y, h.elevation}, h.extrusion));
          box.extend(ocsToWcs({e.end.x, e.end.y, h.elevation}, h.extrusion));
          break;
        case HatchEdge::ArcEdge: {
          double a0 = degToRad(e.startAngle), a1 = degToRad(e.endAngle);
          if (!e.ccw) std::swap(a0, a1), a0 = -a0, a1 = -a1;
          extendArc(box, e.center, e.radius, a0, a1, h.elevation, h.extrusion);
          break;
        }
        case HatchEdge::EllipseEdge: {
          double a = std::hypot(e.majorAxis.x, e.majorAxis.y);
          box.extend(ocsToWcs({e.center.x - a, e.center.y - a, h.elevation}, h.extrusion));
          box.extend(ocsToWcs({e.center.x + a, e.center.y + a, h.elevation}, h.extrusion));
          break;
        }
        case HatchEdge::SplineEdge:
          for (const Point2& c : e.controlPoints) box.extend(ocsToWcs({c.x, c.y, h.elevation}, h.extrusion));
          for (const Point2& c : e.fitPoints) box.extend(ocsToWcs({c.x, c.y, h.elevation}, h.extrusion));
          break;
      }
    }
  }
  return box;
}

Box entityBox(const Entity& e, const Drawing* d, BlockWalk& walk) {
  Box box;
  switch (e.type()) {
    case EntityType::Line: {
      auto& l = static_cast<const Line&>(e);
      box.extend(l.start);
      box.extend(l.end);
      break;
    }
    case EntityType::LwPolyline: {
      auto& p = static_cast<const LwPolyline&>(e);
      extendBulgedPath(box, p.points, p.bulges, p.closed, p.elevation, p.extrusion);
      break;
    }
    case EntityType::Polyline: {
      auto& p = static_cast<const Polyline&>(e);
      if (p.is2d()) {
        std::vector<Point2> pts;
        std::vector<double> bul;
        pts.reserve(p.vertices.size());
        bul.reserve(p.vertices.size());
        for (const PolyVertex& v : p.vertices) {
          pts.push_back(v.location.xy());
          bul.push_back(v.bulge);
        }
        extendBulgedPath(box, pts, bul, p.closed(), p.elevation, p.extrusion);
      } else {
        for (const PolyVertex& v : p.vertices)
          if (!(v.flags & 128) || (v.flags & 64)) box.extend(v.location);
      }
      break;
    }
    case EntityType::Circle: {
      auto& c = static_cast<const Circle&>(e);
      Point3 w = ocsToWcs(c.center, c.extrusion);
      Point3 n = normalize(c.extrusion);
      double r = c.radius;
      Point3 ext{r * std::sqrt(std::max(0.0, 1 - n.x * n.x)), r * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
                 r * std::sqrt(std::max(0.0, 1 - n.z * n.z))};
      box.extend(w - ext);
      box.extend(w + ext);
      break;
    }
    case EntityType::Arc: {
      auto& a = static_cast<const Arc&>(e);
      extendArc(box, a.center.xy(), a.radius, degToRad(a.startAngle), degToRad(a.endAngle), a.center.z, a.extrusion);
      break;
    }
    case EntityType::Text:
    case EntityType::Attrib: {
      auto& t = static_cast<const Text&>(e);
      if (t.text.empty()) break;
      for (const Point3& p : textBox(t)) box.extend(p);
      break;
    }
    case EntityType::Point:
      box.extend(static_cast<const PointEntity&>(e).location);
      break;
    case EntityType::Insert:
      box = insertBox(static_cast<const Insert&>(e), d, walk);
      break;
    case EntityType::Solid: {
      auto& s = static_cast<const Solid&>(e);
      for (const Point3& p : s.corners) box.extend(ocsToWcs(p, s.extrusion));
      break;
    }
    case EntityType::Hatch:
      box = hatchBox(static_cast<const Hatch&>(e));
      break;
    case EntityType::Image:
    case EntityType::Wipeout:
      for (const Point3& p : static_cast<const Image&>(e).boundary()) box.extend(p);
      break;
    case EntityType::Region: {
      auto& r = static_cast<const Region&>(e);
      box = ringsBox(r.faces, r.elevation);
      break;
    }
    case EntityType::Other:
      box = rawBox(static_cast<const RawEntity&>(e));
      break;
  }
  return box;
}

// The map from block coordinates to the insert's OCS: scale, rotate,
// translate (block base point to the insertion point).
struct InsertMap {
  Point3 base, insertion, extrusion;
  double sx, sy, sz, c, s;
  Point3 apply(Point3 p) const {
    double x = (p.x - base.x) * sx, y = (p.y - base.y) * sy, z = (p.z - base.z) * sz;
    Point3 o{insertion.x + x * c - y * s, insertion.y + x * s + y * c, insertion.z + z};
    return ocsToWcs(o, extrusion);
  }
};

InsertMap insertMap(const Insert& ins, const BlockDef& b) {
  double r = degToRad(ins.rotation);
  return {b.base, ins.insertion, ins.extrusion, ins.xScale, ins.yScale, ins.zScale, std::cos(r), std::sin(r)};
}

// Extents of a block's entities in block coordinates (empty for a block
// that is part of a cycle of references, or has nothing to show).
Box blockExtents(const BlockDef& b, const Drawing* d, BlockWalk& walk) {
  if (auto it = walk.known.find(&b); it != walk.known.end()) return it->second;
  if (walk.open.count(&b)) return {};
  // A block's entities are measured in order; an insert of a block not
  // yet measured first measures that block (its frame goes on the
  // stack), after which the insert finds its extents known and measures
  // without going deeper.
  struct Frame {
    const BlockDef* block;
    std::size_t next = 0;
    Box inner;
  };
  std::vector<Frame> stack{Frame{&b, 0, {}}};
  walk.open.insert(&b);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.block->entities.size()) {
      walk.open.erase(f.block);
      walk.known.emplace(f.block, f.inner);
      stack.pop_back();
      continue;
    }
    const Entity& e = *f.block->entities[f.next];
    if (e.type() == EntityType::Attrib) {  // ATTDEFs are not shown in references
      ++f.next;
      continue;
    }
    if (e.type() == EntityType::Insert && d) {
      const BlockDef* t = d->blocks().find(static_cast<const Insert&>(e).blockName);
      if (t && !walk.known.count(t) && !walk.open.count(t)) {
        walk.open.insert(t);
        stack.push_back(Frame{t, 0, {}});  // f is not used past this point
        continue;
      }
    }
    f.inner.extend(entityBox(e, d, walk));
    ++f.next;
  }
  return walk.known[&b];
}

Box insertBox(const Insert& ins, const Drawing* d, BlockWalk& walk) {
  Box box;
  const BlockDef* b = d ? d->blocks().find(ins.blockName) : nullptr;
  if (b) {
    InsertMap m = insertMap(ins, *b);
    const Box inner = blockExtents(*b, d, walk);
    if (!inner.empty()) {
      // A grid of references (MINSERT) spans its first and last
      // columns and rows; the corners of those are enough.
      const int cols = std::clamp<int>(ins.columnCount, 1, 1 << 20);
      const int rows = std::clamp<int>(ins.rowCount, 1, 1 << 20);
      for (int k = 0; k < 8; ++k) {
        Point3 p{(k & 1) ? inner.max.x : inner.min.x, (k & 2) ? inner.max.y : inner.min.y,
                 (k & 4) ? inner.max.z : inner.min.z};
        for (int col : {0, cols - 1})
          for (int row : {0, rows - 1}) {
            InsertMap mm = m;
            mm.insertion.x += col * ins.columnSpacing * m.c - row * ins.rowSpacing * m.s;
            mm.insertion.y += col * ins.columnSpacing * m.s + row * ins.rowSpacing * m.c;
            box.extend(mm.apply(p));
          }
      }
    }
  }
  if (box.empty()) box.extend(ocsToWcs(ins.insertion, ins.extrusion));
  for (const auto& a : ins.attribs)
    if (!(a->attFlags & 1)) box.extend(entityBox(*a, d, walk));
  return box;
}

}  // namespace

Box boundingBox(const Entity& e, const Drawing* d) {
  BlockWalk walk;
  return entityBox(e, d, walk);
}

}  // namespace dravik::cad
