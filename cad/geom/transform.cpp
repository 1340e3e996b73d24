/*
 * Moves, rotates and scales entities in place by an Affine2. transform picks the handling by
 * entity type: points held in world coordinates go straight through the map, while values held in
 * an entity's own plane go through an OcsMap, built from the extrusion before that is overwritten.
 * Lengths take the scale factor, and polyline bulges change sign when the map mirrors. Raw
 * entities can be shifted but not turned or scaled, by editing the text of their coordinate tags.
 * A false result leaves the entity as it was.
 */
#include "cad/geom/transform.h"

#include <cmath>
#include <string_view>

#include "cad/db/entities.h"
#include "cad/db/raw_tags.h"
#include "cad/geom/geometry_internal.h"
#include "cad/geom/ocs.h"

namespace dravik::cad {

using namespace geom;

double Affine2::scale() const { return std::sqrt(std::fabs(a * e - b * d)); }
double Affine2::rotation() const { return std::atan2(d, a); }

Affine2 Affine2::translation(Point3 from, Point3 to) {
  Affine2 m;
  m.c = to.x - from.x;
  m.f = to.y - from.y;
  m.dz = to.z - from.z;
  return m;
}

// The shift c, f is chosen so that p maps to itself: for p (1, 0) and 90 degrees, c is 1 and f is
// -1.
Affine2 Affine2::rotationAbout(Point3 p, double r) {
  double cs = std::cos(r), sn = std::sin(r);
  Affine2 m;
  m.a = cs;
  m.b = -sn;
  m.d = sn;
  m.e = cs;
  m.c = p.x - cs * p.x + sn * p.y;
  m.f = p.y - sn * p.x - cs * p.y;
  return m;
}

Affine2 Affine2::scalingAbout(Point3 p, double k) {
  Affine2 m;
  m.a = k;
  m.e = k;
  m.c = p.x - k * p.x;
  m.f = p.y - k * p.y;
  return m;
}

// Combines two maps so that this one acts first and n second. The order matters: rotating by 90
// degrees about the origin and then moving by (1, 0) sends (1, 0) to (1, 1), while the reverse
// order sends it to (0, 2).
Affine2 Affine2::then(const Affine2& n) const {
  Affine2 r;
  r.a = n.a * a + n.b * d;
  r.b = n.a * b + n.b * e;
  r.c = n.a * c + n.b * f + n.c;
  r.d = n.d * a + n.e * d;
  r.e = n.d * b + n.e * e;
  r.f = n.d * c + n.e * f + n.f;
  r.dz = dz + n.dz;
  return r;
}

namespace {

// Applies m (a map of world XY) to OCS quantities of an entity with
// extrusion n.  The extrusion turns with the rotation about Z.
struct OcsMap {
  // Held by reference, so an OcsMap must not outlive the map it was built from. The extrusion is
  // copied, which lets callers overwrite the entity's own while the object is in use.
  const Affine2& m;
  Point3 n, n2;
  OcsMap(const Affine2& mm, Point3 ext) : m(mm), n(ext) {
    Point2 v = m.applyVector({ext.x, ext.y});
    double s = m.scale();
    // applyVector also stretches the vector by the scale, so dividing by s leaves the turn alone
    // and the unscaled z part still fits. A scale of 0 would divide by zero and keeps the old
    // direction.
    n2 = s > 0 ? Point3{v.x / s, v.y / s, ext.z} : ext;
    if (ext.x == 0 && ext.y == 0) n2 = ext;
  }
  Point3 point(Point3 p) const { return wcsToOcs(m.apply(ocsToWcs(p, n)), n2); }
  Point2 point2(Point2 p, double z) const {
    Point3 q = point({p.x, p.y, z});
    return {q.x, q.y};
  }
  double z(double zz) const { return point({0, 0, zz}).z; }
  // Maps a direction or an offset: applyVector leaves out c and f, so a move does not change the
  // result.
  Point2 vector(Point2 v) const {
    Point3 w = ocsToWcs({v.x, v.y, 0}, n);
    Point2 t = m.applyVector({w.x, w.y});
    Point3 o = wcsToOcs({t.x, t.y, w.z}, n2);
    return {o.x, o.y};
  }
  // an OCS angle in degrees
  double angleDeg(double deg) const {
    double r = degToRad(deg);
    Point2 v = vector({std::cos(r), std::sin(r)});
    return radToDeg(std::atan2(v.y, v.x));
  }
};

void transformRing(Ring& r, const Affine2& m) {
  for (BulgeVertex& v : r) {
    v.p = m.apply(v.p);
    if (m.mirrors()) v.bulge = -v.bulge;
  }
}

void transformHatch(Hatch& h, const Affine2& m) {
  OcsMap om(m, h.extrusion);
  double s = m.scale();
  double z = h.elevation;
  for (HatchPath& p : h.paths) {
    for (Point2& q : p.points) q = om.point2(q, z);
    for (HatchEdge& e : p.edges) {
      switch (e.kind) {
        case HatchEdge::LineEdge:
          e.start = om.point2(e.start, z);
          e.end = om.point2(e.end, z);
          break;
        case HatchEdge::ArcEdge: {
          // edge angles are counter-clockwise for ccw edges and
          // mirrored (clockwise) otherwise
          double sign = e.ccw ? 1 : -1;
          e.center = om.point2(e.center, z);
          double a0 = om.angleDeg(sign * e.startAngle);
          // The sweep is kept as a difference, since folding both ends would turn a full circle
          // into nothing: 0 to 360 rotated by 90 becomes 90 to 450, not 90 to 90.
          double sweep = e.endAngle - e.startAngle;
          e.radius *= s;
          e.startAngle = fixAngle(sign * a0);
          e.endAngle = e.startAngle + sweep;
          break;
        }
        case HatchEdge::EllipseEdge:
          e.center = om.point2(e.center, z);
          e.majorAxis = om.vector(e.majorAxis);
          break;
        case HatchEdge::SplineEdge:
          for (Point2& c : e.controlPoints) c = om.point2(c, z);
          for (Point2& c : e.fitPoints) c = om.point2(c, z);
          e.startTangent = om.vector(e.startTangent);
          e.endTangent = om.vector(e.endTangent);
          break;
      }
    }
  }
  for (Point2& q : h.seeds) q = om.point2(q, z);
  for (HatchPatternLine& l : h.patternLines) {
    l.base = om.point2(l.base, z);
    l.offset = om.vector(l.offset);
    l.angle = om.angleDeg(l.angle);
    for (double& d : l.dashes) d *= s;
  }
  if (!h.solidFill) {
    h.patternAngle = fixAngle(om.angleDeg(h.patternAngle));
    h.patternScale *= s;
  }
  h.elevation = om.z(z);
  h.extrusion = om.n2;
}

// Vector codes of raw kinds (relative directions, not positions).
bool rawVectorCode(std::string_view type, int code) {
  if (type == "ELLIPSE" || type == "MTEXT" || type == "XLINE" || type == "RAY") return code == 11;
  if (type == "SPLINE") return code == 12 || code == 13;
  if (type == "MLINE") return code == 12 || code == 13;
  return false;
}

bool translateRaw(RawEntity& r, const Affine2& m) {
  // Checked before the loop, so a refused entity has no tag altered. Exact comparison works for a
  // move because translation leaves a, b, d and e at their defaults of 1, 0, 0 and 1.
  if (m.a != 1 || m.b != 0 || m.d != 0 || m.e != 1) return false;
  char buf[40];
  bool embedded = false;  // after a 101: the embedded object's tags
  for (RawTag& t : r.tags) {
    if (t.code == 101) embedded = true;
    int base = t.code % 100 / 10 * 10 == 0 ? t.code : t.code;
    (void)base;
    double delta = 0;
    if (t.code >= 10 && t.code <= 18)
      delta = m.c;
    else if (t.code >= 20 && t.code <= 28)
      delta = m.f;
    else if (t.code >= 30 && t.code <= 37)
      delta = m.dz;
    else
      continue;
    // Brings y and z codes to the x code they belong to, 21 and 31 both to 11, so one test settles
    // the three parts of a coordinate.
    int xcode = t.code % 10 + 10;
    // an MTEXT's columns give its insertion point again as their 11, their
    // 10 is its direction; what other embedded objects hold is not known
    const bool position = embedded ? r.dxfType() == "MTEXT" && xcode == 11 : !rawVectorCode(r.dxfType(), xcode);
    // A tag with nothing to add keeps its text as it stands, rather than being parsed and written
    // again.
    if (!position || delta == 0) continue;
    t.value.assign(buf, formatReal(rawReal(t) + delta, buf));
  }
  return true;
}

}  // namespace

bool transform(Entity& e, const Affine2& m) {
  double s = m.scale();
  switch (e.type()) {
    case EntityType::Line: {
      auto& l = static_cast<Line&>(e);
      l.start = m.apply(l.start);
      l.end = m.apply(l.end);
      return true;
    }
    case EntityType::Point: {
      auto& p = static_cast<PointEntity&>(e);
      p.location = m.apply(p.location);
      return true;
    }
    case EntityType::Circle: {
      auto& c = static_cast<Circle&>(e);
      OcsMap om(m, c.extrusion);
      c.center = om.point(c.center);
      c.radius *= s;
      c.extrusion = om.n2;
      return true;
    }
    case EntityType::Arc: {
      auto& a = static_cast<Arc&>(e);
      OcsMap om(m, a.extrusion);
      double s0 = om.angleDeg(a.startAngle), s1 = om.angleDeg(a.endAngle);
      // An arc runs counter-clockwise from start to end and a mirror reverses that, so the ends
      // trade places.
      if (m.mirrors()) std::swap(s0, s1);
      a.center = om.point(a.center);
      a.radius *= s;
      a.startAngle = fixAngle(s0);
      a.endAngle = fixAngle(s1);
      a.extrusion = om.n2;
      return true;
    }
    case EntityType::LwPolyline: {
      auto& p = static_cast<LwPolyline&>(e);
      OcsMap om(m, p.extrusion);
      // The points need the old elevation, as a tilted plane mixes height into x and y; the
      // elevation may change after them.
      for (Point2& q : p.points) q = om.point2(q, p.elevation);
      p.elevation = om.z(p.elevation);
      for (double& w : p.startWidths) w *= s;
      for (double& w : p.endWidths) w *= s;
      p.constantWidth *= s;
      if (m.mirrors())
        for (double& b : p.bulges) b = -b;
      p.extrusion = om.n2;
      return true;
    }
    case EntityType::Polyline: {
      auto& p = static_cast<Polyline&>(e);
      if (p.is2d()) {
        OcsMap om(m, p.extrusion);
        for (PolyVertex& v : p.vertices) {
          v.location = om.point({v.location.x, v.location.y, p.elevation});
          // The height of a 2D polyline is kept in its elevation, so the vertex's own z goes back
          // to 0.
          v.location.z = 0;
          v.startWidth *= s;
          v.endWidth *= s;
          if (m.mirrors()) v.bulge = -v.bulge;
        }
        p.elevation = om.z(p.elevation);
        p.defaultStartWidth *= s;
        p.defaultEndWidth *= s;
        p.extrusion = om.n2;
      } else {
        for (PolyVertex& v : p.vertices)
          if (!(v.flags & 128) || (v.flags & 64)) v.location = m.apply(v.location);
      }
      return true;
    }
    case EntityType::Text:
    case EntityType::Attrib: {
      auto& t = static_cast<Text&>(e);
      OcsMap om(m, t.extrusion);
      t.rotation = fixAngle(om.angleDeg(t.rotation));
      t.insertion = om.point(t.insertion);
      t.alignPoint = om.point(t.alignPoint);
      t.height *= s;
      t.extrusion = om.n2;
      return true;
    }
    case EntityType::Insert: {
      auto& ins = static_cast<Insert&>(e);
      OcsMap om(m, ins.extrusion);
      ins.rotation = fixAngle(om.angleDeg(ins.rotation));
      ins.insertion = om.point(ins.insertion);
      ins.xScale *= s;
      ins.yScale *= s;
      ins.zScale *= s;
      ins.columnSpacing *= s;
      ins.rowSpacing *= s;
      ins.extrusion = om.n2;
      // Attributes hold a placement of their own and would stay behind if the map were not applied
      // to them too.
      for (auto& a : ins.attribs) transform(*a, m);
      return true;
    }
    case EntityType::Solid: {
      auto& so = static_cast<Solid&>(e);
      OcsMap om(m, so.extrusion);
      for (Point3& c : so.corners) c = om.point(c);
      so.extrusion = om.n2;
      return true;
    }
    case EntityType::Hatch: {
      auto& h = static_cast<Hatch&>(e);
      if (h.unparsed) return false;
      transformHatch(h, m);
      return true;
    }
    case EntityType::Image:
    case EntityType::Wipeout: {
      auto& img = static_cast<Image&>(e);
      img.insertion = m.apply(img.insertion);
      // The two side vectors are directions, so they turn and scale but take no shift. The map has
      // no z scale, hence the separate factor on their z parts.
      Point2 u = m.applyVector(img.uVector.xy()), v = m.applyVector(img.vVector.xy());
      img.uVector = {u.x, u.y, img.uVector.z * s};
      img.vVector = {v.x, v.y, img.vVector.z * s};
      return true;
    }
    case EntityType::Region: {
      auto& r = static_cast<Region&>(e);
      if (!r.geometryKnown) return false;
      for (RegionFace& f : r.faces) {
        transformRing(f.outer, m);
        for (Ring& h : f.holes) transformRing(h, m);
      }
      r.elevation += m.dz;
      r.facesChanged = true;
      return true;
    }
    case EntityType::Other:
      return translateRaw(static_cast<RawEntity&>(e), m);
  }
  return false;
}

}  // namespace dravik::cad
