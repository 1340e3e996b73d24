// HATCH: its boundary paths, pattern lines and seed points are counted
// lists nested in one another, read in order by a cursor rather than by a
// table of single attributes.
#include <charconv>
#include <cmath>

#include "cad/db/entity_hatch.h"
#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/entity_bodies.h"
#include "cad/dxf/subclass_table.h"

namespace dravik::cad {

namespace {

// Reads the AcDbHatch tags in order.  Every accessor checks the expected
// group code and throws DxfStructureError naming the line otherwise.
class Cursor {
 public:
  // Both lists are held by reference, so they must outlive the cursor; loadHatchBody passes its
  // own by-value parameters. lines[i] is the file line of tags[i], and mend is set for lenient
  // reading.
  Cursor(const std::vector<RawTag>& tags, const std::vector<long>& lines, bool mend)
      : tags_(tags), lines_(lines), mend_(mend) {}
  bool atEnd() const { return i_ >= tags_.size(); }
  // The -1 at the end matches no code asked for here, so accept() answers false and take() fails
  // there without an index past the list.
  int peek() const { return atEnd() ? -1 : tags_[i_].code; }
  // Tests without consuming: a following real(), integer() or point() with the same code does the
  // reading.
  bool accept(int code) { return peek() == code; }
  // The index moves on a match alone, so a mismatch is reported with the code and line of the tag
  // that stands there.
  const RawTag& take(int code) {
    if (peek() != code) fail("HATCH 中此处应为组码 " + std::to_string(code));
    return tags_[i_++];
  }
  double real(int code) { return toReal(take(code)); }
  // Goes through a double, so "3.0" is read as 3 and a fraction is cut toward zero (2.7 gives 2).
  // The range test precedes the cast because casting a double outside the range of int is
  // undefined; its negated form also refuses a NaN.
  int integer(int code) {
    const double d = toReal(take(code));
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) fail("组码 " + std::to_string(code) + " 的整数超出范围");
    return static_cast<int>(d);
  }
  double optReal(int code, double dflt) { return accept(code) ? real(code) : dflt; }
  int optInt(int code, int dflt) { return accept(code) ? integer(code) : dflt; }
  // Y has the code of X plus 10: point(10) reads 10 and 20, point(11) reads 11 and 21. Both must
  // be there, X first.
  Point2 point(int code) {
    double x = real(code);
    double y = real(code + 10);
    return {x, y};
  }
  /// A boundary vertex: false (the half read skipped and counted) when
  /// the vertex lacks its X or Y and the reader mends.
  bool vertex(Point2& p) {
    // Half means a lone 20 (X lost) or a 10 with no 20 right after it (Y lost). The run 10, 42 is
    // half; 10, 20 is whole. Any other code counts as not half, so point(10) throws on it even
    // when mending.
    const bool half = peek() == 20 || (peek() == 10 && (i_ + 1 >= tags_.size() || tags_[i_ + 1].code != 20));
    if (!half || !mend_) {
      p = point(10);
      return true;
    }
    // Steps over the one coordinate found. The caller's loop still counts it as one of the
    // vertices announced.
    ++i_;
    ++dropped_;
    return false;
  }
  int dropped() const { return dropped_; }
  // Takes a tag whatever its code, with no end check: call it after peek() has shown that a tag is
  // there.
  const RawTag& next() { return tags_[i_++]; }
  [[noreturn]] void fail(const std::string& what) const {
    // Past the last tag the line of the last one is used, or 0 when there are no lines at all.
    long line = i_ < lines_.size() ? lines_[i_] : (lines_.empty() ? 0 : lines_.back());
    std::string found = atEnd() ? "对象结束" : "组码 " + std::to_string(tags_[i_].code);
    throw DxfStructureError(what + "，却是" + found, line);
  }
  double toReal(const RawTag& t) const {
    double d = 0;
    const char* b = t.value.data();
    const char* e = b + t.value.size();
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over first.
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, d);
    // The whole value must be a number: "1.5x" leaves r.ptr short of the end and fails. from_chars
    // also parses "inf" and "nan", which isfinite then refuses.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(d))
      fail("组码 " + std::to_string(t.code) + " 应为有限的数值");
    return d;
  }

 private:
  const std::vector<RawTag>& tags_;
  const std::vector<long>& lines_;
  bool mend_;
  std::size_t i_ = 0;
  int dropped_ = 0;
};

// Each kind has its tags in one fixed order, which writeEdge repeats; change the two together.
HatchEdge readEdge(Cursor& c) {
  HatchEdge e;
  // A number outside the four kinds ends in the default case, which throws.
  e.kind = static_cast<HatchEdge::Kind>(c.integer(72));
  switch (e.kind) {
    case HatchEdge::LineEdge:
      e.start = c.point(10);
      e.end = c.point(11);
      break;
    case HatchEdge::ArcEdge:
      e.center = c.point(10);
      e.radius = c.real(40);
      e.startAngle = c.real(50);
      e.endAngle = c.real(51);
      e.ccw = c.integer(73) != 0;
      break;
    case HatchEdge::EllipseEdge:
      e.center = c.point(10);
      e.majorAxis = c.point(11);
      e.ratio = c.real(40);
      e.startAngle = c.real(50);
      e.endAngle = c.real(51);
      e.ccw = c.integer(73) != 0;
      break;
    case HatchEdge::SplineEdge: {
      e.degree = c.integer(94);
      e.rational = c.integer(73) != 0;
      e.periodic = c.integer(74) != 0;
      // The counts drive the loops but reserve nothing. A count too high fails at the first tag
      // that does not match, so the lists cannot outgrow the tags present, and a negative count
      // reads none.
      int nk = c.integer(95);
      int nc = c.integer(96);
      for (int k = 0; k < nk; ++k) e.knots.push_back(c.real(40));
      for (int k = 0; k < nc; ++k) {
        e.controlPoints.push_back(c.point(10));
        // A weight belongs to the control point just read and is taken if it follows, whatever the
        // rational flag says.
        if (c.accept(42)) e.weights.push_back(c.real(42));
      }
      if (c.accept(97)) {
        int nf = c.integer(97);
        for (int k = 0; k < nf; ++k) e.fitPoints.push_back(c.point(11));
        // The tangents come as a pair: once a 12 is seen, a missing 13 fails.
        if (c.accept(12)) {
          e.hasTangents = true;
          e.startTangent = c.point(12);
          e.endTangent = c.point(13);
        }
      }
      break;
    }
    default:
      c.fail("HATCH 边界边的类型未知");
  }
  return e;
}

HatchPath readPath(Cursor& c) {
  HatchPath p;
  p.flags = c.integer(92);
  // isPolyline() answers for the path being read, so the flags must be set first; they choose
  // between a vertex list and a list of edges.
  if (p.isPolyline()) {
    c.integer(72);  // has-bulge flag: the 42 tags themselves tell
    p.closed = c.integer(73) != 0;
    int n = c.integer(93);
    for (int k = 0; k < n; ++k) {
      // a vertex that lost its X or Y is dropped, and the count written
      // is that of the vertices kept
      Point2 at;
      // The bulge of a dropped vertex is consumed with it, or the next turn would meet the 42
      // where a 10 is due and fail.
      if (!c.vertex(at)) {
        if (c.accept(42)) c.real(42);
        continue;
      }
      p.points.push_back(at);
      double b = c.accept(42) ? c.real(42) : 0.0;
      // The bulge list stays empty until a value other than 0 comes, then catches up. With bulges
      // 0, 0, 0.5 it is grown at the third vertex to {0, 0, 0} and its last entry set to 0.5.
      if (b != 0 && p.bulges.size() < p.points.size()) p.bulges.resize(p.points.size(), 0.0);
      if (b != 0) p.bulges.back() = b;
    }
    // Vertices after the last bulge other than 0 did not grow the list, so it is padded: it ends
    // either empty or as long as the points.
    if (!p.bulges.empty()) p.bulges.resize(p.points.size(), 0.0);
  } else {
    int n = c.integer(93);
    for (int k = 0; k < n; ++k) p.edges.push_back(readEdge(c));
  }
  // The list of source boundaries may be absent; when its count is there, that many 330 handles
  // must follow.
  if (c.accept(97)) {
    int ns = c.integer(97);
    for (int k = 0; k < ns; ++k) p.sourceBoundaries.push_back(handleFromHex(c.take(330).value));
  }
  return p;
}

HatchPatternLine readPatternLine(Cursor& c) {
  HatchPatternLine l;
  l.angle = c.real(53);
  l.base.x = c.real(43);
  l.base.y = c.real(44);
  l.offset.x = c.real(45);
  l.offset.y = c.real(46);
  int nd = c.integer(79);
  for (int d = 0; d < nd; ++d) l.dashes.push_back(c.real(49));
  return l;
}

}  // namespace

// The tags come by value so that the lenient path can move them into rawBody after the cursor has
// read part of them.
void loadHatchBody(Hatch& h, RawTags tags, std::vector<long> lines, LoadContext& ctx) {
  Cursor c(tags, lines, ctx.lenient());
  try {
    while (!c.atEnd()) {
      int code = c.peek();
      switch (code) {
        // The X and Y of the elevation point are passed over and its Z (30) kept. Points of paths
        // and seeds do not come here, since their counted loops consume them.
        case 10:
        case 20:
          c.next();
          break;
        case 30:
          h.elevation = c.real(30);
          break;
        case 210:
          h.extrusion.x = c.real(210);
          break;
        case 220:
          h.extrusion.y = c.real(220);
          break;
        case 230:
          h.extrusion.z = c.real(230);
          break;
        case 2:
          h.patternName = c.next().value;
          break;
        case 70:
          h.solidFill = c.integer(70) != 0;
          break;
        case 71:
          h.associative = c.integer(71) != 0;
          break;
        case 91: {
          int n = c.integer(91);
          for (int k = 0; k < n; ++k) h.paths.push_back(readPath(c));
          break;
        }
        case 75:
          h.hatchStyle = static_cast<std::int16_t>(c.integer(75));
          break;
        case 76:
          h.patternType = static_cast<std::int16_t>(c.integer(76));
          break;
        case 52:
          h.patternAngle = c.real(52);
          break;
        case 41:
          h.patternScale = c.real(41);
          break;
        case 77:
          h.patternDouble = c.integer(77) != 0;
          break;
        case 78: {
          int n = c.integer(78);
          for (int k = 0; k < n; ++k) h.patternLines.push_back(readPatternLine(c));
          break;
        }
        case 47:
          h.pixelSize = c.real(47);
          // Remembers that a 47 was given, so writeHatchBody adds none to a hatch that had none.
          h.hasPixelSize = true;
          break;
        case 98: {
          int n = c.integer(98);
          for (int k = 0; k < n; ++k) h.seeds.push_back(c.point(10));
          break;
        }
        default:
          // Kept as raw tags in the order found; writeHatchBody puts them after the seed points.
          if (code >= 450 || code == 421 || code == 63) {
            h.gradient.push_back(c.next());
          } else {
            // unknown tag: keep with the extras of the subclass
            const std::string_view marker = subclassMarker("HATCH");
            // writeExtrasOf finds tags by the marker before them, so one is added unless the last
            // tag is that marker already. Markers repeated this way do no harm, as it writes the
            // tags under them and not the markers.
            if (h.extras.empty() || h.extras.back().code != 100 || h.extras.back().value != marker)
              h.extras.push_back({100, std::string(marker)});
            h.extras.push_back(c.next());
          }
      }
    }
    if (c.dropped() > 0)
      ctx.issue(AuditCode::HatchNotUnderstood,
                std::string("HATCH ") + handleToHex(h.handle) + ": 边界中缺少坐标的 " + std::to_string(c.dropped()) +
                    " 个顶点已舍弃",
                true);
  } catch (const DxfError& e) {
    if (!ctx.lenient()) throw;
    ctx.issue(AuditCode::HatchNotUnderstood,
              std::string("HATCH ") + handleToHex(h.handle) + ": " + e.what() + "；原样保留", false, e.line());
    // From here writeHatchBody writes rawBody instead of the fields.
    h.unparsed = true;
    h.rawBody = std::move(tags);
    // The failure may have come halfway through a list, so the lists are emptied rather than left
    // partly filled beside the raw tags. Single values read before it, such as the pattern name,
    // stay.
    h.paths.clear();
    h.patternLines.clear();
    h.seeds.clear();
    h.gradient.clear();
  }
}

namespace {
void writeEdge(TagWriter& w, const HatchEdge& e) {
  w.writeInt(72, e.kind);
  switch (e.kind) {
    case HatchEdge::LineEdge:
      w.writePoint2(10, e.start);
      w.writePoint2(11, e.end);
      break;
    case HatchEdge::ArcEdge:
      w.writePoint2(10, e.center);
      w.writeReal(40, e.radius);
      w.writeReal(50, e.startAngle);
      w.writeReal(51, e.endAngle);
      w.writeInt(73, e.ccw ? 1 : 0);
      break;
    case HatchEdge::EllipseEdge:
      w.writePoint2(10, e.center);
      w.writePoint2(11, e.majorAxis);
      w.writeReal(40, e.ratio);
      w.writeReal(50, e.startAngle);
      w.writeReal(51, e.endAngle);
      w.writeInt(73, e.ccw ? 1 : 0);
      break;
    case HatchEdge::SplineEdge:
      w.writeInt(94, e.degree);
      w.writeInt(73, e.rational ? 1 : 0);
      w.writeInt(74, e.periodic ? 1 : 0);
      w.writeInt(95, static_cast<std::int64_t>(e.knots.size()));
      w.writeInt(96, static_cast<std::int64_t>(e.controlPoints.size()));
      for (double k : e.knots) w.writeReal(40, k);
      for (std::size_t i = 0; i < e.controlPoints.size(); ++i) {
        w.writePoint2(10, e.controlPoints[i]);
        // A control point past the end of the weights is written without one.
        if (i < e.weights.size()) w.writeReal(42, e.weights[i]);
      }
      // From version 1024 the count is written even when it is 0; before that, no fit points means
      // neither count nor tangents.
      if (w.version >= 1024 || !e.fitPoints.empty()) {
        w.writeInt(97, static_cast<std::int64_t>(e.fitPoints.size()));
        for (const Point2& p : e.fitPoints) w.writePoint2(11, p);
        if (e.hasTangents) {
          w.writePoint2(12, e.startTangent);
          w.writePoint2(13, e.endTangent);
        }
      }
      break;
  }
}
}  // namespace

void writeHatchBody(TagWriter& w, const Hatch& h) {
  w.writeString(100, subclassMarker("HATCH"));
  // Returns before the extras are written: unknown tags met before the failure are in rawBody too
  // and would appear twice.
  if (h.unparsed) {
    w.writeRawTags(h.rawBody);
    return;
  }
  w.writePoint(10, Point3{0, 0, h.elevation});
  w.writePoint(210, h.extrusion);
  w.writeString(2, h.patternName);
  w.writeInt(70, h.solidFill ? 1 : 0);
  w.writeInt(71, h.associative ? 1 : 0);
  w.writeInt(91, static_cast<std::int64_t>(h.paths.size()));
  for (const HatchPath& p : h.paths) {
    w.writeInt(92, p.flags);
    if (p.isPolyline()) {
      // The flag is worked out from the values, not from the list being there. One bulge other
      // than 0 gives every vertex a 42, zeros included; otherwise none has one.
      bool hasBulge = false;
      for (double b : p.bulges) hasBulge = hasBulge || b != 0;
      w.writeInt(72, hasBulge ? 1 : 0);
      w.writeInt(73, p.closed ? 1 : 0);
      w.writeInt(93, static_cast<std::int64_t>(p.points.size()));
      for (std::size_t i = 0; i < p.points.size(); ++i) {
        w.writePoint2(10, p.points[i]);
        if (hasBulge) w.writeReal(42, i < p.bulges.size() ? p.bulges[i] : 0.0);
      }
    } else {
      w.writeInt(93, static_cast<std::int64_t>(p.edges.size()));
      for (const HatchEdge& e : p.edges) writeEdge(w, e);
    }
    w.writeInt(97, static_cast<std::int64_t>(p.sourceBoundaries.size()));
    // Inside this loop h is the handle and hides the hatch.
    for (Handle h : p.sourceBoundaries) w.writeHandle(330, h);
  }
  w.writeInt(75, h.hatchStyle);
  w.writeInt(76, h.patternType);
  // A solid fill is written without its pattern angle, scale, double flag and lines.
  if (!h.solidFill) {
    w.writeReal(52, h.patternAngle);
    w.writeReal(41, h.patternScale);
    w.writeInt(77, h.patternDouble ? 1 : 0);
    w.writeInt(78, static_cast<std::int64_t>(h.patternLines.size()));
    for (const HatchPatternLine& l : h.patternLines) {
      w.writeReal(53, l.angle);
      w.writeReal(43, l.base.x);
      w.writeReal(44, l.base.y);
      w.writeReal(45, l.offset.x);
      w.writeReal(46, l.offset.y);
      w.writeInt(79, static_cast<std::int64_t>(l.dashes.size()));
      for (double d : l.dashes) w.writeReal(49, d);
    }
  }
  if (h.hasPixelSize) w.writeReal(47, h.pixelSize);
  w.writeInt(98, static_cast<std::int64_t>(h.seeds.size()));
  for (const Point2& s : h.seeds) w.writePoint2(10, s);
  w.writeRawTags(h.gradient);
  writeExtrasOf(w, h.extras, subclassMarker("HATCH"));
}

}  // namespace dravik::cad
