// Geometry of entities.  Formulas:
//  bulge b of a segment from a to b: included angle theta = 4 atan(b),
//  positive b runs counter-clockwise; chord c = |b - a|; radius
//  r = c / (2 sin(theta/2)); sagitta s = b c / 2; the circular segment
//  between arc and chord has area r^2 (theta - sin theta) / 2 (absolute
//  theta) and lies to the right of a->b when b > 0.
#include "cad/geometry.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "cad/drawing.h"
#include "cad/dxf_tags.h"
#include "cad/text_codec.h"

namespace dravik::cad {

namespace {

constexpr double kTwoPi = 2 * kPi;

Point3 cross(Point3 a, Point3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Point3 a) { return std::sqrt(dot(a, a)); }
// A zero vector gives +Z instead of a division by zero, so an entity with a null extrusion is
// treated as lying in the plain XY plane.
Point3 normalize(Point3 a) {
    double n = norm(a);
    return n > 0 ? a * (1 / n) : Point3{0, 0, 1};
}
bool isZAxis(Point3 n) { return n.x == 0 && n.y == 0 && n.z > 0; }
double dist2(Point2 a, Point2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// OCS axes of the arbitrary axis algorithm.
void ocsAxes(Point3 n, Point3& ax, Point3& ay) {
    n = normalize(n);
    // Near the Z axis the cross product with Z shrinks towards zero and its direction turns
    // unstable, so Y is used there. For n = (0, 0, -1) the axes come out as (-1, 0, 0) and (0, 1,
    // 0): the plane is seen from behind and x is reversed.
    if (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ax = normalize(cross({0, 1, 0}, n));
    else ax = normalize(cross({0, 0, 1}, n));
    ay = normalize(cross(n, ax));
}

// Folds an angle into one turn starting at 0. fmod keeps the sign of its input, so a negative
// remainder needs the extra turn: -pi/2 becomes 3 pi/2.
double normAngle(double a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0) a += kTwoPi;
    return a;
}

// Extends `box` by the arc of centre c, radius r from a0 counter-clockwise
// to a1 (radians), in OCS coordinates at height z, mapped to WCS.
void extendArc(Box& box, Point2 c, double r, double a0, double a1, double z, Point3 n) {
    a0 = normAngle(a0);
    a1 = normAngle(a1);
    double sweep = a1 - a0;
    // An arc that passes angle 0 has a1 below a0: from 350 to 10 degrees the difference is -340
    // and the sweep 20. Equal angles give 0, which is read as a full circle.
    if (sweep <= 0) sweep += kTwoPi;
    auto add = [&](double a) { box.extend(ocsToWcs({c.x + r * std::cos(a), c.y + r * std::sin(a), z}, n)); };
    add(a0);
    add(a0 + sweep);
    for (int q = 0; q < 8; ++q) {
        double qa = q * (kPi / 2);
        double rel = normAngle(qa - a0);
        // Within the arc's own plane its outermost points are its ends or the points at multiples
        // of 90 degrees. An arc from 45 to 135 degrees adds 90, the top, and skips the others.
        if (rel <= sweep) add(qa);
    }
}

// Adds the vertices first and then the arcs that bulge beyond them. bulges[i] belongs to the
// segment from vertex i to the next one; the list may be shorter than the path, and segments
// without an entry are straight.
void extendBulgedPath(Box& box, const std::vector<Point2>& pts, const std::vector<double>& bulges, bool closed,
                      double z, Point3 n) {
    std::size_t cnt = pts.size();
    bool plain = isZAxis(n);
    for (std::size_t i = 0; i < cnt; ++i) {
        if (plain) box.extend(Point3{pts[i].x, pts[i].y, z});
        else box.extend(ocsToWcs({pts[i].x, pts[i].y, z}, n));
    }
    if (bulges.empty()) return;
    std::size_t segs = closed ? cnt : (cnt ? cnt - 1 : 0);
    for (std::size_t i = 0; i < segs && i < bulges.size(); ++i) {
        double b = bulges[i];
        if (b == 0) continue;
        Point2 a = pts[i], e = pts[(i + 1) % cnt];
        if (a == e) continue;
        BulgeArc arc = bulgeToArc(a, e, b);
        // extendArc sweeps counter-clockwise, so an arc with a negative bulge, which runs
        // clockwise from a to e, is handed over with its ends exchanged.
        if (b > 0) extendArc(box, arc.center, arc.radius, arc.startAngle, arc.endAngle, z, n);
        else extendArc(box, arc.center, arc.radius, arc.endAngle, arc.startAngle, z, n);
    }
}

// Area between chord and arc, signed like the bulge so that signedArea can add it to the polygon.
// With a chord of 2 and bulge 1, theta is pi, r is 1 and the result pi/2, a half disc.
double segmentArea(Point2 a, Point2 b, double bulge) {
    if (bulge == 0) return 0;
    double c = dist2(a, b);
    if (c == 0) return 0;
    double theta = 4 * std::atan(std::fabs(bulge));
    double r = c / (2 * std::sin(theta / 2));
    double seg = r * r * (theta - std::sin(theta)) / 2;
    return bulge > 0 ? seg : -seg;
}

double segmentLength(Point2 a, Point2 b, double bulge) {
    double c = dist2(a, b);
    if (bulge == 0 || c == 0) return c;
    double theta = 4 * std::atan(std::fabs(bulge));
    double r = c / (2 * std::sin(theta / 2));
    return r * theta;
}

}  // namespace

// --- text ----------------------------------------------------------------------

bool isFullWidth(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x2FFFD) ||
           (c >= 0x30000 && c <= 0x3FFFD);
}

double textAdvanceUnits(std::string_view s) {
    double w = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        // %%c %%d %%p are one symbol each; %%u %%o %%k switch underline,
        // overline, strike-through and take no room; %%% is a percent sign
        if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
            char k = static_cast<char>(s[i + 2] | 0x20);
            if (k == 'u' || k == 'o' || k == 'k') { i += 3; continue; }
            if (k == 'c' || k == 'd' || k == 'p' || s[i + 2] == '%') { w += 0.6; i += 3; continue; }
        }
        char32_t c = nextUtf8(s, i);
        w += isFullWidth(c) ? 1.0 : 0.6;
    }
    return w;
}

namespace {

// A text's box before rotation: x runs along the baseline and y upwards. x0 and y0 are measured in
// this local system, so they have to be added before frameToOcs turns the point.
struct TextFrame {
    Point3 origin;  // OCS point the local box is placed at
    double angle;   // radians
    double x0, y0;  // local offset of the baseline start from origin
    double width, height;
};

// Resolves the alignment into one placement. Text without an alignment point sits at its insertion
// point, Aligned and Fit span both points, and the other modes hang the box on the alignment point
// by a local offset.
TextFrame textFrame(const Text& t) {
    double h = t.height;
    double w = textAdvanceUnits(t.text) * h * t.widthFactor;
    TextFrame f{t.insertion, degToRad(t.rotation), 0, 0, w, h};
    if (!t.usesAlignPoint()) return f;
    if (t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit) {
        Point3 a = t.insertion, b = t.alignPoint;
        double d = std::hypot(b.x - a.x, b.y - a.y);
        f.origin = a;
        if (d > 0) f.angle = std::atan2(b.y - a.y, b.x - a.x);
        // Aligned scales the height with the width: h 2.5 and a natural width of 10 over a
        // distance of 20 give a height of 5. An empty text has w 0 and keeps its height.
        if (t.halign == TextHAlign::Aligned && w > 0) f.height = h * d / w;
        f.width = d;
        return f;
    }
    f.origin = t.alignPoint;
    switch (t.halign) {
        case TextHAlign::Center: case TextHAlign::Middle: f.x0 = -w / 2; break;
        case TextHAlign::Right: f.x0 = -w; break;
        default: break;
    }
    // Middle centres the box both ways, whatever the vertical alignment says. In the other modes a
    // text with neither Middle nor Top keeps its baseline on the point.
    if (t.halign == TextHAlign::Middle) {
        f.y0 = -h / 2;
    } else {
        switch (t.valign) {
            case TextVAlign::Middle: f.y0 = -h / 2; break;
            case TextVAlign::Top: f.y0 = -h; break;
            default: break;
        }
    }
    return f;
}

Point3 frameToOcs(const TextFrame& f, double lx, double ly) {
    double c = std::cos(f.angle), s = std::sin(f.angle);
    return {f.origin.x + lx * c - ly * s, f.origin.y + lx * s + ly * c, f.origin.z};
}

}  // namespace

// Builds the corners in local coordinates, applies the slant, then the mirror flags, then the
// alignment offset, and last goes through OCS to world coordinates. Mirroring after the slant
// makes a backward text lean the other way.
std::array<Point3, 4> textBox(const Text& t) {
    TextFrame f = textFrame(t);
    // An oblique angle of 45 degrees and a height of 2 push the top edge 2 along the baseline; the
    // baseline itself stays.
    double sh = std::tan(degToRad(t.oblique)) * f.height;
    double xs[4] = {0, f.width, f.width + sh, sh};
    double ys[4] = {0, 0, f.height, f.height};
    std::array<Point3, 4> out;
    for (int i = 0; i < 4; ++i) {
        double lx = xs[i], ly = ys[i];
        if (t.generation & 2) lx = f.width - lx;   // backward
        if (t.generation & 4) ly = -ly;            // upside down
        out[static_cast<std::size_t>(i)] = ocsToWcs(frameToOcs(f, f.x0 + lx, f.y0 + ly), t.extrusion);
    }
    return out;
}

Point3 alignedTextInsertion(const Text& t) {
    if (!t.usesAlignPoint() || t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit) return t.insertion;
    TextFrame f = textFrame(t);
    return frameToOcs(f, f.x0, f.y0);
}

// fromInsertion tells which point the caller has just set; the other one is overwritten. Text
// without an alignment point is left alone.
void syncTextPoints(Text& t, bool fromInsertion) {
    if (!t.usesAlignPoint()) return;
    if (t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit) {
        if (fromInsertion) {
            // A text turned into Aligned or Fit gets its second point at the natural end of the
            // baseline, so that it is not stretched. In the other direction both points are given
            // and nothing is derived.
            double w = textAdvanceUnits(t.text) * t.height * t.widthFactor;
            double a = degToRad(t.rotation);
            t.alignPoint = {t.insertion.x + w * std::cos(a), t.insertion.y + w * std::sin(a), t.insertion.z};
        }
        return;
    }
    if (fromInsertion) {
        TextFrame f = textFrame(t);
        double c = std::cos(f.angle), s = std::sin(f.angle);
        t.alignPoint = {t.insertion.x - (f.x0 * c - f.y0 * s), t.insertion.y - (f.x0 * s + f.y0 * c), t.insertion.z};
    } else {
        t.insertion = alignedTextInsertion(t);
    }
}

// --- OCS -----------------------------------------------------------------------

Point3 ocsToWcs(Point3 p, Point3 n) {
    if (isZAxis(n)) return p;
    Point3 ax, ay;
    ocsAxes(n, ax, ay);
    Point3 nz = normalize(n);
    // The coordinates of p weigh the three unit axes of the plane, so lengths are kept. With
    // extrusion (0, 0, -1) the point (-5, 0, 0) becomes (5, 0, 0).
    return ax * p.x + ay * p.y + nz * p.z;
}

Point3 wcsToOcs(Point3 p, Point3 n) {
    if (isZAxis(n)) return p;
    Point3 ax, ay;
    ocsAxes(n, ax, ay);
    return {dot(p, ax), dot(p, ay), dot(p, normalize(n))};
}

// --- bulges ----------------------------------------------------------------------

BulgeArc bulgeToArc(Point2 a, Point2 b, double bulge) {
    BulgeArc r;
    double c = dist2(a, b);
    double theta = 4 * std::atan(bulge);  // signed
    // Neither a straight segment nor a zero chord defines a circle, and the formulas below would
    // divide by zero. Callers check for both or have to cope with the default result.
    if (c == 0 || bulge == 0) return r;
    r.radius = c / (2 * std::fabs(std::sin(theta / 2)));
    // centre: from the chord midpoint along the left normal by
    // d = r cos(theta/2) (signed with the bulge)
    Point2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    Point2 u{(b.x - a.x) / c, (b.y - a.y) / c};
    Point2 left{-u.y, u.x};
    // From (0, 0) to (2, 0) with bulge 0.4142, theta is pi/2, so d is 1, the centre (1, 1) and the
    // radius 1.414. Past a half circle the tangent turns negative and the centre moves to the
    // chord's other side.
    double d = (c / 2) / std::tan(theta / 2);
    r.center = {m.x + left.x * d, m.y + left.y * d};
    // These are the angles of a and b as seen from the centre, in path order. For a negative bulge
    // the arc runs clockwise between them, so users that need counter-clockwise ends exchange
    // them.
    r.startAngle = std::atan2(a.y - r.center.y, a.x - r.center.x);
    r.endAngle = std::atan2(b.y - r.center.y, b.x - r.center.x);
    return r;
}

// The reverse of bulgeToArc for a known centre: a counter-clockwise quarter turn has sweep pi/2
// and gives tan(pi/8), 0.4142. Both ends should be equally far from c, as the distance is not
// looked at.
double arcToBulge(Point2 a, Point2 b, Point2 c, bool ccw) {
    double a0 = std::atan2(a.y - c.y, a.x - c.x);
    double a1 = std::atan2(b.y - c.y, b.x - c.x);
    double sweep = ccw ? normAngle(a1 - a0) : -normAngle(a0 - a1);
    // Ends at the same angle mean a full turn, whose bulge tan(pi/2) comes out as a huge number.
    // offsetPath catches it by its size.
    if (sweep == 0) sweep = ccw ? kTwoPi : -kTwoPi;
    return std::tan(sweep / 4);
}

// Appends the points after a, up to and including b. The caller puts the first point of a path in
// place, and chained calls then do not repeat the shared vertices.
void appendArcPoints(Point2 a, Point2 b, double bulge, double tol, std::vector<Point2>& out) {
    if (bulge == 0 || a == b) {
        out.push_back(b);
        return;
    }
    BulgeArc arc = bulgeToArc(a, b, bulge);
    double theta = 4 * std::atan(bulge);
    double r = arc.radius;
    // Infinite or NaN values would spread into the step count below, where converting them to int
    // is undefined; the chord is used instead.
    if (!std::isfinite(r) || !std::isfinite(theta) || !std::isfinite(arc.center.x) || !std::isfinite(arc.center.y)) {
        out.push_back(b);
        return;
    }
    // Chord error of a step of angle phi: r (1 - cos(phi/2)) <= tol.  The
    // tolerance is at least a millionth of the radius and a full circle at
    // most kMaxArcSegments steps, so that no arc, however large its bulge,
    // costs more than a bounded number of points.
    tol = std::max(tol, r * 1e-6);
    // With r 10 and tol 0.1 a step is about 0.283 radians, so a half circle takes 12. For a
    // tolerance beyond twice the radius acos has no result; from the radius upwards, steps of an
    // eighth of a turn are used.
    double phi = tol > 0 && tol < r ? 2 * std::acos(1 - tol / r) : kPi / 4;
    const double steps = std::min(std::ceil(std::fabs(theta) / phi), kMaxArcSegments * std::fabs(theta) / kTwoPi);
    int n = std::max(1, static_cast<int>(std::ceil(steps)));
    // theta carries the direction, so clockwise arcs step backwards. The end is not computed but
    // pushed as b itself, which keeps neighbouring segments joined exactly.
    for (int k = 1; k < n; ++k) {
        double ang = arc.startAngle + theta * k / n;
        out.push_back({arc.center.x + r * std::cos(ang), arc.center.y + r * std::sin(ang)});
    }
    out.push_back(b);
}

// Clears both lists first, so a caller can reuse the same buffers ring after ring. Both end up
// equally long, with a segment's bulge at the index of its first vertex.
void ringToPath(const Ring& ring, std::vector<Point2>& pts, std::vector<double>& bulges) {
    pts.clear();
    bulges.clear();
    for (const BulgeVertex& v : ring) {
        pts.push_back(v.p);
        bulges.push_back(v.bulge);
    }
}

double signedArea(const Ring& ring) {
    std::vector<Point2> pts;
    std::vector<double> b;
    ringToPath(ring, pts, b);
    return signedArea(pts, b);
}

// Shoelace sum over the polygon plus the arc segments, positive for a counter-clockwise path; the
// path is taken as closed. Two points suffice: (0, 0) and (2, 0) with bulge 1 on both have no
// polygon area and two half discs, together pi.
double signedArea(const std::vector<Point2>& pts, const std::vector<double>& bulges) {
    std::size_t n = pts.size();
    if (n < 2) return 0;
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2& p = pts[i];
        const Point2& q = pts[(i + 1) % n];
        s += p.x * q.y - q.x * p.y;
    }
    double area = s / 2;
    for (std::size_t i = 0; i < n && i < bulges.size(); ++i) area += segmentArea(pts[i], pts[(i + 1) % n], bulges[i]);
    return area;
}

// --- boxes -----------------------------------------------------------------------

namespace {

// One computation of a box walks nested blocks once each: the extents of a
// block, once known, serve every further reference to it, and a block that
// references itself (directly or through others) contributes nothing.
struct BlockWalk {
    // Results are keyed by the block's address, so the blocks must stay in place and unchanged
    // while one walk lasts.
    std::unordered_map<const BlockDef*, Box> known;
    std::vector<const BlockDef*> open;  // blocks being measured
};

Box insertBox(const Insert& ins, const Drawing* d, BlockWalk& walk);

// Point codes that are positions (not vectors) in kinds kept as raw tags.
bool rawPositionCode(std::string_view type, int code) {
    if (code == 10) return true;
    if (code < 11 || code > 18) return false;
    return type == "3DFACE" || type == "TRACE" || type == "DIMENSION" || type == "LEADER" || type == "SPLINE" ||
           type == "MLINE" || type == "ARC_DIMENSION";
}

double rawReal(const RawTag& t) {
    double v = 0;
    const char* b = t.value.data();
    const char* e = b + t.value.size();
    // from_chars does not accept a leading plus sign, though the text may carry one. Text that is
    // no number, or a number out of range, leaves v at 0.
    if (b != e && *b == '+') ++b;
    std::from_chars(b, e, v);
    return v;
}

// Estimates a box from tags: an ellipse by formula, an MTEXT by counting characters, other kinds
// by the points they list. One of those other kinds without a usable point gives an empty box.
Box rawBox(const RawEntity& r) {
    Box box;
    std::string_view type = r.dxfType();
    const RawTags& tags = r.tags;
    if (type == "ELLIPSE") {
        Point3 c, m;
        for (const RawTag& t : tags) {
            switch (t.code) {
                case 10: c.x = rawReal(t); break;
                case 20: c.y = rawReal(t); break;
                case 30: c.z = rawReal(t); break;
                case 11: m.x = rawReal(t); break;
                case 21: m.y = rawReal(t); break;
                default: break;
            }
        }
        double ratio = 1;
        for (const RawTag& t : tags)
            if (t.code == 40) ratio = rawReal(t);
        double a = std::hypot(m.x, m.y), b = a * ratio;
        double phi = std::atan2(m.y, m.x);
        // Half extents of a turned ellipse: with a 2, b 1 and phi 90 degrees, ex is 1 and ey is 2.
        // The ends of a partial ellipse are not considered, so the box covers the whole curve.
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
                case 10: p.x = rawReal(t); break;
                case 20: p.y = rawReal(t); break;
                case 30: p.z = rawReal(t); break;
                case 40: h = rawReal(t); break;
                case 41: w = rawReal(t); break;
                case 11: dirx = rawReal(t); hasDir = true; break;
                case 21: diry = rawReal(t); hasDir = true; break;
                case 50: rot = degToRad(rawReal(t)); break;
                case 71: attach = clampToInt(rawReal(t)); break;
                case 1: case 3: text += t.value; break;
                default: break;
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
        // A line too long for the given width widens the box, as no wrapping is worked out: 10
        // narrow characters at height 2.5 need 15, even if w is 8.
        double width = std::max(w, longest * h);
        // The first line counts its height and each further one a line step: three lines at height
        // 2.5 come to about 10.83.
        double height = h * (1 + (lines - 1) * 1.6667);
        double ang = hasDir ? std::atan2(diry, dirx) : rot;
        // Numbers 1 to 9 fill a 3 by 3 grid row by row from the top left: 6 gives col 2 and row 1,
        // so the unrotated box lies left of the point and is centred on its height.
        int col = (attach - 1) % 3, row = (attach - 1) / 3;
        double x0 = -width * col / 2.0;
        double y0 = row == 0 ? -height : (row == 1 ? -height / 2 : 0);
        double cs = std::cos(ang), sn = std::sin(ang);
        for (double lx : {x0, x0 + width})
            for (double ly : {y0, y0 + height})
                box.extend(Point3{p.x + lx * cs - ly * sn, p.y + lx * sn + ly * cs, p.z});
        return box;
    }
    for (std::size_t i = 0; i + 1 < tags.size(); ++i) {
        int code = tags[i].code;
        // x, y and z have to follow one another in the tags to count as a point; 11 needs 21 right
        // after it. Without a z tag the height is 0.
        if (rawPositionCode(type, code) && tags[i + 1].code == code + 10) {
            double z = (i + 2 < tags.size() && tags[i + 2].code == code + 20) ? rawReal(tags[i + 2]) : 0.0;
            box.extend(Point3{rawReal(tags[i]), rawReal(tags[i + 1]), z});
        }
    }
    return box;
}

// Looks at outer rings alone, since a hole inside a face cannot make its box larger. pts and bul
// are refilled for each face.
Box ringsBox(const std::vector<RegionFace>& faces, double z) {
    Box box;
    std::vector<Point2> pts;
    std::vector<double> bul;
    for (const RegionFace& f : faces) {
        ringToPath(f.outer, pts, bul);
        extendBulgedPath(box, pts, bul, true, z, {0, 0, 1});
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
                    // A clockwise edge stores its angles mirrored, so 0 to 90 stands for the arc
                    // from 0 down to -90. Exchanged and negated, it becomes -90 to 0,
                    // counter-clockwise as extendArc expects.
                    if (!e.ccw) std::swap(a0, a1), a0 = -a0, a1 = -a1;
                    extendArc(box, e.center, e.radius, a0, a1, h.elevation, h.extrusion);
                    break;
                }
                case HatchEdge::EllipseEdge: {
                    double a = std::hypot(e.majorAxis.x, e.majorAxis.y);
                    // The curve stays within the major radius of its centre, so a square of that
                    // half side encloses it in the hatch's plane. It can be larger than needed, as
                    // the ratio and the angles are not used.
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

// Dispatches on the type and returns an empty box for an entity with nothing to show. d may be
// null and matters for inserts alone; walk is passed on so that nested blocks share one set of
// results.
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
            // A circle reaches r times the sine of the angle between its normal and an axis, so
            // the normal Z gives (r, r, 0). max guards against a rounded value just below 0, whose
            // root would be NaN.
            Point3 ext{r * std::sqrt(std::max(0.0, 1 - n.x * n.x)), r * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
                       r * std::sqrt(std::max(0.0, 1 - n.z * n.z))};
            box.extend(w - ext);
            box.extend(w + ext);
            break;
        }
        case EntityType::Arc: {
            auto& a = static_cast<const Arc&>(e);
            extendArc(box, a.center.xy(), a.radius, degToRad(a.startAngle), degToRad(a.endAngle), a.center.z,
                      a.extrusion);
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
        // Subtracting the base first puts the base point exactly on the insertion point. With base
        // x 1, x scale 2 and insertion x 10, a point at x 2 lands at 12 when unrotated.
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
    // The block is still being measured further up the call chain, so this reference closes a
    // cycle. Returning at once stops an endless recursion.
    if (std::find(walk.open.begin(), walk.open.end(), &b) != walk.open.end()) return {};
    walk.open.push_back(&b);
    Box inner;
    for (const auto& e : b.entities) {
        if (e->type() == EntityType::Attrib) continue;  // ATTDEFs are not shown in references
        inner.extend(entityBox(*e, d, walk));
    }
    walk.open.pop_back();
    walk.known.emplace(&b, inner);
    return inner;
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
            // The three bits of k choose min or max in x, y and z: 5 is max x, min y, max z. Eight
            // corners are needed since rotation and a tilted plane can bring any of them to the
            // outside.
            for (int k = 0; k < 8; ++k) {
                Point3 p{(k & 1) ? inner.max.x : inner.min.x, (k & 2) ? inner.max.y : inner.min.y,
                         (k & 4) ? inner.max.z : inner.min.z};
                for (int col : {0, cols - 1})
                    for (int row : {0, rows - 1}) {
                        InsertMap mm = m;
                        // The grid turns with the insert: at 90 degrees m.c is 0 and m.s is 1, so
                        // the next column lies further along y. The spacing is not multiplied by
                        // the block's scale.
                        mm.insertion.x += col * ins.columnSpacing * m.c - row * ins.rowSpacing * m.s;
                        mm.insertion.y += col * ins.columnSpacing * m.s + row * ins.rowSpacing * m.c;
                        box.extend(mm.apply(p));
                    }
            }
        }
    }
    // An unknown or empty block still has a place in the drawing, so the insert's box is not left
    // empty.
    if (box.empty()) box.extend(ocsToWcs(ins.insertion, ins.extrusion));
    // Attributes hold their own position outside the block, so they are added without the insert's
    // map. Those with bit 1 set in attFlags are passed over.
    for (const auto& a : ins.attribs)
        if (!(a->attFlags & 1)) box.extend(entityBox(*a, d, walk));
    return box;
}

}  // namespace

// Starts a fresh walk per call, so block extents are not carried over to a later call, when the
// blocks may have changed.
Box boundingBox(const Entity& e, const Drawing* d) {
    BlockWalk walk;
    return entityBox(e, d, walk);
}

// --- area and length ----------------------------------------------------------------

namespace {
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
                // Equal angles fold to 0 and mean the full curve.
                if (sweep == 0) sweep = kTwoPi;
                double major = e.kind == HatchEdge::ArcEdge ? e.radius : std::hypot(e.majorAxis.x, e.majorAxis.y);
                double minor = e.kind == HatchEdge::ArcEdge ? e.radius : major * e.ratio;
                double rot = e.kind == HatchEdge::ArcEdge ? 0 : std::atan2(e.majorAxis.y, e.majorAxis.x);
                if (!std::isfinite(sweep) || !std::isfinite(major) || !std::isfinite(minor)) break;
                int n = std::max(8, static_cast<int>(sweep / kTwoPi * 720));
                for (int k = 0; k < n; ++k) {
                    double t = e.ccw ? a0 + sweep * k / n : -(a0 + sweep * k / n);
                    double x = major * std::cos(t), y = minor * std::sin(t);
                    pts.push_back({e.center.x + x * std::cos(rot) - y * std::sin(rot),
                                   e.center.y + x * std::sin(rot) + y * std::cos(rot)});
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
    switch (e.type()) {
        case EntityType::LwPolyline: {
            auto& p = static_cast<const LwPolyline&>(e);
            if (p.closed || p.bulges.empty()) return std::fabs(signedArea(p.points, p.bulges));
            std::vector<double> b = p.bulges;
            b.back() = 0;  // an open polyline is closed by its chord
            return std::fabs(signedArea(p.points, b));
        }
        case EntityType::Polyline: {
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
        case EntityType::Circle: {
            double r = static_cast<const Circle&>(e).radius;
            return kPi * r * r;
        }
        case EntityType::Arc: {
            auto& a = static_cast<const Arc&>(e);
            double sweep = normAngle(degToRad(a.endAngle - a.startAngle));
            if (sweep == 0) sweep = kTwoPi;
            // Area between the arc and its chord: radius 1 over 180 degrees gives pi/2. With a
            // full turn the sine is 0 and the formula yields the whole disc.
            return a.radius * a.radius * (sweep - std::sin(sweep)) / 2;
        }
        case EntityType::Region: {
            double s = 0;
            for (const RegionFace& f : static_cast<const Region&>(e).faces) {
                s += std::fabs(signedArea(f.outer));
                for (const Ring& h : f.holes) s -= std::fabs(signedArea(h));
            }
            return s;
        }
        case EntityType::Hatch: {
            double s = 0;
            for (const HatchPath& p : static_cast<const Hatch&>(e).paths) {
                double a = hatchPathArea(p);
                // Paths with bit 1 or 16 add their area and the others subtract it: an outer path
                // of 100 and an inner one of 20 without those bits give 80.
                s += (p.flags & (1 | 16)) ? a : -a;
            }
            return std::fabs(s);
        }
        case EntityType::Solid: {
            auto& s = static_cast<const Solid&>(e);
            // A solid stores its corners in zigzag order. Taken as stored, a unit square (0, 0),
            // (1, 0), (0, 1), (1, 1) would cross itself and give area 0; swapping the last two
            // walks round it.
            std::vector<Point2> pts{s.corners[0].xy(), s.corners[1].xy(), s.corners[3].xy(), s.corners[2].xy()};
            return std::fabs(signedArea(pts, {}));
        }
        default:
            return 0;
    }
}

double length(const Entity& e) {
    switch (e.type()) {
        case EntityType::Line: {
            auto& l = static_cast<const Line&>(e);
            return norm(l.end - l.start);
        }
        case EntityType::LwPolyline: {
            auto& p = static_cast<const LwPolyline&>(e);
            std::size_t n = p.points.size();
            double s = 0;
            for (std::size_t i = 0; i + 1 < n; ++i) s += segmentLength(p.points[i], p.points[i + 1], p.bulge(i));
            if (p.closed && n > 1) s += segmentLength(p.points[n - 1], p.points[0], p.bulge(n - 1));
            return s;
        }
        case EntityType::Polyline: {
            auto& p = static_cast<const Polyline&>(e);
            std::vector<const PolyVertex*> vs;
            for (const PolyVertex& v : p.vertices)
                if (!(v.flags & 16)) vs.push_back(&v);
            std::size_t n = vs.size();
            double s = 0;
            auto seg = [&](const PolyVertex& a, const PolyVertex& b) {
                if (p.is2d()) return segmentLength(a.location.xy(), b.location.xy(), a.bulge);
                return norm(b.location - a.location);
            };
            for (std::size_t i = 0; i + 1 < n; ++i) s += seg(*vs[i], *vs[i + 1]);
            if (p.closed() && n > 1) s += seg(*vs[n - 1], *vs[0]);
            return s;
        }
        case EntityType::Arc: {
            auto& a = static_cast<const Arc&>(e);
            double sweep = normAngle(degToRad(a.endAngle - a.startAngle));
            if (sweep == 0) sweep = kTwoPi;
            return a.radius * sweep;
        }
        case EntityType::Circle:
            return kTwoPi * static_cast<const Circle&>(e).radius;
        default:
            return 0;
    }
}

// --- transformations -------------------------------------------------------------

double Affine2::scale() const { return std::sqrt(std::fabs(a * e - b * d)); }
double Affine2::rotation() const { return std::atan2(d, a); }

Affine2 Affine2::translation(Point3 from, Point3 to) {
    Affine2 m;
    m.c = to.x - from.x;
    m.f = to.y - from.y;
    m.dz = to.z - from.z;
    return m;
}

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
    const Affine2& m;
    Point3 n, n2;
    OcsMap(const Affine2& mm, Point3 ext) : m(mm), n(ext) {
        Point2 v = m.applyVector({ext.x, ext.y});
        double s = m.scale();
        n2 = s > 0 ? Point3{v.x / s, v.y / s, ext.z} : ext;
        if (ext.x == 0 && ext.y == 0) n2 = ext;
    }
    // Goes from the old plane to world coordinates, through m, and into the new plane. The result
    // has to be stored together with n2: beside a different old extrusion it would name another
    // point.
    Point3 point(Point3 p) const { return wcsToOcs(m.apply(ocsToWcs(p, n)), n2); }
    Point2 point2(Point2 p, double z) const {
        Point3 q = point({p.x, p.y, z});
        return {q.x, q.y};
    }
    double z(double zz) const { return point({0, 0, zz}).z; }
    Point2 vector(Point2 v) const {
        Point3 w = ocsToWcs({v.x, v.y, 0}, n);
        Point2 t = m.applyVector({w.x, w.y});
        Point3 o = wcsToOcs({t.x, t.y, w.z}, n2);
        return {o.x, o.y};
    }
    // an OCS angle in degrees
    double angleDeg(double deg) const {
        // Maps the unit vector of the angle and reads the angle back, which also covers planes
        // seen from behind. atan2 gives -180 to 180, so callers that need 0 to 360 pass the result
        // through fixAngle.
        double r = degToRad(deg);
        Point2 v = vector({std::cos(r), std::sin(r)});
        return radToDeg(std::atan2(v.y, v.x));
    }
};

double fixAngle(double deg) {
    double a = std::fmod(deg, 360.0);
    if (a < 0) a += 360.0;
    // A tiny negative angle such as -1e-14 becomes 360 when the turn is added; it is brought to 0
    // so that the same direction has one form.
    if (std::fabs(a - 360.0) < 1e-12) a = 0;
    return a;
}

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
                    double a0 = om.angleDeg(sign * e.startAngle), a1 = om.angleDeg(sign * e.endAngle);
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
    // Expects an x code; translateRaw reduces y and z codes to it. Moving such a tag would change
    // a direction: an ellipse's 11 holds its axis relative to the centre.
    if (type == "ELLIPSE" || type == "MTEXT" || type == "XLINE" || type == "RAY") return code == 11;
    if (type == "SPLINE") return code == 12 || code == 13;
    if (type == "MLINE") return code == 12 || code == 13;
    return false;
}

bool translateRaw(RawEntity& r, const Affine2& m) {
    if (m.a != 1 || m.b != 0 || m.d != 0 || m.e != 1) return false;
    char buf[40];
    for (RawTag& t : r.tags) {
        int base = t.code % 100 / 10 * 10 == 0 ? t.code : t.code;
        (void)base;
        double delta = 0;
        if (t.code >= 10 && t.code <= 18) delta = m.c;
        else if (t.code >= 20 && t.code <= 28) delta = m.f;
        else if (t.code >= 30 && t.code <= 37) delta = m.dz;
        else continue;
        int xcode = t.code % 10 + 10;
        if (rawVectorCode(r.dxfType(), xcode) || delta == 0) continue;
        t.value.assign(buf, formatReal(rawReal(t) + delta, buf));
    }
    return true;
}

}  // namespace

// Fields given in OCS are mapped with the old extrusion before the new one is stored beside them,
// and lengths are multiplied by s. Kinds that cannot be handled return false before a field is
// changed.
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
            // Mirrored in the y axis, an arc from 0 to 90 has ends at 180 and 90; exchanged, they
            // read 90 to 180, counter-clockwise again.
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
            // The block's contents follow from the scale and rotation set above, but attributes
            // hold their own positions and sizes and need mapping one by one.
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

// --- offset -----------------------------------------------------------------------

namespace {

// Carries over the properties that decide how and where the source is shown. Extrusion and
// elevation are not included and are left to the callers.
void copyCommon(const Entity& from, Entity& to) {
    to.layer = from.layer;
    to.linetype = from.linetype;
    to.color = from.color;
    to.trueColor = from.trueColor;
    to.lineweight = from.lineweight;
    to.linetypeScale = from.linetypeScale;
    to.invisible = from.invisible;
    to.paperSpace = from.paperSpace;
    if (to.hasThickness() && from.hasThickness()) to.thickness = from.thickness;
}

// One segment of a path for offsetting: a line or an arc (centre, radius,
// counter-clockwise or not).
struct Seg {
    Point2 a, b;
    // Its sign gives the direction, counter-clockwise above 0, and 0 means a line; centre and
    // radius are worked out by bulgeToArc when needed.
    double bulge;
    bool isArc() const { return bulge != 0; }
};

// The offset of one segment (to the right of its direction by d).
// Returns false when an arc collapses.
bool offsetSeg(const Seg& s, double d, Seg& out) {
    if (!s.isArc()) {
        double len = dist2(s.a, s.b);
        if (len == 0) { out = s; return true; }
        // For a segment running along +x this is (0, -1), so a positive d moves it down, to its
        // right.
        Point2 nrm{(s.b.y - s.a.y) / len, -(s.b.x - s.a.x) / len};  // right normal
        out = {s.a + nrm * d, s.b + nrm * d, 0};
        return true;
    }
    BulgeArc arc = bulgeToArc(s.a, s.b, s.bulge);
    // right of a counter-clockwise arc is away from the centre
    double r2 = s.bulge > 0 ? arc.radius + d : arc.radius - d;
    if (r2 <= 1e-12) return false;
    // Moving both ends along their radii leaves the included angle unchanged, so the bulge can be
    // copied as it is. For a counter-clockwise arc of radius 5 and d 1, k is 1.2.
    double k = r2 / arc.radius;
    out.a = arc.center + (s.a - arc.center) * k;
    out.b = arc.center + (s.b - arc.center) * k;
    out.bulge = s.bulge;
    return true;
}

// Intersections of two offset segments as infinite line / full circle.
std::vector<Point2> meet(const Seg& s, const Seg& t) {
    // Gives no, one or two candidates, among which offsetPath picks. Segments are extended, since
    // neighbours moved apart at an outer corner meet beyond their ends.
    std::vector<Point2> out;
    auto lineLine = [&](Point2 p, Point2 r, Point2 q, Point2 u) {
        double den = r.x * u.y - r.y * u.x;
        // The cross product is compared with the two lengths, so the test depends on the angle and
        // not on the drawing's size. The small constant keeps the bound above 0 for zero vectors,
        // which would otherwise slip through to a division by 0.
        if (std::fabs(den) < 1e-14 * (std::hypot(r.x, r.y) * std::hypot(u.x, u.y) + 1e-300)) return;
        double tt = ((q.x - p.x) * u.y - (q.y - p.y) * u.x) / den;
        out.push_back(p + r * tt);
    };
    auto lineCircle = [&](Point2 p, Point2 r, Point2 c, double rad) {
        Point2 f = p - c;
        double A = r.x * r.x + r.y * r.y, B = 2 * (f.x * r.x + f.y * r.y), C = f.x * f.x + f.y * f.y - rad * rad;
        double disc = B * B - 4 * A * C;
        // disc below 0 means that the line misses the circle. A tangent gives the same point
        // twice, which does no harm to a nearest-point search.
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
        if (dd == 0 || dd > a.radius + b.radius || dd < std::fabs(a.radius - b.radius)) return out;
        // x is the distance from the first centre to the line through both crossings, y the
        // distance from there to either crossing. Radii of 5 and centres 6 apart give x 3 and y 4.
        double x = (dd * dd + a.radius * a.radius - b.radius * b.radius) / (2 * dd);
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
    // Moves the segments one by one, rejoins neighbours at their crossing and then recomputes the
    // bulges for the shifted ends. It fails as a whole if a single arc collapses or if no segment
    // has a length.
    std::size_t n = pts.size();
    if (n < 2) return false;
    std::vector<Seg> segs;
    std::size_t ns = closed ? n : n - 1;
    for (std::size_t i = 0; i < ns; ++i) {
        Seg s{pts[i], pts[(i + 1) % n], i < bulges.size() ? bulges[i] : 0.0};
        // Dropping it leaves no gap, as the next segment starts at the same point, but the result
        // then has fewer vertices than the input.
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
        // The start of an open path has no neighbour before it, so it stays at the end of its own
        // moved segment.
        if (!closed && k == 0) { joins[k] = off[0].a; continue; }
        const Seg& prev = off[(k + m - 1) % m];
        const Seg& next = off[k];
        // Where next starts after its own move. For the corner (10, 0) of a counter-clockwise
        // square and d 1 this is (11, 0), while the two lines meet at (11, -1), which is picked.
        Point2 naive = next.a;
        std::vector<Point2> cand = meet(prev, next);
        double best = 1e300;
        Point2 pick = naive;
        // A crossing with an arc can give two points; the one nearer to the naive point is taken
        // as belonging to this corner.
        for (const Point2& c : cand) {
            double dd = dist2(c, naive);
            if (dd < best) { best = dd; pick = c; }
        }
        // a far miter (nearly parallel lines) falls back to the naive point
        if (best > 1e6 * std::fabs(d) + 1) pick = naive;
        joins[k] = pick;
    }
    outPts.assign(joins.begin(), joins.end());
    // joins holds the first vertex of each segment, so an open path still lacks its last one.
    if (!closed) outPts.push_back(off[m - 1].b);
    outBulges.assign(outPts.size(), 0.0);
    for (std::size_t i = 0; i < m; ++i) {
        if (!off[i].isArc()) continue;
        // The centre is that of the moved arc before its ends were shifted to the joins.
        // arcToBulge then finds the bulge for the new ends, keeping the old direction.
        BulgeArc arc = bulgeToArc(off[i].a, off[i].b, off[i].bulge);
        Point2 a = outPts[i], b = outPts[(i + 1) % outPts.size()];
        outBulges[i] = arcToBulge(a, b, arc.center, off[i].bulge > 0);
        // Joins that fall on one point read as a full turn with a huge bulge; they become a
        // straight segment of no length.
        if (std::fabs(outBulges[i]) > 1e6) outBulges[i] = 0;
    }
    return true;
}

}  // namespace

// Returns one new entity at distance d, or none if the source has no length, collapses or is of a
// kind not handled. A positive d lies to the right of the direction of travel, which for circles,
// arcs and counter-clockwise paths is outwards.
std::vector<std::unique_ptr<Entity>> offset(const Entity& e, double d) {
    std::vector<std::unique_ptr<Entity>> out;
    switch (e.type()) {
        case EntityType::Line: {
            auto& l = static_cast<const Line&>(e);
            double len = std::hypot(l.end.x - l.start.x, l.end.y - l.start.y);
            if (len == 0) return out;
            // d is multiplied in, so this is the whole shift and not a unit vector: a line along
            // +x with d 2 moves by (0, -2, 0).
            Point3 nrm{(l.end.y - l.start.y) / len * d, -(l.end.x - l.start.x) / len * d, 0};
            auto c = std::make_unique<Line>(l.start + nrm, l.end + nrm);
            copyCommon(e, *c);
            c->extrusion = l.extrusion;
            out.push_back(std::move(c));
            break;
        }
        case EntityType::Circle: {
            auto& c = static_cast<const Circle&>(e);
            if (c.radius + d <= 0) return out;
            auto n = std::make_unique<Circle>(c.center, c.radius + d);
            copyCommon(e, *n);
            n->extrusion = c.extrusion;
            out.push_back(std::move(n));
            break;
        }
        case EntityType::Arc: {
            auto& a = static_cast<const Arc&>(e);
            if (a.radius + d <= 0) return out;
            // Concentric with the source, so the angles carry over and the ends slide along their
            // radii.
            auto n = std::make_unique<Arc>(a.center, a.radius + d, a.startAngle, a.endAngle);
            copyCommon(e, *n);
            n->extrusion = a.extrusion;
            out.push_back(std::move(n));
            break;
        }
        case EntityType::LwPolyline: {
            auto& p = static_cast<const LwPolyline&>(e);
            std::vector<Point2> pts;
            std::vector<double> bul;
            if (!offsetPath(p.points, p.bulges, p.closed, d, pts, bul)) return out;
            auto n = std::make_unique<LwPolyline>();
            copyCommon(e, *n);
            n->points = std::move(pts);
            bool any = std::any_of(bul.begin(), bul.end(), [](double b) { return b != 0; });
            // A result without arcs keeps bulges empty, which extendBulgedPath and area read as
            // straight segments.
            if (any) n->bulges = std::move(bul);
            n->closed = p.closed;
            n->plinegen = p.plinegen;
            n->constantWidth = p.constantWidth;
            n->elevation = p.elevation;
            n->extrusion = p.extrusion;
            out.push_back(std::move(n));
            break;
        }
        case EntityType::Polyline: {
            auto& p = static_cast<const Polyline&>(e);
            if (!p.is2d()) return out;
            std::vector<Point2> src;
            std::vector<double> sb;
            for (const PolyVertex& v : p.vertices) {
                if (v.flags & 16) continue;
                src.push_back(v.location.xy());
                sb.push_back(v.bulge);
            }
            std::vector<Point2> pts;
            std::vector<double> bul;
            if (!offsetPath(src, sb, p.closed(), d, pts, bul)) return out;
            auto n = std::make_unique<Polyline>();
            copyCommon(e, *n);
            n->flags = static_cast<std::int16_t>(p.flags & (Polyline::kClosed | Polyline::kPlinegen));
            n->elevation = p.elevation;
            n->extrusion = p.extrusion;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                PolyVertex v;
                // The height stands in the polyline's elevation, as transform also keeps it.
                v.location = {pts[i].x, pts[i].y, 0};
                v.bulge = bul[i];
                v.layer = e.layer;
                n->vertices.push_back(std::move(v));
            }
            n->seqendLayer = e.layer;
            out.push_back(std::move(n));
            break;
        }
        default:
            break;
    }
    return out;
}

// --- explode ------------------------------------------------------------------------

namespace {

// Turns a path into lines and arcs, appended to out in path order. Lines are stored in world
// coordinates and so are converted here, while arcs keep their plane coordinates and take the
// extrusion along.
void explodePath(const Entity& src, const std::vector<Point2>& pts, const std::vector<double>& bulges, bool closed,
                 double z, Point3 extrusion, std::vector<std::unique_ptr<Entity>>& out) {
    std::size_t n = pts.size();
    std::size_t ns = closed ? n : (n ? n - 1 : 0);
    for (std::size_t i = 0; i < ns; ++i) {
        Point2 a = pts[i], b = pts[(i + 1) % n];
        double bu = i < bulges.size() ? bulges[i] : 0.0;
        // A repeated vertex with a bulge has no circle, so it becomes a line of zero length and
        // bulgeToArc is not called.
        if (bu == 0 || a == b) {
            auto l = std::make_unique<Line>(ocsToWcs({a.x, a.y, z}, extrusion), ocsToWcs({b.x, b.y, z}, extrusion));
            copyCommon(src, *l);
            out.push_back(std::move(l));
        } else {
            BulgeArc arc = bulgeToArc(a, b, bu);
            double s = radToDeg(arc.startAngle), e = radToDeg(arc.endAngle);
            // Arc entities run counter-clockwise, so a clockwise segment is stored from its end to
            // its start.
            if (bu < 0) std::swap(s, e);
            auto ar = std::make_unique<Arc>(Point3{arc.center.x, arc.center.y, z}, arc.radius, fixAngle(s), fixAngle(e));
            ar->extrusion = extrusion;
            copyCommon(src, *ar);
            out.push_back(std::move(ar));
        }
    }
}

}  // namespace

// Breaks an entity into new ones and leaves the source untouched; an empty result means that there
// is nothing to break or that the block is unknown. It goes down one level: inserts inside a block
// come out as inserts.
std::vector<std::unique_ptr<Entity>> explode(const Entity& e, const Drawing& d) {
    std::vector<std::unique_ptr<Entity>> out;
    switch (e.type()) {
        case EntityType::LwPolyline: {
            auto& p = static_cast<const LwPolyline&>(e);
            explodePath(e, p.points, p.bulges, p.closed, p.elevation, p.extrusion, out);
            break;
        }
        case EntityType::Polyline: {
            auto& p = static_cast<const Polyline&>(e);
            if (p.isMesh()) break;
            std::vector<const PolyVertex*> vs;
            for (const PolyVertex& v : p.vertices)
                if (!(v.flags & 16)) vs.push_back(&v);
            if (p.is2d()) {
                std::vector<Point2> pts;
                std::vector<double> b;
                for (const PolyVertex* v : vs) {
                    pts.push_back(v->location.xy());
                    b.push_back(v->bulge);
                }
                explodePath(e, pts, b, p.closed(), p.elevation, p.extrusion, out);
            } else {
                std::size_t n = vs.size();
                std::size_t ns = p.closed() ? n : (n ? n - 1 : 0);
                for (std::size_t i = 0; i < ns; ++i) {
                    auto l = std::make_unique<Line>(vs[i]->location, vs[(i + 1) % n]->location);
                    copyCommon(e, *l);
                    out.push_back(std::move(l));
                }
            }
            break;
        }
        case EntityType::Insert: {
            auto& ins = static_cast<const Insert&>(e);
            const BlockDef* b = d.blocks().find(ins.blockName);
            if (!b) break;
            // uniform part of the scale; non-uniform scaling of curves is
            // approximated by the x scale
            double r = degToRad(ins.rotation);
            // The steps act in the order written: the base point goes to the origin, where scaling
            // and rotation leave it, and then to the insertion point. Rotating first would swing
            // the base point away from that place.
            Affine2 m = Affine2::translation(b->base, Point3{0, 0, 0})
                            .then(Affine2::scalingAbout({}, ins.xScale))
                            .then(Affine2::rotationAbout({}, r))
                            .then(Affine2::translation({}, ocsToWcs(ins.insertion, ins.extrusion)));
            // Replaces the height summed up by the chain, which does not scale z: insertion z 5,
            // base z 1 and z scale 2 give 3.
            m.dz = ins.insertion.z - b->base.z * ins.zScale;
            for (const auto& be : b->entities) {
                if (be->type() == EntityType::Attrib) {
                    auto& ad = static_cast<const Attrib&>(*be);
                    if (!(ad.attFlags & 2)) continue;  // only constant attribute definitions show
                }
                // The block's own entity serves other references too, so a copy is transformed.
                std::unique_ptr<Entity> c = be->clone();
                if (ins.yScale != ins.xScale && c->type() == EntityType::LwPolyline) {
                    auto& pl = static_cast<LwPolyline&>(*c);
                    for (Point2& q : pl.points) q.y *= ins.yScale / ins.xScale;
                }
                transform(*c, m);
                // Inside a block, layer 0 and the ByBlock settings stand for those of the insert.
                // Once an entity stands alone that link is gone, so the insert's values are
                // written in.
                if (c->layer == Name("0")) c->layer = ins.layer;
                if (c->color == kColorByBlock) c->color = ins.color;
                if (c->linetype.sameNoCase("ByBlock")) c->linetype = ins.linetype;
                if (c->lineweight == kLineweightByBlock) c->lineweight = ins.lineweight;
                out.push_back(std::move(c));
            }
            break;
        }
        case EntityType::Region: {
            auto& rg = static_cast<const Region&>(e);
            // Several faces come apart into regions with their holes still in them, while a region
            // with a single face goes on to lines and arcs below.
            if (rg.faces.size() > 1) {
                // a region of several separate areas breaks into one
                // region per area first
                for (const RegionFace& f : rg.faces) {
                    auto part = std::make_unique<Region>();
                    copyCommon(e, *part);
                    part->elevation = rg.elevation;
                    part->faces.push_back(f);
                    out.push_back(std::move(part));
                }
                break;
            }
            auto ring = [&](const Ring& rr) {
                std::vector<Point2> pts;
                std::vector<double> b;
                ringToPath(rr, pts, b);
                explodePath(e, pts, b, true, rg.elevation, {0, 0, 1}, out);
            };
            // Outer rings and holes are both broken up, and nothing in the result tells their
            // edges apart.
            for (const RegionFace& f : rg.faces) {
                ring(f.outer);
                for (const Ring& h : f.holes) ring(h);
            }
            break;
        }
        default:
            break;
    }
    return out;
}

}  // namespace dravik::cad
