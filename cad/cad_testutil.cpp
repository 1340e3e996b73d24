/*
 * Flattens a drawing into plain text, one line per layer, model space entity and chosen header
 * variable, so that two drawings can be compared as strings. The dump walks the layers first, then
 * the entities, handing each entity to a formatter picked by its type and to another for its
 * extended data; the number helpers beneath them fix how a double is spelled. Beside that stand a
 * runner for a Python script and a ready-made outline with arcs.
 */
#include "cad/cad_testutil.h"

#include <cstdio>

#include "cad/db/entities.h"

namespace dravik::cad::testutil {

// The arguments are joined to the command line as they stand, so one string may hold several, and
// quoting a path with spaces is the caller's job.
std::string oracle(const std::string& args, int* status) {
  return testsupport::RunShell(
      std::string(DRAVIK_ORACLE_PYTHON) + " " + DRAVIK_TEST_DATA_DIR + "/ezdxf_oracle.py " + args, status);
}

namespace {

// Nine significant digits hide rounding noise: 495000.1234567 becomes 495000.123. Adding 0.0 turns
// a negative zero into a plain one, which would otherwise print as "-0" and make equal drawings
// differ.
std::string g(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v + 0.0);
  return buf;
}
std::string pt(Point3 p) { return g(p.x) + "," + g(p.y) + "," + g(p.z); }
std::string pt2(Point2 p) { return g(p.x) + "," + g(p.y); }

std::string xdataText(const XData& x) {
  std::string out;
  for (const XData::Record& r : x.records()) {
    if (!out.empty()) out += "|";
    std::string items;
    for (const XItem& it : r) {
      if (!items.empty()) items += ";";
      items += std::to_string(it.code) + "=";
      switch (xdataKind(it.code)) {
        case XKind::String:
          items += it.text();
          break;
        case XKind::Real:
          items += g(it.number());
          break;
        case XKind::Int16:
        case XKind::Int32:
          items += std::to_string(static_cast<long>(it.number()));
          break;
        case XKind::Point:
          items += pt(std::get<Point3>(it.value));
          break;
        // Other kinds keep their code with nothing after the equals sign, so the item still shows
        // in the dump though its value does not.
        default:
          break;
      }
    }
    out += items;
  }
  return out;
}

// The casts are unchecked: type() must name the entity's real class.
std::string geometry(const Entity& e) {
  switch (e.type()) {
    case EntityType::Line: {
      auto& l = static_cast<const Line&>(e);
      return pt(l.start) + " " + pt(l.end);
    }
    case EntityType::LwPolyline: {
      auto& p = static_cast<const LwPolyline&>(e);
      std::string s = "closed=" + std::to_string(p.closed ? 1 : 0) + " elev=" + g(p.elevation);
      for (std::size_t i = 0; i < p.size(); ++i)
        s += " " + g(p.points[i].x) + "," + g(p.points[i].y) + "," + g(p.startWidth(i)) + "," + g(p.endWidth(i)) + "," +
             g(p.bulge(i));
      return s;
    }
    case EntityType::Polyline: {
      auto& p = static_cast<const Polyline&>(e);
      std::string s = "flags=" + std::to_string(p.flags);
      for (const PolyVertex& v : p.vertices) s += " " + pt(v.location) + "," + g(v.bulge);
      return s;
    }
    case EntityType::Circle: {
      auto& c = static_cast<const Circle&>(e);
      return pt(c.center) + " r=" + g(c.radius);
    }
    case EntityType::Arc: {
      auto& a = static_cast<const Arc&>(e);
      return pt(a.center) + " r=" + g(a.radius) + " " + g(a.startAngle) + "-" + g(a.endAngle);
    }
    case EntityType::Text: {
      auto& t = static_cast<const Text&>(e);
      // placed by its alignment point: the insertion point is derived
      const bool derived = t.usesAlignPoint() && t.halign != TextHAlign::Aligned && t.halign != TextHAlign::Fit;
      // Where the insertion point follows from the alignment point, a fixed word replaces it, so
      // programs that compute it differently still agree. Aligned and Fit text is defined by both
      // points, so both are written.
      std::string s = t.text + " h=" + g(t.height) + " rot=" + g(t.rotation) + " w=" + g(t.widthFactor) +
                      " at=" + (derived ? std::string("derived") : pt(t.insertion)) +
                      " ha=" + std::to_string(static_cast<int>(t.halign)) +
                      " va=" + std::to_string(static_cast<int>(t.valign));
      if (t.usesAlignPoint()) s += " align=" + pt(t.alignPoint);
      return s;
    }
    case EntityType::Point:
      return pt(static_cast<const PointEntity&>(e).location);
    case EntityType::Insert: {
      auto& i = static_cast<const Insert&>(e);
      std::string a;
      for (const auto& at : i.attribs) {
        if (!a.empty()) a += ",";
        a += at->tag + "=" + at->text;
      }
      return i.blockName.str() + " at=" + pt(i.insertion) + " s=" + g(i.xScale) + "," + g(i.yScale) +
             " rot=" + g(i.rotation) + " [" + a + "]";
    }
    case EntityType::Solid: {
      auto& s = static_cast<const Solid&>(e);
      return pt(s.corners[0]) + " " + pt(s.corners[1]) + " " + pt(s.corners[2]) + " " + pt(s.corners[3]);
    }
    // Only the number of boundary paths is written; a moved boundary vertex leaves this text
    // unchanged.
    case EntityType::Hatch: {
      auto& h = static_cast<const Hatch&>(e);
      return h.patternName + " solid=" + std::to_string(h.solidFill ? 1 : 0) +
             " paths=" + std::to_string(h.paths.size());
    }
    case EntityType::Image:
    case EntityType::Wipeout: {
      auto& i = static_cast<const Image&>(e);
      return pt(i.insertion) + " u=" + pt(i.uVector) + " v=" + pt(i.vVector) + " size=" + pt2(i.size);
    }
    case EntityType::Region:
    case EntityType::Attrib:
    case EntityType::Other:
      break;
  }
  return "";
}

}  // namespace

std::string canonicalDump(const Drawing& d) {
  std::vector<const Layer*> layers;
  for (const Layer* l : d.layers()) layers.push_back(l);
  // Sorted by upper-cased name, the layers come out alike whatever their order in the table; the
  // name itself is printed as spelled.
  std::sort(layers.begin(), layers.end(),
            [](const Layer* a, const Layer* b) { return upperAscii(a->name) < upperAscii(b->name); });
  std::string out;
  for (const Layer* l : layers)
    out += "LAYER " + l->name.str() + "|" + std::to_string(l->color) + "|" + (l->off ? "0" : "1") + "|" +
           (l->frozen() ? "1" : "0") + "|" + (l->locked() ? "1" : "0") + "|" + l->linetype.str() + "\n";
  // Entities keep their model space order and handles, so a reordering or renumbering changes the
  // dump.
  for (const Entity& e : d.modelSpace()) {
    out += "ENTITY " + handleToHex(e.handle) + "|" + std::string(e.dxfType()) + "|" + e.layer.str() + "|" +
           std::to_string(e.color) + "|" + upperAscii(e.linetype) + "|" + geometry(e) + "|" + xdataText(e.xdata) + "\n";
  }
  for (const char* n : {"$USERR1", "$PDMODE", "$PDSIZE"})
    out += std::string("HEADER ") + n + "=" + g(d.header().getReal(n)) + "\n";
  return out;
}

// A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees. The ends have
// radius 5: the shape spans x from -5 to 15 and encloses 100 + 25π, about 178.54.
LwPolyline stadium() {
  LwPolyline p;
  p.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  p.setBulge(1, 1);  // (10,0) -> (10,10), counter-clockwise half circle to the right
  p.setBulge(3, 1);  // (0,10) -> (0,0)
  // The arc set at vertex 3 lies on the closing segment, which exists only while the outline is
  // closed.
  p.closed = true;
  return p;
}

}  // namespace dravik::cad::testutil
