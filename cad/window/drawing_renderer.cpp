#include "cad/window/drawing_renderer.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "cad/geom/bulge.h"
#include "cad/db/entities.h"
#include "cad/geom/extents.h"
#include "cad/geom/ocs.h"
#include "cad/geom/text_extents.h"
#include "cad/window/aci_palette.h"
#include "platform/services.h"

namespace dravik::cad {

namespace {

constexpr double kTwoPi = 2 * kPi;
// Texts are laid out in this font size and then mapped onto their box.
constexpr double kFontPixels = 100;
// The part of the font's em above the baseline that a text's height covers
// (the ideograph body of Noto Sans CJK).
constexpr double kBodyAbove = 0.88;
// Chord error of flattened arcs, in screen pixels.
constexpr double kArcTolerancePixels = 0.3;
// A linetype whose pattern repeats within fewer pixels than this is drawn
// solid, as the CAD does when dashes would merge.
constexpr double kFinestPatternPixels = 3;
constexpr int kMaxBlockDepth = 16;
constexpr double kGripHalf = 3.5;

bool IsZAxis(Point3 n) { return std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12 && n.z > 0; }

QPointF Map(const QTransform& t, Point2 p) { return t.map(QPointF(p.x, p.y)); }
QPointF Map(const QTransform& t, Point3 p) { return t.map(QPointF(p.x, p.y)); }

double Length(QPointF v) { return std::hypot(v.x(), v.y()); }

// Screen pixels per unit of a local coordinate system (the uniform part).
double ScaleOf(const QTransform& t) { return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21())); }

double ReadReal(const std::string& s) {
  try {
    return std::stod(s);
  } catch (...) {
    return 0;
  }
}

// The tags of an entity the database keeps verbatim, read by group code.
struct RawReader {
  const RawTags& tags;
  double Real(int code, double dflt = 0) const {
    for (const auto& t : tags)
      if (t.code == code) return ReadReal(t.value);
    return dflt;
  }
  std::string Text(int code) const {
    for (const auto& t : tags)
      if (t.code == code) return t.value;
    return {};
  }
  bool Has(int code) const {
    return std::any_of(tags.begin(), tags.end(), [code](const RawTag& t) { return t.code == code; });
  }
  // Every point of an x code (10, 11, ...) in order, with the y and z
  // codes that follow it.
  std::vector<Point3> Points(int xCode) const {
    std::vector<Point3> out;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i].code != xCode) continue;
      Point3 p{ReadReal(tags[i].value), 0, 0};
      for (std::size_t k = i + 1; k < tags.size() && k <= i + 2; ++k) {
        if (tags[k].code == xCode + 10) p.y = ReadReal(tags[k].value);
        else if (tags[k].code == xCode + 20) p.z = ReadReal(tags[k].value);
      }
      out.push_back(p);
    }
    return out;
  }
  std::vector<double> Reals(int code) const {
    std::vector<double> out;
    for (const auto& t : tags)
      if (t.code == code) out.push_back(ReadReal(t.value));
    return out;
  }
};

// The control codes of single-line text: %%d degree, %%p plus-minus,
// %%c diameter, %%u / %%o / %%k switches (not drawn), %%% percent, %%nnn a
// character by number.
std::string PlainText(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      char c = s[i + 2];
      switch (c) {
        case 'd': case 'D': out += "°"; i += 2; continue;
        case 'p': case 'P': out += "±"; i += 2; continue;
        case 'c': case 'C': out += "Ø"; i += 2; continue;
        case 'u': case 'U': case 'o': case 'O': case 'k': case 'K': i += 2; continue;
        case '%': out += '%'; i += 2; continue;
        default:
          if (c >= '0' && c <= '9') {
            std::size_t j = i + 2;
            int code = 0;
            while (j < s.size() && j < i + 5 && s[j] >= '0' && s[j] <= '9') code = code * 10 + (s[j++] - '0');
            if (code > 0 && code < 128) out += static_cast<char>(code);
            i = j - 1;
            continue;
          }
      }
    }
    out += s[i];
  }
  return out;
}

// The lines of an MTEXT without its formatting codes.
std::vector<std::string> MTextLines(const std::string& s) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '{' || c == '}') continue;
    if (c == '\n') {
      lines.emplace_back();
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      lines.back() += c;
      continue;
    }
    char k = s[++i];
    switch (k) {
      case 'P': case 'n': lines.emplace_back(); break;
      case '~': lines.back() += ' '; break;
      case '\\': case '{': case '}': lines.back() += k; break;
      case 'S': {  // stacked fraction: shown inline as a/b
        std::size_t end = s.find(';', i);
        std::string part = s.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        for (char& ch : part)
          if (ch == '^' || ch == '#') ch = '/';
        lines.back() += part;
        i = end == std::string::npos ? s.size() : end;
        break;
      }
      case 'f': case 'F': case 'H': case 'W': case 'Q': case 'T': case 'A': case 'C': case 'c': case 'p': {
        std::size_t end = s.find(';', i);
        i = end == std::string::npos ? s.size() : end;
        break;
      }
      default: break;  // \L \l \O \o \K \k and the like switch styles only
    }
  }
  for (auto& l : lines) l = PlainText(l);
  return lines;
}

QFont TextFont() {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(static_cast<int>(kFontPixels));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// A B-spline curve by de Boor's algorithm (rational when weighted).
std::vector<Point3> SplinePoints(int degree, const std::vector<double>& knots, const std::vector<Point3>& ctrl,
                                 const std::vector<double>& weights, int samplesPerSpan) {
  std::vector<Point3> out;
  const int n = static_cast<int>(ctrl.size());
  const int p = degree;
  if (p < 1 || n <= p || static_cast<int>(knots.size()) != n + p + 1) return ctrl;
  const bool rational = static_cast<int>(weights.size()) == n;
  auto eval = [&](double u) {
    int k = p;
    while (k < n - 1 && u >= knots[k + 1]) ++k;
    std::vector<Point3> dpts(p + 1);
    std::vector<double> w(p + 1);
    for (int j = 0; j <= p; ++j) {
      w[j] = rational ? weights[j + k - p] : 1;
      dpts[j] = ctrl[j + k - p] * w[j];
    }
    for (int r = 1; r <= p; ++r)
      for (int j = p; j >= r; --j) {
        double den = knots[j + 1 + k - r] - knots[j + k - p];
        double a = den == 0 ? 0 : (u - knots[j + k - p]) / den;
        dpts[j] = dpts[j - 1] * (1 - a) + dpts[j] * a;
        w[j] = w[j - 1] * (1 - a) + w[j] * a;
      }
    return w[p] == 0 ? dpts[p] : dpts[p] * (1 / w[p]);
  };
  const double u0 = knots[p], u1 = knots[n];
  const int steps = std::max(2, (n - p) * samplesPerSpan);
  for (int i = 0; i <= steps; ++i) out.push_back(eval(u0 + (u1 - u0) * i / steps));
  return out;
}

// How an entity is drawn: its colour, dash pattern (screen pixels, empty
// for solid) and pen width in pixels.
struct Look {
  QColor color;
  std::vector<double> dashes;
  double width = 0;
  bool highlight = false;
};

// What an entity inside a block reference inherits.
struct Ctx {
  QTransform toScreen;       // local coordinates -> screen pixels
  bool inBlock = false;
  Name blockLayer{"0"};      // the layer entities on "0" take
  bool blockLayerOff = false;
  QColor byBlockColor{255, 255, 255};
  Name byBlockLinetype{"Continuous"};
  bool highlight = false;
  bool gripped = false;
  int depth = 0;
};

class Pass {
 public:
  Pass(QPainter& p, const Drawing& d, const ViewTransform& v, const RenderOptions& o, ImageCache& images)
      : p_(p), d_(d), view_(v), opt_(o), images_(images), font_(TextFont()), metrics_(font_) {
    foreground_ = o.background.lightness() < 128 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    ltscale_ = d.header().getReal("$LTSCALE", 1);
    if (!(ltscale_ > 0)) ltscale_ = 1;
    const auto* fill = d.header().find("$FILLMODE");
    fill_ = !fill || d.header().getInt("$FILLMODE", 1) != 0;
    pdmode_ = d.header().getInt("$PDMODE", 0);
    pdsize_ = d.header().getReal("$PDSIZE", 0);
  }

  void Run() {
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, false);
    const Box visible = view_.VisibleBox();
    std::vector<Entity*> found = d_.query(visible);
    if (opt_.drawOrder) {
      // The caller's order, kept to the entities that meet the view.
      std::unordered_set<const Entity*> meets(found.begin(), found.end());
      found.clear();
      for (Entity* e : *opt_.drawOrder)
        if (meets.count(e)) found.push_back(e);
    }
    Ctx top;
    top.toScreen = view_.WorldToScreen();
    std::vector<const Entity*> withGrips;
    for (Entity* e : found) {
      if (e->erased() || e->paperSpace) continue;
      Ctx ctx = top;
      ctx.highlight = opt_.highlighted.count(e->handle) || opt_.gripped.count(e->handle);
      ctx.gripped = opt_.gripped.count(e->handle) > 0;
      Draw(*e, ctx);
      if (ctx.gripped) withGrips.push_back(e);
    }
    for (const Entity* e : withGrips) DrawGrips(*e, top.toScreen);
    p_.restore();
  }

 private:
  // --- properties -----------------------------------------------------------

  const Layer* EffectiveLayer(const Entity& e, const Ctx& ctx) const {
    return d_.layers().find(ctx.inBlock && e.layer == Name("0") ? ctx.blockLayer : e.layer);
  }

  // Off or frozen layers hide their entities; entities on layer "0" inside a
  // block follow the reference's layer.
  bool Shown(const Entity& e, const Ctx& ctx) const {
    if (e.invisible) return false;
    // A block reference on a layer that is off still shows what lies on
    // other layers in its block (DrawBlockEntities hides its layer-0 part).
    const bool reference = e.type() == EntityType::Insert;
    if (ctx.inBlock && e.layer == Name("0")) {
      if (ctx.blockLayerOff && !reference) return false;
      const Layer* l = d_.layers().find(ctx.blockLayer);
      return !l || !l->frozen();
    }
    const Layer* l = d_.layers().find(e.layer);
    return !l || ((reference || !l->off) && !l->frozen());
  }

  QColor Foreground(QColor c) const {
    // Colour 7 and true white or black follow the background.
    if (c == QColor(255, 255, 255) || c == QColor(0, 0, 0)) return foreground_;
    return c;
  }

  QColor ColorOf(const Entity& e, const Ctx& ctx) const {
    if (e.color == kColorByBlock) return ctx.inBlock ? ctx.byBlockColor : foreground_;
    if (e.color == kColorByLayer || e.color < 0) {
      const Layer* l = EffectiveLayer(e, ctx);
      if (!l) return foreground_;
      if (l->trueColor >= 0) return TrueColor(l->trueColor);
      return Foreground(AciColor(std::abs(l->color)));
    }
    if (e.trueColor >= 0) return TrueColor(e.trueColor);
    return Foreground(AciColor(e.color));
  }

  Name LinetypeNameOf(const Entity& e, const Ctx& ctx) const {
    if (e.linetype.sameNoCase("ByBlock")) return ctx.inBlock ? ctx.byBlockLinetype : Name("Continuous");
    if (e.linetype.sameNoCase("ByLayer") || e.linetype.empty()) {
      const Layer* l = EffectiveLayer(e, ctx);
      return l ? l->linetype : Name("Continuous");
    }
    return e.linetype;
  }

  Look LookOf(const Entity& e, const Ctx& ctx, double pixelsPerUnit) const {
    Look look;
    look.color = ColorOf(e, ctx);
    look.highlight = ctx.highlight;
    const Linetype* lt = d_.linetypes().find(LinetypeNameOf(e, ctx));
    if (!lt || lt->dashes.empty()) return look;
    const double k = ltscale_ * (e.linetypeScale > 0 ? e.linetypeScale : 1) * pixelsPerUnit;
    double total = 0;
    for (double dash : lt->dashes) total += std::abs(dash) * k;
    if (total < kFinestPatternPixels) return look;
    for (double dash : lt->dashes) look.dashes.push_back(dash * k);
    return look;
  }

  // --- strokes ------------------------------------------------------------------

  QPen PenOf(const Look& look) const {
    QPen pen(look.color);
    if (look.width > 1.5) {
      pen.setWidthF(look.width);
      pen.setCapStyle(Qt::FlatCap);
      pen.setJoinStyle(Qt::MiterJoin);
    } else {
      pen.setWidth(0);  // cosmetic: one pixel whatever the zoom
    }
    if (look.highlight) pen.setStyle(Qt::DashLine);
    return pen;
  }

  // Cuts a polyline into the dashes of a pattern (pixels: positive dash,
  // negative gap, zero a dot), the pattern running on across vertices.
  static void Dash(const std::vector<QPointF>& pts, const std::vector<double>& pattern, std::vector<QLineF>& lines,
                   std::vector<QPointF>& dots) {
    std::size_t idx = 0;
    double remain = std::abs(pattern[0]);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const QPointF a = pts[i], b = pts[i + 1];
      const double len = Length(b - a);
      if (len == 0) continue;
      const QPointF dir = (b - a) / len;
      double pos = 0;
      int guard = 0;
      while (pos < len && guard++ < 100000) {
        const double el = pattern[idx];
        if (el == 0) {
          dots.push_back(a + dir * pos);
          idx = (idx + 1) % pattern.size();
          remain = std::abs(pattern[idx]);
          continue;
        }
        const double step = std::min(remain, len - pos);
        if (el > 0) lines.emplace_back(a + dir * pos, a + dir * (pos + step));
        pos += step;
        remain -= step;
        if (remain <= 1e-9) {
          idx = (idx + 1) % pattern.size();
          remain = std::abs(pattern[idx]);
        }
      }
    }
  }

  void Stroke(const std::vector<QPointF>& pts, const Look& look) {
    if (pts.size() < 2) {
      if (pts.size() == 1) Dot(pts[0], look.color);
      return;
    }
    if (!Meets(pts)) return;
    p_.setPen(PenOf(look));
    p_.setBrush(Qt::NoBrush);
    double pathLength = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) pathLength += Length(pts[i + 1] - pts[i]);
    double patternLength = 0;
    for (double dash : look.dashes) patternLength += std::abs(dash);
    if (look.dashes.empty() || look.highlight || pathLength / patternLength > 20000) {
      p_.drawPolyline(pts.data(), static_cast<int>(pts.size()));
      return;
    }
    std::vector<QLineF> lines;
    std::vector<QPointF> dots;
    Dash(pts, look.dashes, lines, dots);
    if (!lines.empty()) p_.drawLines(lines.data(), static_cast<int>(lines.size()));
    for (const QPointF& d : dots) p_.drawPoint(d);
  }

  void Dot(QPointF at, QColor color) {
    p_.setPen(QPen(color, 0));
    p_.drawPoint(at);
  }

  // Whether a piece in screen pixels can be seen at all (a cheap cull for
  // the pieces of blocks and long polylines).
  bool Meets(const std::vector<QPointF>& pts) const {
    double x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (const QPointF& q : pts) {
      x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
      y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
    }
    const double margin = 50;
    return !(x1 < -margin || y1 < -margin || x0 > view_.size.width() + margin || y0 > view_.size.height() + margin);
  }

  void Fill(const QPainterPath& path, const Look& look, QColor color) {
    p_.setPen(Qt::NoPen);
    p_.setBrush(look.highlight ? QBrush(color, Qt::Dense4Pattern) : QBrush(color));
    p_.drawPath(path);
  }

  // --- flattening ---------------------------------------------------------------

  // A bulged vertex list (OCS) as screen points.
  std::vector<QPointF> BulgePath(const std::vector<Point2>& pts, const std::vector<double>& bulges, bool closed,
                                 double z, Point3 extrusion, const QTransform& t) const {
    std::vector<QPointF> out;
    if (pts.empty()) return out;
    const double tol = kArcTolerancePixels / std::max(ScaleOf(t), 1e-300);
    std::vector<Point2> flat{pts[0]};
    const std::size_t n = pts.size(), segs = closed ? n : n - 1;
    for (std::size_t i = 0; i < segs; ++i)
      appendArcPoints(pts[i], pts[(i + 1) % n], i < bulges.size() ? bulges[i] : 0, tol, flat);
    const bool flatPlane = IsZAxis(extrusion);
    out.reserve(flat.size());
    for (const Point2& q : flat)
      out.push_back(flatPlane ? Map(t, q) : Map(t, ocsToWcs({q.x, q.y, z}, extrusion)));
    return out;
  }

  std::vector<QPointF> ArcPath(Point3 c, double r, double a0, double sweep, Point3 extrusion,
                               const QTransform& t) const {
    const double rpx = r * ScaleOf(t);
    int n = 12;
    if (rpx > kArcTolerancePixels) {
      const double step = 2 * std::acos(std::max(-1.0, 1 - kArcTolerancePixels / rpx));
      n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 4, 2048);
    }
    std::vector<QPointF> out;
    out.reserve(n + 1);
    const bool flatPlane = IsZAxis(extrusion);
    for (int i = 0; i <= n; ++i) {
      const double a = a0 + sweep * i / n;
      Point3 q{c.x + r * std::cos(a), c.y + r * std::sin(a), c.z};
      out.push_back(flatPlane ? Map(t, q) : Map(t, ocsToWcs(q, extrusion)));
    }
    return out;
  }

  // --- entities -------------------------------------------------------------------

  void Draw(const Entity& e, const Ctx& ctx) {
    if (!Shown(e, ctx)) return;
    const QTransform& t = ctx.toScreen;
    const double ppu = ScaleOf(t);
    switch (e.type()) {
      case EntityType::Line: {
        const auto& l = static_cast<const Line&>(e);
        Stroke({Map(t, l.start), Map(t, l.end)}, LookOf(e, ctx, ppu));
        break;
      }
      case EntityType::Circle: {
        const auto& c = static_cast<const Circle&>(e);
        Stroke(ArcPath(c.center, c.radius, 0, kTwoPi, c.extrusion, t), LookOf(e, ctx, ppu));
        break;
      }
      case EntityType::Arc: {
        const auto& a = static_cast<const Arc&>(e);
        double sweep = std::fmod(a.endAngle - a.startAngle, 360.0);
        if (sweep <= 0) sweep += 360;
        Stroke(ArcPath(a.center, a.radius, degToRad(a.startAngle), degToRad(sweep), a.extrusion, t),
               LookOf(e, ctx, ppu));
        break;
      }
      case EntityType::LwPolyline: DrawLwPolyline(static_cast<const LwPolyline&>(e), ctx); break;
      case EntityType::Polyline: DrawPolyline(static_cast<const Polyline&>(e), ctx); break;
      case EntityType::Text: DrawText(static_cast<const Text&>(e), ctx); break;
      case EntityType::Attrib: {
        const auto& a = static_cast<const Attrib&>(e);
        // Attribute definitions show in block references only when constant.
        if (!(a.attFlags & 1) && (!a.isDefinition() || (a.attFlags & 2))) DrawText(a, ctx);
        break;
      }
      case EntityType::Point: DrawPoint(static_cast<const PointEntity&>(e), ctx); break;
      case EntityType::Insert: DrawInsert(static_cast<const Insert&>(e), ctx); break;
      case EntityType::Solid: {
        const auto& s = static_cast<const Solid&>(e);
        std::vector<QPointF> pts;
        for (int i : {0, 1, 3, 2}) pts.push_back(Map(t, ocsToWcs(s.corners[i], s.extrusion)));
        DrawFilledOutline(pts, e, ctx);
        break;
      }
      case EntityType::Hatch: DrawHatch(static_cast<const Hatch&>(e), ctx); break;
      case EntityType::Image: DrawImage(static_cast<const Image&>(e), ctx); break;
      case EntityType::Wipeout: {
        const auto& w = static_cast<const Image&>(e);
        QPainterPath path;
        path.addPolygon(ScreenPolygon(w.boundary(), t));
        path.closeSubpath();
        p_.setPen(Qt::NoPen);
        p_.setBrush(opt_.background);
        p_.drawPath(path);
        if (ctx.highlight || opt_.wipeoutFrames) {
          const QPolygonF outline = path.toFillPolygon();
          Stroke(std::vector<QPointF>(outline.begin(), outline.end()), LookOf(e, ctx, ppu));
        }
        break;
      }
      case EntityType::Region: {
        const auto& r = static_cast<const Region&>(e);
        Look look = LookOf(e, ctx, ppu);
        auto ring = [&](const Ring& rr) {
          std::vector<Point2> pts;
          std::vector<double> b;
          for (const BulgeVertex& v : rr) {
            pts.push_back(v.p);
            b.push_back(v.bulge);
          }
          Stroke(BulgePath(pts, b, true, r.elevation, {0, 0, 1}, t), look);
        };
        for (const RegionFace& f : r.faces) {
          ring(f.outer);
          for (const Ring& h : f.holes) ring(h);
        }
        break;
      }
      case EntityType::Other: DrawRaw(static_cast<const RawEntity&>(e), ctx); break;
    }
  }

  void DrawLwPolyline(const LwPolyline& pl, const Ctx& ctx) {
    const QTransform& t = ctx.toScreen;
    const double ppu = ScaleOf(t);
    Look look = LookOf(pl, ctx, ppu);
    if (!pl.hasWidths()) {
      look.width = pl.constantWidth * ppu;
      Stroke(BulgePath(pl.points, pl.bulges, pl.closed, pl.elevation, pl.extrusion, t), look);
      return;
    }
    // Segments of their own widths: each drawn with the mean of its two.
    const std::size_t n = pl.size(), segs = pl.closed ? n : (n ? n - 1 : 0);
    for (std::size_t i = 0; i < segs; ++i) {
      Look seg = look;
      seg.width = (pl.startWidth(i) + pl.endWidth(i)) / 2 * ppu;
      Stroke(BulgePath({pl.points[i], pl.points[(i + 1) % n]}, {pl.bulge(i)}, false, pl.elevation, pl.extrusion, t),
             seg);
    }
  }

  void DrawPolyline(const Polyline& pl, const Ctx& ctx) {
    const QTransform& t = ctx.toScreen;
    const double ppu = ScaleOf(t);
    Look look = LookOf(pl, ctx, ppu);
    if (pl.flags & Polyline::kIsPolyface) {
      std::vector<Point3> positions;
      for (const PolyVertex& v : pl.vertices)
        if (v.flags & 64) positions.push_back(v.location);
      for (const PolyVertex& v : pl.vertices) {
        if ((v.flags & 128) == 0 || (v.flags & 64)) continue;
        std::vector<int> idx;
        for (int k : v.faceIndex)
          if (k != 0) idx.push_back(k);
        for (std::size_t i = 0; i < idx.size(); ++i) {
          if (idx[i] < 0) continue;  // an invisible edge
          int a = std::abs(idx[i]) - 1, b = std::abs(idx[(i + 1) % idx.size()]) - 1;
          if (a < static_cast<int>(positions.size()) && b < static_cast<int>(positions.size()))
            Stroke({Map(t, positions[a]), Map(t, positions[b])}, look);
        }
      }
      return;
    }
    if (pl.flags & Polyline::kIsMesh) {
      const int m = pl.meshM, n = pl.meshN;
      if (m <= 0 || n <= 0 || static_cast<int>(pl.vertices.size()) < m * n) return;
      auto at = [&](int i, int j) { return Map(t, pl.vertices[i * n + j].location); };
      for (int i = 0; i < m; ++i) {
        std::vector<QPointF> row;
        for (int j = 0; j < n; ++j) row.push_back(at(i, j));
        Stroke(row, look);
      }
      for (int j = 0; j < n; ++j) {
        std::vector<QPointF> col;
        for (int i = 0; i < m; ++i) col.push_back(at(i, j));
        Stroke(col, look);
      }
      return;
    }
    std::vector<Point2> pts;
    std::vector<double> bulges;
    std::vector<QPointF> pts3d;
    for (const PolyVertex& v : pl.vertices) {
      if (v.flags & 16) continue;  // spline frame control points are not drawn
      pts.push_back(v.location.xy());
      bulges.push_back(v.bulge);
      pts3d.push_back(Map(t, v.location));
    }
    if (pl.is3d()) {
      if (pl.closed() && !pts3d.empty()) pts3d.push_back(pts3d.front());
      Stroke(pts3d, look);
      return;
    }
    look.width = pl.defaultStartWidth * ppu;
    Stroke(BulgePath(pts, bulges, pl.closed(), pl.elevation, pl.extrusion, t), look);
  }

  // A text of the database: its box (as geometry computes it) in screen
  // pixels, the string laid out in the CJK font and fitted to the box.
  void DrawText(const Text& text, const Ctx& ctx) {
    if (text.text.empty()) return;
    const std::string shown = PlainText(text.text);
    auto box = textBox(text);
    const QTransform& t = ctx.toScreen;
    QColor color = ColorOf(text, ctx);
    DrawRun(QString::fromStdString(shown), Map(t, box[0]), Map(t, box[1]), Map(t, box[3]), color, ctx.highlight);
  }

  // One line of text from its baseline start c0 and end c1 and its top
  // start c3 (screen pixels).
  void DrawRun(const QString& s, QPointF c0, QPointF c1, QPointF c3, QColor color, bool highlight) {
    const double hpx = Length(c3 - c0);
    if (hpx < 1 || s.isEmpty()) return;
    if (!Meets({c0, c1, c3, c1 + (c3 - c0)})) return;
    if (hpx < 3) {  // too small to read: a stroke where the text stands
      p_.setPen(QPen(color, 0));
      p_.drawLine(c0 + (c3 - c0) / 2, c1 + (c3 - c0) / 2);
      return;
    }
    const double w = metrics_.horizontalAdvance(s);
    if (w <= 0) return;
    const QPointF ax = (c1 - c0) / w, ay = (c0 - c3) / (kBodyAbove * kFontPixels);
    p_.save();
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setTransform(QTransform(ax.x(), ax.y(), ay.x(), ay.y(), c0.x(), c0.y()));
    p_.setFont(font_);
    p_.setPen(color);
    p_.drawText(QPointF(0, 0), s);
    p_.restore();
    if (highlight) {
      QPen pen(color, 0, Qt::DashLine);
      p_.setPen(pen);
      p_.setBrush(Qt::NoBrush);
      const QPointF c2 = c1 + (c3 - c0);
      p_.drawPolygon(QPolygonF({c0, c1, c2, c3}));
    }
  }

  void DrawMText(const RawEntity& r, const Ctx& ctx) {
    RawReader raw{r.tags};
    std::string content;
    for (const auto& tg : r.tags)
      if (tg.code == 3) content += tg.value;
    for (const auto& tg : r.tags)
      if (tg.code == 1) content += tg.value;
    const std::vector<std::string> lines = MTextLines(content);
    const double h = raw.Real(40, 2.5);
    if (!(h > 0)) return;
    const Point3 ins{raw.Real(10), raw.Real(20), raw.Real(30)};
    Point2 dir{std::cos(degToRad(raw.Real(50))), std::sin(degToRad(raw.Real(50)))};
    if (raw.Has(11)) {
      Point2 x{raw.Real(11), raw.Real(21)};
      double len = std::hypot(x.x, x.y);
      if (len > 0) dir = {x.x / len, x.y / len};
    }
    const Point2 up{-dir.y, dir.x};
    const int attach = std::clamp(static_cast<int>(raw.Real(71, 1)), 1, 9);
    const int col = (attach - 1) % 3, row = (attach - 1) / 3;
    const double spacing = h * 5.0 / 3.0 * raw.Real(44, 1);
    const double total = h + (lines.size() - 1) * spacing;
    const double shiftUp = row == 0 ? 0 : row == 1 ? total / 2 : total;
    QColor color = ColorOf(r, ctx);
    const QTransform& t = ctx.toScreen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      const double w = textAdvanceUnits(lines[i]) * h;
      const double x0 = col == 0 ? 0 : col == 1 ? -w / 2 : -w;
      const double yBase = shiftUp - h - i * spacing;
      auto at = [&](double x, double y) {
        return Map(t, Point2{ins.x + dir.x * x + up.x * y, ins.y + dir.y * x + up.y * y});
      };
      DrawRun(QString::fromStdString(lines[i]), at(x0, yBase), at(x0 + w, yBase), at(x0, yBase + h), color,
              ctx.highlight);
    }
  }

  void DrawPoint(const PointEntity& pt, const Ctx& ctx) {
    const QTransform& t = ctx.toScreen;
    const QPointF c = Map(t, pt.location);
    if (!Meets({c})) return;
    const QColor color = ColorOf(pt, ctx);
    const int shape = pdmode_ & 7;
    double sizePx = pdsize_ > 0 ? pdsize_ * ScaleOf(t)
                    : pdsize_ < 0 ? -pdsize_ / 100.0 * view_.size.height()
                                  : 0.05 * view_.size.height();
    const double r = std::max(1.0, sizePx / 2);
    QPen pen(color, 0);
    if (ctx.highlight) pen.setStyle(Qt::DashLine);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    switch (shape) {
      case 0: p_.drawRect(QRectF(c.x() - 0.5, c.y() - 0.5, 1, 1)); break;
      case 1: break;
      case 2: p_.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
              p_.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r)); break;
      case 3: p_.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
              p_.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r)); break;
      default: p_.drawLine(c, QPointF(c.x(), c.y() - r)); break;
    }
    if (pdmode_ & 32) p_.drawEllipse(c, r, r);
    if (pdmode_ & 64) p_.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
  }

  // The map from a block's coordinates to its reference's parent: base
  // point to origin, scale, rotate, to the insertion point (OCS), to world.
  static QTransform BlockMap(const Insert& ins, const BlockDef& b, int col, int row) {
    const double rot = degToRad(ins.rotation), c = std::cos(rot), s = std::sin(rot);
    const double ox = col * ins.columnSpacing, oy = row * ins.rowSpacing;
    auto place = [&](double x, double y) {
      double lx = (x - b.base.x) * ins.xScale, ly = (y - b.base.y) * ins.yScale;
      Point3 o{ins.insertion.x + ox * c - oy * s + lx * c - ly * s, ins.insertion.y + ox * s + oy * c + lx * s + ly * c,
               ins.insertion.z};
      return ocsToWcs(o, ins.extrusion);
    };
    const Point3 o = place(0, 0), x = place(1, 0), y = place(0, 1);
    return QTransform(x.x - o.x, x.y - o.y, y.x - o.x, y.y - o.y, o.x, o.y);
  }

  // What the entities of a block reference (its block's entities and its
  // attributes) inherit from it.
  Ctx InnerOf(const Entity& ref, const Ctx& ctx, const QTransform& blockToParent) const {
    Ctx inner = ctx;
    inner.toScreen = blockToParent * ctx.toScreen;
    inner.inBlock = true;
    const Layer* refLayer = EffectiveLayer(ref, ctx);
    inner.blockLayer = refLayer ? refLayer->name : ref.layer;
    inner.blockLayerOff = (refLayer && refLayer->off) || (ctx.inBlock && ref.layer == Name("0") && ctx.blockLayerOff);
    inner.byBlockColor = ColorOf(ref, ctx);
    inner.byBlockLinetype = LinetypeNameOf(ref, ctx);
    inner.depth = ctx.depth + 1;
    return inner;
  }

  void DrawBlockEntities(const BlockDef& b, const QTransform& blockToParent, const Entity& ref, const Ctx& ctx) {
    const Ctx inner = InnerOf(ref, ctx, blockToParent);
    for (const auto& be : b.entities)
      if (!be->erased()) Draw(*be, inner);
  }

  void DrawInsert(const Insert& ins, const Ctx& ctx) {
    const Layer* l = EffectiveLayer(ins, ctx);
    if (l && l->frozen()) return;
    const BlockDef* b = d_.blocks().find(ins.blockName);
    if (b && ctx.depth < kMaxBlockDepth && !InCycle(*b)) {
      for (int col = 0; col < std::max<int>(1, ins.columnCount); ++col)
        for (int row = 0; row < std::max<int>(1, ins.rowCount); ++row)
          DrawBlockEntities(*b, BlockMap(ins, *b, col, row), ins, ctx);
    }
    // Attributes stand in world coordinates of their own.
    const Ctx attribs = InnerOf(ins, ctx, QTransform());
    for (const auto& a : ins.attribs)
      if (!a->erased()) Draw(*a, attribs);
  }

  // A block that references itself, directly or through other blocks, has
  // no finite picture: its references draw nothing (the audit reports it).
  // Worked out once per block and pass.
  bool InCycle(const BlockDef& start) {
    if (auto it = cyclic_.find(&start); it != cyclic_.end()) return it->second;
    std::unordered_set<const BlockDef*> seen;
    std::vector<const BlockDef*> todo{&start};
    bool cycle = false;
    while (!todo.empty() && !cycle) {
      const BlockDef* b = todo.back();
      todo.pop_back();
      for (const auto& e : b->entities) {
        if (e->erased() || e->type() != EntityType::Insert) continue;
        const BlockDef* t = d_.blocks().find(static_cast<const Insert&>(*e).blockName);
        if (!t) continue;
        if (t == &start) {
          cycle = true;
          break;
        }
        if (seen.insert(t).second) todo.push_back(t);
      }
    }
    cyclic_.emplace(&start, cycle);
    return cycle;
  }

  QPolygonF ScreenPolygon(const std::vector<Point3>& pts, const QTransform& t) const {
    QPolygonF poly;
    for (const Point3& q : pts) poly << Map(t, q);
    return poly;
  }

  void DrawFilledOutline(const std::vector<QPointF>& pts, const Entity& e, const Ctx& ctx) {
    Look look = LookOf(e, ctx, ScaleOf(ctx.toScreen));
    if (!Meets(pts)) return;
    if (fill_) {
      QPainterPath path;
      path.addPolygon(QPolygonF(QList<QPointF>(pts.begin(), pts.end())));
      path.closeSubpath();
      Fill(path, look, look.color);
    }
    std::vector<QPointF> ring = pts;
    ring.push_back(pts.front());
    Stroke(ring, look);
  }

  // One boundary path of a hatch as screen points.
  std::vector<QPointF> HatchPathPoints(const HatchPath& path, const Hatch& h, const QTransform& t) const {
    if (path.isPolyline())
      return BulgePath(path.points, path.bulges, true, h.elevation, h.extrusion, t);
    std::vector<Point2> flat;
    const double tol = kArcTolerancePixels / std::max(ScaleOf(t), 1e-300);
    for (const HatchEdge& edge : path.edges) {
      switch (edge.kind) {
        case HatchEdge::LineEdge:
          if (flat.empty() || !(flat.back() == edge.start)) flat.push_back(edge.start);
          flat.push_back(edge.end);
          break;
        case HatchEdge::ArcEdge:
        case HatchEdge::EllipseEdge: {
          const double major = edge.kind == HatchEdge::ArcEdge ? edge.radius
                                                               : std::hypot(edge.majorAxis.x, edge.majorAxis.y);
          const double axisAngle =
              edge.kind == HatchEdge::ArcEdge ? 0 : std::atan2(edge.majorAxis.y, edge.majorAxis.x);
          const double minor = edge.kind == HatchEdge::ArcEdge ? edge.radius : major * edge.ratio;
          double a0 = degToRad(edge.startAngle), a1 = degToRad(edge.endAngle);
          if (!edge.ccw) {
            a0 = -a0;
            a1 = -a1;
          }
          double sweep = a1 - a0;
          if (edge.ccw) {
            while (sweep <= 0) sweep += kTwoPi;
          } else {
            while (sweep >= 0) sweep -= kTwoPi;
          }
          if (std::abs(sweep) > kTwoPi) sweep = sweep > 0 ? kTwoPi : -kTwoPi;
          const double step = major > tol ? 2 * std::acos(std::max(-1.0, 1 - tol / major)) : kPi / 8;
          const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 4, 2048);
          const double ca = std::cos(axisAngle), sa = std::sin(axisAngle);
          for (int i = 0; i <= n; ++i) {
            const double a = a0 + sweep * i / n;
            const double x = major * std::cos(a), y = minor * std::sin(a);
            flat.push_back({edge.center.x + x * ca - y * sa, edge.center.y + x * sa + y * ca});
          }
          break;
        }
        case HatchEdge::SplineEdge: {
          std::vector<Point3> ctrl;
          for (const Point2& q : edge.controlPoints) ctrl.push_back({q.x, q.y, 0});
          std::vector<Point3> pts = ctrl.empty() ? std::vector<Point3>{} :
              SplinePoints(edge.degree, edge.knots, ctrl, edge.weights, 16);
          if (pts.empty())
            for (const Point2& q : edge.fitPoints) pts.push_back({q.x, q.y, 0});
          for (const Point3& q : pts) flat.push_back(q.xy());
          break;
        }
      }
    }
    std::vector<QPointF> out;
    const bool flatPlane = IsZAxis(h.extrusion);
    for (const Point2& q : flat)
      out.push_back(flatPlane ? Map(t, q) : Map(t, ocsToWcs({q.x, q.y, h.elevation}, h.extrusion)));
    return out;
  }

  void DrawHatch(const Hatch& h, const Ctx& ctx) {
    const QTransform& t = ctx.toScreen;
    Look look = LookOf(h, ctx, ScaleOf(t));
    look.dashes.clear();
    QPainterPath area;
    area.setFillRule(Qt::OddEvenFill);
    for (const HatchPath& path : h.paths) {
      std::vector<QPointF> pts = HatchPathPoints(path, h, t);
      if (pts.size() < 3) continue;
      area.addPolygon(QPolygonF(QList<QPointF>(pts.begin(), pts.end())));
      area.closeSubpath();
    }
    if (area.isEmpty()) return;
    const QRectF bounds = area.boundingRect();
    if (bounds.right() < 0 || bounds.bottom() < 0 || bounds.left() > view_.size.width() ||
        bounds.top() > view_.size.height())
      return;
    if (h.solidFill || h.patternLines.empty()) {
      if (fill_ && h.solidFill) Fill(area, look, look.color);
      else {
        p_.setPen(PenOf(look));
        p_.setBrush(Qt::NoBrush);
        p_.drawPath(area);
      }
      return;
    }
    // Pattern lines: each family of parallel lines (already scaled and
    // turned in the file) cut to the boundary.
    p_.save();
    p_.setClipPath(area);
    p_.setPen(PenOf(look));
    const QTransform inv = t.inverted();
    const QRectF localBounds = inv.mapRect(bounds);
    const Point2 corners[4] = {{localBounds.left(), localBounds.top()},
                               {localBounds.right(), localBounds.top()},
                               {localBounds.left(), localBounds.bottom()},
                               {localBounds.right(), localBounds.bottom()}};
    const double ppu = ScaleOf(t);
    bool tooDense = false;
    std::vector<QLineF> lines;
    for (const HatchPatternLine& pl : h.patternLines) {
      const double ang = degToRad(pl.angle);
      const Point2 dir{std::cos(ang), std::sin(ang)}, normal{-dir.y, dir.x};
      const double step = pl.offset.x * normal.x + pl.offset.y * normal.y;
      if (std::abs(step) * ppu < 1.5) {
        tooDense = true;
        continue;
      }
      double s0 = 1e300, s1 = -1e300;
      for (const Point2& c : corners) {
        const double s = (c.x - pl.base.x) * normal.x + (c.y - pl.base.y) * normal.y;
        s0 = std::min(s0, s), s1 = std::max(s1, s);
      }
      const long k0 = static_cast<long>(std::floor(std::min(s0 / step, s1 / step))) - 1;
      const long k1 = static_cast<long>(std::ceil(std::max(s0 / step, s1 / step))) + 1;
      if (k1 - k0 > 5000) {
        tooDense = true;
        continue;
      }
      double patternLength = 0;
      for (double dash : pl.dashes) patternLength += std::abs(dash);
      const bool dashed = !pl.dashes.empty() && patternLength * ppu >= kFinestPatternPixels;
      for (long k = k0; k <= k1; ++k) {
        const Point2 o{pl.base.x + pl.offset.x * k, pl.base.y + pl.offset.y * k};
        double t0 = 1e300, t1 = -1e300;
        for (const Point2& c : corners) {
          const double along = (c.x - o.x) * dir.x + (c.y - o.y) * dir.y;
          t0 = std::min(t0, along), t1 = std::max(t1, along);
        }
        auto at = [&](double along) { return Map(t, Point2{o.x + dir.x * along, o.y + dir.y * along}); };
        if (!dashed) {
          lines.emplace_back(at(t0), at(t1));
          continue;
        }
        // The dashes start at the line's origin and repeat both ways.
        double start = std::floor(t0 / patternLength) * patternLength;
        std::vector<QPointF> dots;
        std::vector<QLineF> pieces;
        std::vector<double> px;
        for (double dash : pl.dashes) px.push_back(dash * ppu);
        Dash({at(start), at(t1)}, px, pieces, dots);
        lines.insert(lines.end(), pieces.begin(), pieces.end());
        for (const QPointF& dot : dots) lines.emplace_back(dot, dot + QPointF(0.5, 0));
      }
    }
    if (!lines.empty()) p_.drawLines(lines.data(), static_cast<int>(lines.size()));
    if (tooDense) {
      QColor c = look.color;
      c.setAlpha(90);
      p_.fillPath(area, c);
    }
    p_.restore();
  }

  void DrawImage(const Image& img, const Ctx& ctx) {
    const QTransform& t = ctx.toScreen;
    const QPolygonF frame = ScreenPolygon(img.boundary(), t);
    if (frame.isEmpty()) return;
    const QRectF bounds = frame.boundingRect();
    if (bounds.right() < 0 || bounds.bottom() < 0 || bounds.left() > view_.size.width() ||
        bounds.top() > view_.size.height())
      return;
    Look look = LookOf(img, ctx, ScaleOf(t));
    look.dashes.clear();
    std::string path;
    if (const ImageDef* def = d_.imageDef(img.imageDef)) path = DrawingRenderer::ResolveImagePath(def->fileName,
                                                                                                  opt_.drawingFolder);
    // Pixel (x right, y down from the top edge) to world, then to screen.
    const double rows = img.size.y;
    const QTransform pixelToWorld(img.uVector.x, img.uVector.y, -img.vVector.x, -img.vVector.y,
                                  img.insertion.x + img.vVector.x * rows, img.insertion.y + img.vVector.y * rows);
    const QTransform full = pixelToWorld * t;
    bool drawn = false;
    if ((img.displayFlags & 1) && !path.empty()) {
      int reduction = 1;
      const QImage& picture = images_.Get(path, ScaleOf(full), reduction);
      if (!picture.isNull()) {
        const QTransform fit = QTransform::fromScale(img.size.x / picture.width(), img.size.y / picture.height());
        QPainterPath clip;
        clip.addPolygon(frame);
        clip.closeSubpath();
        p_.save();
        p_.setClipPath(clip, Qt::IntersectClip);
        p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p_.setTransform(fit * full);
        p_.drawImage(QPointF(0, 0), picture);
        p_.restore();
        drawn = true;
      }
    }
    if (!drawn || ctx.highlight || opt_.imageFrame != 0) {
      // A picture that cannot be shown keeps its frame, as the CAD shows it.
      std::vector<QPointF> ring(frame.begin(), frame.end());
      ring.push_back(frame.front());
      Stroke(ring, look);
    }
  }

  void DrawRaw(const RawEntity& r, const Ctx& ctx) {
    const std::string_view type = r.dxfType();
    const QTransform& t = ctx.toScreen;
    RawReader raw{r.tags};
    if (type == "MTEXT") {
      DrawMText(r, ctx);
    } else if (type == "DIMENSION") {
      // The dimension's picture is its anonymous block, in world coordinates.
      const BlockDef* b = d_.blocks().find(raw.Text(2));
      if (b && ctx.depth < kMaxBlockDepth) DrawBlockEntities(*b, QTransform(), r, ctx);
    } else if (type == "ELLIPSE") {
      const Point3 c{raw.Real(10), raw.Real(20), raw.Real(30)};
      const Point2 major{raw.Real(11), raw.Real(21)};
      const double ratio = raw.Real(40, 1), p0 = raw.Real(41, 0), p1 = raw.Real(42, kTwoPi);
      double sweep = p1 - p0;
      while (sweep <= 0) sweep += kTwoPi;
      const double a = std::hypot(major.x, major.y);
      const int n = std::clamp(static_cast<int>(a * ScaleOf(t) / 2), 16, 1024);
      std::vector<QPointF> pts;
      for (int i = 0; i <= n; ++i) {
        const double u = p0 + sweep * i / n;
        const double x = std::cos(u), y = std::sin(u) * ratio;
        pts.push_back(Map(t, Point2{c.x + major.x * x - major.y * y, c.y + major.y * x + major.x * y}));
      }
      Stroke(pts, LookOf(r, ctx, ScaleOf(t)));
    } else if (type == "SPLINE") {
      std::vector<Point3> ctrl = raw.Points(10);
      std::vector<Point3> pts = ctrl.empty() ? raw.Points(11)
                                             : SplinePoints(static_cast<int>(raw.Real(71, 3)), raw.Reals(40), ctrl,
                                                            raw.Reals(41), 16);
      std::vector<QPointF> screen;
      for (const Point3& q : pts) screen.push_back(Map(t, q));
      if ((static_cast<int>(raw.Real(70)) & 1) && !screen.empty()) screen.push_back(screen.front());
      Stroke(screen, LookOf(r, ctx, ScaleOf(t)));
    } else if (type == "LEADER") {
      std::vector<QPointF> screen;
      for (const Point3& q : raw.Points(10)) screen.push_back(Map(t, q));
      Stroke(screen, LookOf(r, ctx, ScaleOf(t)));
    } else if (type == "3DFACE" || type == "TRACE") {
      std::vector<Point3> c;
      for (int code : {10, 11, 12, 13}) {
        auto pts = raw.Points(code);
        c.push_back(pts.empty() ? Point3{} : pts.front());
      }
      if (type == "TRACE") {
        DrawFilledOutline({Map(t, c[0]), Map(t, c[1]), Map(t, c[3]), Map(t, c[2])}, r, ctx);
      } else {
        std::vector<QPointF> ring{Map(t, c[0]), Map(t, c[1]), Map(t, c[2]), Map(t, c[3]), Map(t, c[0])};
        Stroke(ring, LookOf(r, ctx, ScaleOf(t)));
      }
    }
  }

  void DrawGrips(const Entity& e, const QTransform& t) {
    p_.setPen(QPen(QColor(0, 0, 0), 0));
    p_.setBrush(QColor(0, 0, 255));
    for (const Point3& g : DrawingRenderer::GripPoints(e)) {
      const QPointF c = Map(t, g);
      p_.drawRect(QRectF(c.x() - kGripHalf, c.y() - kGripHalf, 2 * kGripHalf, 2 * kGripHalf));
    }
  }

  QPainter& p_;
  const Drawing& d_;
  const ViewTransform& view_;
  const RenderOptions& opt_;
  ImageCache& images_;
  QFont font_;
  QFontMetricsF metrics_;
  QColor foreground_;
  double ltscale_ = 1;
  bool fill_ = true;
  int pdmode_ = 0;
  double pdsize_ = 0;
  std::unordered_map<const BlockDef*, bool> cyclic_;
};

}  // namespace

const QImage& ImageCache::Get(const std::string& path, double screenPixelsPerPixel, int& scale) {
  static const QImage kNone;
  Entry& entry = entries_[path];
  if (!entry.tried) {
    entry.tried = true;
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(false);
    QImage full = reader.read();
    if (!full.isNull()) entry.levels[1] = full.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  auto base = entry.levels.find(1);
  scale = 1;
  if (base == entry.levels.end()) return kNone;
  // Reduce while two or more picture pixels fall on one screen pixel.
  int want = 1;
  while (screenPixelsPerPixel * want * 2 <= 1 && want < 64 && base->second.width() / (want * 2) >= 2 &&
         base->second.height() / (want * 2) >= 2)
    want *= 2;
  scale = want;
  auto it = entry.levels.find(want);
  if (it != entry.levels.end()) return it->second;
  const QImage& full = base->second;
  QImage reduced = full.scaled(std::max(1, full.width() / want), std::max(1, full.height() / want),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return entry.levels.emplace(want, std::move(reduced)).first->second;
}

void DrawingRenderer::Render(QPainter& painter, const Drawing& d, const ViewTransform& view,
                             const RenderOptions& options) {
  Pass(painter, d, view, options, images_).Run();
}

std::string DrawingRenderer::ResolveImagePath(const std::string& fileName, const std::string& drawingFolder) {
  namespace fs = std::filesystem;
  if (fileName.empty()) return {};
  std::error_code ec;
  auto exists = [&](const fs::path& p) { return !p.empty() && fs::is_regular_file(p, ec); };
  if (exists(fs::path(fileName))) return fileName;
  // A Windows path ("D:\影像\...") through the drive folders of this machine.
  if (platform::HasCurrent()) {
    try {
      fs::path native = platform::NativePath(fileName);
      if (exists(native)) return native.string();
    } catch (const std::exception&) {
    }
  }
  std::string slashed = fileName;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  if (!drawingFolder.empty()) {
    fs::path folder(drawingFolder);
    if (fs::path(slashed).is_relative() && exists(folder / slashed)) return (folder / slashed).string();
    fs::path name = fs::path(slashed).filename();
    if (exists(folder / name)) return (folder / name).string();
  }
  return {};
}

std::vector<Point3> DrawingRenderer::GripPoints(const Entity& e) {
  std::vector<Point3> out;
  switch (e.type()) {
    case EntityType::Line: {
      const auto& l = static_cast<const Line&>(e);
      out = {l.start, (l.start + l.end) * 0.5, l.end};
      break;
    }
    case EntityType::LwPolyline: {
      const auto& pl = static_cast<const LwPolyline&>(e);
      for (const Point2& q : pl.points) out.push_back(ocsToWcs({q.x, q.y, pl.elevation}, pl.extrusion));
      break;
    }
    case EntityType::Polyline:
      for (const PolyVertex& v : static_cast<const Polyline&>(e).vertices)
        if (!(v.flags & 16) && !((v.flags & 128) && !(v.flags & 64))) out.push_back(v.location);
      break;
    case EntityType::Circle: {
      const auto& c = static_cast<const Circle&>(e);
      out.push_back(ocsToWcs(c.center, c.extrusion));
      for (int k = 0; k < 4; ++k)
        out.push_back(ocsToWcs({c.center.x + c.radius * std::cos(k * kPi / 2),
                                c.center.y + c.radius * std::sin(k * kPi / 2), c.center.z},
                               c.extrusion));
      break;
    }
    case EntityType::Arc: {
      const auto& a = static_cast<const Arc&>(e);
      double sweep = std::fmod(a.endAngle - a.startAngle, 360.0);
      if (sweep <= 0) sweep += 360;
      for (double deg : {a.startAngle, a.startAngle + sweep / 2, a.startAngle + sweep})
        out.push_back(ocsToWcs({a.center.x + a.radius * std::cos(degToRad(deg)),
                                a.center.y + a.radius * std::sin(degToRad(deg)), a.center.z},
                               a.extrusion));
      out.push_back(ocsToWcs(a.center, a.extrusion));
      break;
    }
    case EntityType::Text:
    case EntityType::Attrib: {
      const auto& t = static_cast<const Text&>(e);
      out.push_back(ocsToWcs(t.usesAlignPoint() ? t.alignPoint : t.insertion, t.extrusion));
      break;
    }
    case EntityType::Point: out.push_back(static_cast<const PointEntity&>(e).location); break;
    case EntityType::Insert: {
      const auto& ins = static_cast<const Insert&>(e);
      out.push_back(ocsToWcs(ins.insertion, ins.extrusion));
      break;
    }
    case EntityType::Solid: {
      const auto& s = static_cast<const Solid&>(e);
      for (const Point3& c : s.corners) out.push_back(ocsToWcs(c, s.extrusion));
      break;
    }
    case EntityType::Image:
    case EntityType::Wipeout: out = static_cast<const Image&>(e).boundary(); break;
    default: {
      Box b = boundingBox(e);
      if (!b.empty()) out.push_back((b.min + b.max) * 0.5);
      break;
    }
  }
  return out;
}

}  // namespace dravik::cad
