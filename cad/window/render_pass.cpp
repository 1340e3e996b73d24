// The renderer's pass: what an entity looks like, strokes and dashes,
// curves, lines and polylines, points.
#include "cad/window/render_pass.h"

#include <unordered_set>

#include "cad/geom/bulge.h"
#include "cad/geom/drawing_index.h"
#include "cad/geom/ocs.h"
#include "cad/window/aci_palette.h"

namespace dravik::cad::render {

namespace {

// The whole of a list, one run.
class Whole final : public Pass::Runs {
 public:
  explicit Whole(std::size_t size) : size_(size) {}
  // Hands out [0, size) on the first call and false after that; an empty list gives no run at all.
  bool Next(std::size_t& from, std::size_t& to) override {
    if (given_ || size_ == 0) return false;
    given_ = true;
    from = 0, to = size_;
    return true;
  }

 private:
  std::size_t size_;
  bool given_ = false;
};

}  // namespace

// Grips come after the whole list, so that no entity drawn later can cover them.
void Pass::Run() {
  const std::vector<const Entity*> list = Visible(d_, view_, opt_);
  Whole runs(list.size());
  DrawRange(list, runs);
  DrawGripsOf(list);
}

// The index gives the entities that meet the view; what follows settles their order, since a later
// entity paints over an earlier one, and then drops those that are not to be drawn.
std::vector<const Entity*> Pass::Visible(const Drawing& d, const ViewTransform& v, const RenderOptions& o) {
  std::vector<Entity*> found = d.query(v.VisibleBox());  // in model space order
  std::vector<const Entity*> out;
  out.reserve(found.size());
  if (o.drawOrder) {
    // The caller's order, kept to the entities that meet the view.
    std::unordered_set<const Entity*> meets(found.begin(), found.end());
    // Walking the caller's list keeps its order. An entity that is in the view but missing from
    // that list is left out.
    for (const Entity* e : *o.drawOrder)
      if (meets.count(e)) out.push_back(e);
  } else {
    // The drawing's draw order: model space order, moved by the entities'
    // ranks in its sort table (most have none).
    const bool ranked = d.hasDrawRanks() && std::any_of(found.begin(), found.end(),
                                                        [&](const Entity* e) { return d.drawRank(e->handle) != 0; });
    if (!ranked) {
      out.assign(found.begin(), found.end());
    } else {
      std::vector<std::pair<long, std::size_t>> keys;
      keys.reserve(found.size());
      // Each rank is paired with its place in model space order. Ranks 0, 5, 0, -1 come out as
      // places 3, 0, 2, 1: the two of rank 0 keep their order because the sort is stable and
      // compares ranks alone.
      for (std::size_t i = 0; i < found.size(); ++i) keys.emplace_back(d.drawRank(found[i]->handle), i);
      std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& k : keys) out.push_back(found[k.second]);
    }
  }
  std::erase_if(out, [](const Entity* e) { return e->erased() || e->paperSpace; });
  return out;
}

// Draws the parts of the list that `runs` hands out, so several calls can share one list if their
// runs do not overlap. Grips are left to DrawGripsOf.
void Pass::DrawRange(const std::vector<const Entity*>& list, Runs& runs) {
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing, false);
  Ctx top;
  top.toScreen = view_.WorldToScreen();
  // Asked once, so that a drawing with nothing marked is spared two set lookups at each entity.
  const bool marks = !opt_.highlighted.empty() || !opt_.gripped.empty();
  std::size_t from = 0, to = 0;
  while (runs.Next(from, to))
    for (std::size_t i = from; i < to; ++i) {
      const Entity* e = list[i];
      if (!marks) {
        Draw(*e, top);
        continue;
      }
      Ctx ctx = top;
      ctx.gripped = opt_.gripped.count(e->handle) > 0;
      // A gripped entity is also shown as highlighted, whether or not it is in the highlighted
      // set.
      ctx.highlight = ctx.gripped || opt_.highlighted.count(e->handle);
      Draw(*e, ctx);
    }
  p_.restore();
}

void Pass::DrawGripsOf(const std::vector<const Entity*>& list) {
  if (opt_.gripped.empty()) return;
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing, false);
  const QTransform t = view_.WorldToScreen();
  for (const Entity* e : list)
    if (opt_.gripped.count(e->handle)) DrawGrips(*e, t);
  p_.restore();
}

// Sketches are drawn in the order of their entries and with a plain context, so a caller's order,
// sort ranks, highlights or grips rule them out.
bool Pass::Sketchable(const Drawing& d, const RenderOptions& o) {
  return !o.drawOrder && o.highlighted.empty() && o.gripped.empty() && !d.hasDrawRanks();
}

// Boils an entity down to its box in drawing units, a kind and, for dots and specks, a colour, so
// that DrawSketched can pass over it or set one pixel without looking into the entity. Nothing
// stored depends on the zoom, so a sketch can serve further paints; what does depend on it is left
// in `small` to be scaled later.
Sketched Pass::SketchOf(const Entity& e, const Ctx& top) const {
  using Kind = Sketched::Kind;
  Sketched s;
  s.entity = &e;
  if (e.erased() || e.paperSpace || !Shown(e, top)) return s;
  // Stores the corners and tells whether they are finite. Where they are not, the cases below
  // break out to the general measuring at the end.
  auto boxed = [&s](double x0, double y0, double x1, double y1) {
    s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  };
  switch (e.type()) {
    case EntityType::Point:
      // As DrawPoint draws a point of this PDMODE.
      if ((pdmode_ & 7) == 0 && !(pdmode_ & 96)) {
        const Point3 at = static_cast<const PointEntity&>(e).location;
        if (!boxed(at.x, at.y, at.x, at.y)) break;
        s.kind = Kind::Dot;
        s.rgb = ColorOf(e, top).rgba();
        return s;
      }
      break;
    case EntityType::LwPolyline: {
      // As DrawLwPolyline decides whether a polyline is a speck.
      const auto& pl = static_cast<const LwPolyline&>(e);
      // The width on screen is not tested here, since it changes with the zoom: it goes into
      // `small`, and DrawSketched compares it with the 1.5 pixels of DrawLwPolyline.
      if (pl.hasWidths() || !IsZAxis(pl.extrusion) || pl.points.empty() ||
          !std::all_of(pl.bulges.begin(), pl.bulges.end(), [](double b) { return b == 0; }))
        break;
      Box box;
      for (const Point2& q : pl.points) box.extend(q);
      if (!boxed(box.min.x, box.min.y, box.max.x, box.max.y)) break;
      s.kind = Kind::Speck;
      s.small = pl.constantWidth;
      s.rgb = ColorOf(pl, top).rgba();
      return s;
    }
    case EntityType::Text: {
      // As DrawText passes over a text lower than a pixel.
      const auto& text = static_cast<const Text&>(e);
      if (text.text.empty()) return s;
      const double lean = std::abs(std::cos(degToRad(text.oblique)));
      // Slanted letters are longer than they are high: height 2 at an oblique angle of 60 degrees
      // has lean 0.5 and so counts as 4. Near 90 degrees the quotient would run away, and aligned
      // text is not judged by its height, so both are measured as whole entities. The text's box
      // is not measured yet; DrawSketched does that once the text is large enough to matter.
      if (text.halign != TextHAlign::Aligned && lean > 0.1) {
        s.kind = Kind::Text;
        s.small = std::abs(text.height) / lean;
        return s;
      }
      break;
    }
    default:
      break;
  }
  Box box;
  std::vector<Box> runs;
  measureForIndex(e, &d_, box, runs);
  // A fresh sketch is returned because boxed may already have stored corners that are not finite.
  if (box.empty() || !boxed(box.min.x, box.min.y, box.max.x, box.max.y)) return Sketched{.entity = &e};
  s.kind = Kind::Whole;
  s.measured = true;
  return s;
}

// The rgb counterpart of DrawPoint's plain dot, with the same margin around the view.
void Pass::PointDot(QPointF c, QRgb rgb) {
  const double margin = 50;  // as Meets
  if (c.x() < -margin || c.y() < -margin || c.x() > view_.size.width() + margin || c.y() > view_.size.height() + margin)
    return;
  Dot(c, rgb);
}

// Draws the entries the runs hand out. With `making` each entry is first built from the entity of
// the same index, so `entries` must already be as long as that list; without it the entries must
// have been made by an earlier call. Entries are also updated here when a text is measured.
void Pass::DrawSketched(std::vector<Sketched>& entries, const std::vector<const Entity*>* making, Runs& runs) {
  using Kind = Sketched::Kind;
  p_.save();
  p_.setRenderHint(QPainter::Antialiasing, false);
  Ctx top;
  top.toScreen = view_.WorldToScreen();
  const QTransform& t = top.toScreen;
  const double ppu = ScaleOf(t);
  // The root of the summed squares is never less than the transform's stretch in any direction, so
  // a text is passed over only when it is truly below a pixel. At a plain scale of 0.5 it is about
  // 0.71, and a text of `small` 1 is skipped.
  const double norm = std::sqrt(t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22());
  const Box seen = view_.VisibleBox();
  // Between the entities the painter is as set here (whatever an entity
  // sets, it sets back), so whether a dot may be set straight into the
  // picture is asked once, not at each of a sheet's many dots.
  const bool plots = PlotsOpaque();
  std::size_t from = 0, to = 0;
  while (runs.Next(from, to))
    for (std::size_t i = from; i < to; ++i) {
      if (making) entries[i] = SketchOf(*(*making)[i], top);
      Sketched& s = entries[i];
      if (s.kind == Kind::Hidden) continue;
      if (s.kind == Kind::Text) {
        // Tested before measuring, so that texts too small to see do not cost a measurement.
        if (s.small * norm < 1) continue;
        if (!s.measured) {
          Box box;
          std::vector<Box> runs;
          measureForIndex(*s.entity, &d_, box, runs);
          // Kept in the entry, so later paints with the same entries do not measure this text
          // again.
          s.measured = true;
          s.x0 = box.min.x, s.y0 = box.min.y, s.x1 = box.max.x, s.y1 = box.max.y;
          if (box.empty()) s.kind = Kind::Hidden;
        }
        if (s.kind == Kind::Hidden) continue;
      }
      // The entities the spatial index finds in the view.
      if (s.x0 > seen.max.x || s.x1 < seen.min.x || s.y0 > seen.max.y || s.y1 < seen.min.y) continue;
      switch (s.kind) {
        case Kind::Dot:
          if (plots && qAlpha(s.rgb) == 255)
            plot_.Dot(Map(t, s.x0, s.y0), s.rgb);  // (off the picture it sets nothing, as PointDot)
          else
            PointDot(Map(t, s.x0, s.y0), s.rgb);
          break;
        case Kind::Speck:
          // Speck also answers true for a speck off the picture, which then needs no drawing. When
          // it answers false the polyline is too large for a dot and is drawn in full.
          if (s.small * ppu <= 1.5 && Speck(s.box(), t, s.rgb, plots)) break;
          Draw(*s.entity, top);
          break;
        default:
          Draw(*s.entity, top);
          break;
      }
    }
  p_.restore();
}

const Layer* Pass::LayerNamed(const Name& name) const {
  // The key is the address of the name's string, which spares comparing characters; that string
  // must therefore stay in place while the cache is in use. A layer that is not found is
  // remembered as null and not searched for again.
  auto [it, added] = layers_.try_emplace(&name.str(), nullptr);
  if (added) it->second = d_.layers().find(std::string_view(name));
  return it->second;
}

const Linetype* Pass::LinetypeNamed(const Name& name) const {
  // Callers may pass a temporary Name, so the address must belong to storage that outlives the
  // Name itself.
  auto [it, added] = linetypes_.try_emplace(&name.str(), nullptr);
  if (added) it->second = d_.linetypes().find(std::string_view(name));
  return it->second;
}

const Layer* Pass::EffectiveLayer(const Entity& e, const Ctx& ctx) const {
  // Layer "0" inside a block stands for the layer of the reference that brings the block in.
  return LayerNamed(ctx.inBlock && e.layer == names::zero() ? ctx.blockLayer : e.layer);
}

bool Pass::Shown(const Entity& e, const Ctx& ctx) const {
  if (e.invisible) return false;
  // A block reference on a layer that is off still shows what lies on
  // other layers in its block (DrawBlockEntities hides its layer-0 part).
  const bool reference = e.type() == EntityType::Insert;
  // On layer "0" in a block, the reference's layer decides. If it is off, plain entities vanish
  // but a nested reference goes on, since its contents may lie on other layers; if it is frozen,
  // both vanish.
  if (ctx.inBlock && e.layer == names::zero()) {
    if (ctx.blockLayerOff && !reference) return false;
    const Layer* l = LayerNamed(ctx.blockLayer);
    return !l || !l->frozen();
  }
  const Layer* l = LayerNamed(e.layer);
  // A layer the drawing does not have hides nothing.
  return !l || ((reference || !l->off) && !l->frozen());
}

QColor Pass::Foreground(QColor c) const {
  // Colour 7 and true white or black follow the background.
  if (c == QColor(255, 255, 255) || c == QColor(0, 0, 0)) return foreground_;
  return c;
}

QColor Pass::ColorOf(const Entity& e, const Ctx& ctx) const {
  // Outside a block there is no reference to take a colour from, so ByBlock falls back to the
  // foreground.
  if (e.color == kColorByBlock) return ctx.inBlock ? ctx.byBlockColor : foreground_;
  if (e.color == kColorByLayer || e.color < 0) {
    const Layer* l = EffectiveLayer(e, ctx);
    if (!l) return foreground_;
    // A layer's true colour wins over its palette index. The index is taken without its sign, so
    // -3 and 3 give the same colour.
    if (l->trueColor >= 0) return TrueColor(l->trueColor);
    return Foreground(AciColor(std::abs(l->color)));
  }
  // Reached only when the entity has a colour of its own: a true colour left on a ByLayer or
  // ByBlock entity has no effect.
  if (e.trueColor >= 0) return TrueColor(e.trueColor);
  return Foreground(AciColor(e.color));
}

Name Pass::LinetypeNameOf(const Entity& e, const Ctx& ctx) const {
  static const Name continuous("Continuous");
  // The word ByBlock or ByLayer is resolved here, and an empty name counts as ByLayer. Without a
  // block or a layer to ask, the line is continuous.
  if (e.linetype.sameNoCase("ByBlock")) return ctx.inBlock ? ctx.byBlockLinetype : continuous;
  if (e.linetype.sameNoCase("ByLayer") || e.linetype.empty()) {
    const Layer* l = EffectiveLayer(e, ctx);
    return l ? l->linetype : continuous;
  }
  return e.linetype;
}

// Gathers what Stroke needs, with dashes already in pixels; the width is left for the caller to
// set. Dashes 0.5 and -0.25 with both line type scales 1 and 10 pixels a unit become 5 and -2.5.
Look Pass::LookOf(const Entity& e, const Ctx& ctx, double pixelsPerUnit) const {
  Look look;
  look.color = ColorOf(e, ctx);
  look.highlight = ctx.highlight;
  const Linetype* lt = LinetypeNamed(LinetypeNameOf(e, ctx));
  if (!lt || lt->dashes.empty()) return look;
  // An entity scale of zero or less counts as 1, so it can neither wipe out the pattern nor turn
  // dashes into gaps.
  const double k = ltscale_ * (e.linetypeScale > 0 ? e.linetypeScale : 1) * pixelsPerUnit;
  double total = 0;
  for (double dash : lt->dashes) total += std::abs(dash) * k;
  // A pattern whose full repeat is this short would blur into a line anyway, so no dashes are set
  // and the line is drawn solid.
  if (total < kFinestPatternPixels) return look;
  for (double dash : lt->dashes) look.dashes.push_back(dash * k);
  return look;
}

void Pass::UsePen(const Look& look) {
  if (look.width > 1.5)
    UsePen(look.color, look.width, look.highlight ? Qt::DashLine : Qt::SolidLine);
  else
    UsePen(look.color, 0, look.highlight ? Qt::DashLine : Qt::SolidLine);  // cosmetic: one pixel whatever the zoom
}

void Pass::UsePen(QColor color, double width, Qt::PenStyle style) {
  // The pen in use is compared first, because setting one makes the painter update its state, and
  // runs of entities often share a pen.
  const QPen& now = p_.pen();
  // A flat cap leaves out the end point, which on a one-pixel line would lose its last pixel;
  // hence the square cap for width 0. Wide lines must end at their true length.
  const Qt::PenCapStyle cap = width > 0 ? Qt::FlatCap : Qt::SquareCap;
  const Qt::PenJoinStyle join = width > 0 ? Qt::MiterJoin : Qt::BevelJoin;
  // (Every pen of the pass is of one solid colour.)
  if (now.style() == style && now.widthF() == width && now.capStyle() == cap && now.joinStyle() == join &&
      now.color() == color)
    return;
  QPen pen(color, width, style, cap, join);
  p_.setPen(pen);
}

void Pass::Dash(const std::vector<QPointF>& pts, const std::vector<double>& pattern, std::vector<QLineF>& lines,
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
    // Zeros do not move `pos`, so a pattern of zeros alone would never leave this loop without the
    // guard, which counts afresh in each segment.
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
      // The tolerance takes up rounding in the subtractions, which would otherwise leave a sliver
      // of the element to be stepped through.
      if (remain <= 1e-9) {
        idx = (idx + 1) % pattern.size();
        remain = std::abs(pattern[idx]);
      }
    }
  }
}

// Points, width and dashes are in screen pixels. A single point becomes a dot and an empty list
// draws nothing; the check must stay ahead of Meets, which reads the first point.
void Pass::Stroke(const std::vector<QPointF>& pts, const Look& look) {
  if (pts.size() < 2) {
    if (pts.size() == 1) Dot(pts[0], look.color);
    return;
  }
  if (!Meets(pts)) return;
  // PixelPlot knows neither width nor dashed highlight, so it takes just thin plain lines in
  // opaque colours; the rest goes through the painter. The pen and brush are left untouched when
  // it is used.
  const bool plotted = look.width <= 1.5 && !look.highlight && Plottable(look.color);
  if (!plotted) {
    UsePen(look);
    if (p_.brush().style() != Qt::NoBrush) p_.setBrush(Qt::NoBrush);
  }
  // A highlighted line is already dashed by its pen, so its own pattern is put aside.
  bool solid = look.dashes.empty() || look.highlight;
  if (!solid) {
    double pathLength = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) pathLength += Length(pts[i + 1] - pts[i]);
    double patternLength = 0;
    for (double dash : look.dashes) patternLength += std::abs(dash);
    // Beyond 20000 repeats the path is drawn solid, which bounds the work far zoomed in: a pattern
    // of 3 pixels gives up past 60000 pixels of path. A pattern of zero length divides to infinity
    // and comes out solid too.
    solid = pathLength / patternLength > 20000;
  }
  if (solid) {
    // Wide lines keep all their vertices, since their joins show; a path of two points has none to
    // spare.
    if (look.width > 1.5 || pts.size() < 3) {
      if (plotted)
        PlotPolyline(pts, look.color);
      else
        p_.drawPolyline(pts.data(), static_cast<int>(pts.size()));
      return;
    }
    // A line of one pixel: vertices closer than a pixel's part to the last
    // one kept change nothing that shows (a contour seen from afar).
    std::vector<QPointF>& kept = kept_;
    // The buffer is a member so that its memory is reused from stroke to stroke. `pts` must not be
    // this same vector.
    kept.clear();
    kept.push_back(pts.front());
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
      // Measured from the last vertex kept, not from the previous one, so that many tiny steps add
      // up and the curve is still followed. Both end points stay, which keeps a closed path
      // closed.
      const QPointF d = pts[i] - kept.back();
      if (d.x() * d.x() + d.y() * d.y() >= kFinestStepPixels * kFinestStepPixels) kept.push_back(pts[i]);
    }
    kept.push_back(pts.back());
    if (plotted)
      PlotPolyline(kept, look.color);
    else
      p_.drawPolyline(kept.data(), static_cast<int>(kept.size()));
    return;
  }
  std::vector<QLineF> lines;
  std::vector<QPointF> dots;
  Dash(pts, look.dashes, lines, dots);
  // No pen was set on this way, so lines and dots must both go to the plot.
  if (plotted) {
    const QRgb rgb = look.color.rgba();
    for (const QLineF& l : lines) plot_.Line(l.p1(), l.p2(), rgb);
    for (const QPointF& d : dots) plot_.Dot(d, rgb);
    return;
  }
  if (!lines.empty()) p_.drawLines(lines.data(), static_cast<int>(lines.size()));
  for (const QPointF& d : dots) p_.drawPoint(d);
}

void Pass::Dot(QPointF at, QRgb rgb) {
  // Most dots of a sheet seen whole: set straight into the picture where
  // the painter allows it, without a colour object each.
  if (qAlpha(rgb) == 255 && PlotsOpaque()) {
    plot_.Dot(at, rgb);
    return;
  }
  // Lands in the overload below, which finds the colour not plottable for the same reason and uses
  // the pen.
  Dot(at, QColor::fromRgba(rgb));
}

void Pass::Dot(QPointF at, QColor color) {
  if (Plottable(color)) {
    plot_.Dot(at, color.rgba());
    return;
  }
  UsePen(color, 0, Qt::SolidLine);
  p_.drawPoint(at);
}

bool Pass::Plottable(QColor color) const { return color.alpha() == 255 && PlotsOpaque(); }

// The plot writes pixels as they are, knowing nothing of clip, transform, blending or smoothing.
// It may stand in for the painter only while none of these would change the result; a new painter
// setting that affects pixels needs a test here. The colour's own alpha is checked by the callers.
bool Pass::PlotsOpaque() const {
  return plot_.Usable() && !p_.hasClipping() && p_.worldTransform().type() == QTransform::TxNone &&
         p_.compositionMode() == QPainter::CompositionMode_SourceOver && p_.opacity() == 1.0 &&
         !p_.testRenderHint(QPainter::Antialiasing);
}

void Pass::PlotPolyline(const std::vector<QPointF>& pts, QColor color) {
  const QRgb rgb = color.rgba();
  // Neighbouring lines both set the vertex they share, which is harmless because the colour is
  // opaque.
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) plot_.Line(pts[i], pts[i + 1], rgb);
}

// True means the box is dealt with, by one dot at its middle or by nothing when that lies off the
// view; false means the caller must draw the entity itself. `plots` is the caller's earlier answer
// from PlotsOpaque.
bool Pass::Speck(const Box& box, const QTransform& t, QRgb rgb, bool plots) {
  // The box's screen size, from its sides through the transform's columns.
  const double w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  // A box of 10 by 4 at a scale of 0.1 measures 1 by 0.4 pixels. Absolute values keep a flipped or
  // turned axis from cancelling the other.
  const double sx = w * std::abs(t.m11()) + h * std::abs(t.m21()), sy = w * std::abs(t.m12()) + h * std::abs(t.m22());
  // Written as a negation so that a size that is not a number also counts as no speck.
  if (!(sx < kSpeckPixels && sy < kSpeckPixels)) return false;
  const QPointF c = t.map(QPointF((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2));
  if (c.x() < -1 || c.y() < -1 || c.x() > view_.size.width() + 1 || c.y() > view_.size.height() + 1) return true;
  if (plots && qAlpha(rgb) == 255)
    plot_.Dot(c, rgb);
  else
    Dot(c, rgb);
  return true;
}

// Compares the bounding box of the points with the view, widened by 50 pixels for line width and
// the like. A path may pass without touching the view, as when it goes round a corner. The list
// must not be empty.
bool Pass::Meets(const std::vector<QPointF>& pts) const {
  double x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
  for (const QPointF& q : pts) {
    x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
    y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
  }
  const double margin = 50;
  return !(x1 < -margin || y1 < -margin || x0 > view_.size.width() + margin || y0 > view_.size.height() + margin);
}

// Leaves its brush set and no pen; Stroke clears the brush itself before it uses the painter.
void Pass::Fill(const QPainterPath& path, const Look& look, QColor color) {
  p_.setPen(Qt::NoPen);
  p_.setBrush(look.highlight ? QBrush(color, Qt::Dense4Pattern) : QBrush(color));
  p_.drawPath(path);
}

std::vector<QPointF> Pass::BulgePath(const std::vector<Point2>& pts, const std::vector<double>& bulges, bool closed,
                                     double z, Point3 extrusion, const QTransform& t) const {
  std::vector<QPointF> out;
  if (pts.empty()) return out;
  // The tolerance is turned from pixels into drawing units, because arcs are flattened before they
  // are mapped. The floor avoids a division by zero under a collapsed transform.
  const double tol = kArcTolerancePixels / std::max(ScaleOf(t), 1e-300);
  std::vector<Point2> flat{pts[0]};
  const std::size_t n = pts.size(), segs = closed ? n : n - 1;
  for (std::size_t i = 0; i < segs; ++i)
    appendArcPoints(pts[i], pts[(i + 1) % n], i < bulges.size() ? bulges[i] : 0, tol, flat);
  // Bulges lie in the entity's own plane, so points are turned into world space after flattening.
  // With the extrusion along Z that step is skipped, and `z` plays no part.
  const bool flatPlane = IsZAxis(extrusion);
  out.reserve(flat.size());
  for (const Point2& q : flat) out.push_back(flatPlane ? Map(t, q) : Map(t, ocsToWcs({q.x, q.y, z}, extrusion)));
  return out;
}

std::vector<QPointF> Pass::ArcPath(Point3 c, double r, double a0, double sweep, Point3 extrusion,
                                   const QTransform& t) const {
  const double rpx = r * ScaleOf(t);
  int n = 12;
  if (rpx > kArcTolerancePixels) {
    // A chord over the angle s strays from its arc by r(1 - cos(s/2)), solved here for s. At a
    // radius of 200 tolerances s is about 0.2, so a full circle takes 32 chords. Radii within the
    // tolerance keep the 12 set above.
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

// The one way from an entity to its drawing, by type. Hidden entities stop at once, so the methods
// called below need not test for layers.
void Pass::Draw(const Entity& e, const Ctx& ctx) {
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
      // The sweep runs counterclockwise and ends up above 0 and at most 360: from 350 to 10 the
      // remainder is -340, which becomes 20. Equal angles give a full circle.
      double sweep = std::fmod(a.endAngle - a.startAngle, 360.0);
      if (sweep <= 0) sweep += 360;
      Stroke(ArcPath(a.center, a.radius, degToRad(a.startAngle), degToRad(sweep), a.extrusion, t), LookOf(e, ctx, ppu));
      break;
    }
    case EntityType::LwPolyline:
      DrawLwPolyline(static_cast<const LwPolyline&>(e), ctx);
      break;
    case EntityType::Polyline:
      DrawPolyline(static_cast<const Polyline&>(e), ctx);
      break;
    case EntityType::Text:
      DrawText(static_cast<const Text&>(e), ctx);
      break;
    case EntityType::Attrib: {
      const auto& a = static_cast<const Attrib&>(e);
      // Attribute definitions show in block references only when constant.
      if (!(a.attFlags & 1) && (!a.isDefinition() || (a.attFlags & 2))) DrawText(a, ctx);
      break;
    }
    case EntityType::Point:
      DrawPoint(static_cast<const PointEntity&>(e), ctx);
      break;
    case EntityType::Insert:
      DrawInsert(static_cast<const Insert&>(e), ctx);
      break;
    case EntityType::Solid: {
      const auto& s = static_cast<const Solid&>(e);
      std::vector<QPointF> pts;
      // The corners are stored in zigzag order; swapping the last two walks the outline round,
      // where the stored order would cross itself like a bow tie.
      for (int i : {0, 1, 3, 2}) pts.push_back(Map(t, ocsToWcs(s.corners[i], s.extrusion)));
      DrawFilledOutline(pts, e, ctx);
      break;
    }
    case EntityType::Hatch:
      DrawHatch(static_cast<const Hatch&>(e), ctx);
      break;
    case EntityType::Image:
      DrawImage(static_cast<const Image&>(e), ctx);
      break;
    case EntityType::Wipeout: {
      const auto& w = static_cast<const Image&>(e);
      QPainterPath path;
      path.addPolygon(ScreenPolygon(w.boundary(), t));
      path.closeSubpath();
      // Painting with the background hides what was drawn before it, so a wipeout depends on its
      // place in the drawing order.
      p_.setPen(Qt::NoPen);
      p_.setBrush(opt_.background);
      p_.drawPath(path);
      // A highlighted wipeout shows its frame even with frames switched off, or the marking would
      // not be seen.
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
    case EntityType::Other:
      DrawRaw(static_cast<const RawEntity&>(e), ctx);
      break;
  }
}

void Pass::DrawLwPolyline(const LwPolyline& pl, const Ctx& ctx) {
  const QTransform& t = ctx.toScreen;
  const double ppu = ScaleOf(t);
  // Tried before LookOf, so that a polyline too small to see costs no line type lookup. SketchOf
  // must keep to the same conditions, or sketched and plain paints would differ.
  if (!pl.hasWidths() && pl.constantWidth * ppu <= 1.5 && IsZAxis(pl.extrusion) && !ctx.highlight &&
      !pl.points.empty() && std::all_of(pl.bulges.begin(), pl.bulges.end(), [](double b) { return b == 0; })) {
    Box box;
    for (const Point2& q : pl.points) box.extend(q);
    if (Speck(box, t, ColorOf(pl, ctx).rgba())) return;
  }
  Look look = LookOf(pl, ctx, ppu);
  if (!pl.hasWidths()) {
    look.width = pl.constantWidth * ppu;
    if (IsZAxis(pl.extrusion) && std::all_of(pl.bulges.begin(), pl.bulges.end(), [](double b) { return b == 0; })) {
      // Straight segments in the plan: the vertices mapped as they are.
      std::vector<QPointF>& pts = flat_;
      // A reused buffer of its own: Stroke fills kept_ while it reads these points, so the two
      // must stay separate vectors.
      pts.clear();
      for (const Point2& q : pl.points) pts.push_back(Map(t, q));
      if (pl.closed && pts.size() > 1) pts.push_back(pts.front());
      Stroke(pts, look);
      return;
    }
    Stroke(BulgePath(pl.points, pl.bulges, pl.closed, pl.elevation, pl.extrusion, t), look);
    return;
  }
  // Segments of their own widths: each drawn with the mean of its two.
  const std::size_t n = pl.size(), segs = pl.closed ? n : (n ? n - 1 : 0);
  // Widths 2 and 4 at 3 pixels a unit give a line of 9 pixels. Being stroked apart, each segment
  // starts the dash pattern anew.
  for (std::size_t i = 0; i < segs; ++i) {
    Look seg = look;
    seg.width = (pl.startWidth(i) + pl.endWidth(i)) / 2 * ppu;
    Stroke(BulgePath({pl.points[i], pl.points[(i + 1) % n]}, {pl.bulge(i)}, false, pl.elevation, pl.extrusion, t), seg);
  }
}

void Pass::DrawPolyline(const Polyline& pl, const Ctx& ctx) {
  const QTransform& t = ctx.toScreen;
  const double ppu = ScaleOf(t);
  Look look = LookOf(pl, ctx, ppu);
  // Vertices flagged 64 are positions; those with 128 but not 64 are faces that refer to them by
  // number. Positions are gathered first, so that a face may come before them in the list.
  if (pl.flags & Polyline::kIsPolyface) {
    std::vector<Point3> positions;
    for (const PolyVertex& v : pl.vertices)
      if (v.flags & 64) positions.push_back(v.location);
    for (const PolyVertex& v : pl.vertices) {
      if ((v.flags & 128) == 0 || (v.flags & 64)) continue;
      std::vector<int> idx;
      // Zeros are empty slots, dropped so that the last edge closes to the first corner of a
      // triangle too.
      for (int k : v.faceIndex)
        if (k != 0) idx.push_back(k);
      for (std::size_t i = 0; i < idx.size(); ++i) {
        if (idx[i] < 0) continue;  // an invisible edge
        // Numbers count from 1, and a negative one hides the edge that starts there: face 1, 2,
        // -3, 4 draws 1-2, 2-3 and 4-1. Numbers beyond the positions are passed over.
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
    // Vertices lie row after row: in a mesh of 3 by 4, place (2, 1) is vertex 9. The size check
    // above keeps this within the list.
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
  // A 3D polyline joins its mapped vertices directly, without bulges, width or extrusion.
  if (pl.is3d()) {
    if (pl.closed() && !pts3d.empty()) pts3d.push_back(pts3d.front());
    Stroke(pts3d, look);
    return;
  }
  // The default start width serves for the whole polyline.
  look.width = pl.defaultStartWidth * ppu;
  Stroke(BulgePath(pts, bulges, pl.closed(), pl.elevation, pl.extrusion, t), look);
}

void Pass::DrawPoint(const PointEntity& pt, const Ctx& ctx) {
  const QTransform& t = ctx.toScreen;
  const QPointF c = Map(t, pt.location);
  if (!Meets({c})) return;
  const QColor color = ColorOf(pt, ctx);
  // The low three bits choose the figure, 32 adds a circle and 64 a square, so mode 34 is a cross
  // in a circle.
  const int shape = pdmode_ & 7;
  // Above zero the size is in drawing units and grows with the zoom; below zero it is a percentage
  // of the view's height, and zero stands for 5 percent. Size -10 in a view 800 high gives 80
  // pixels, thus a half size of 40.
  double sizePx = pdsize_ > 0   ? pdsize_ * ScaleOf(t)
                  : pdsize_ < 0 ? -pdsize_ / 100.0 * view_.size.height()
                                : 0.05 * view_.size.height();
  const double r = std::max(1.0, sizePx / 2);
  // The plain dot goes through Dot, which can plot it; a highlighted one needs the dashed pen
  // below.
  if (shape == 0 && !(pdmode_ & 96) && !ctx.highlight) {
    Dot(c, color);
    return;
  }
  UsePen(color, 0, ctx.highlight ? Qt::DashLine : Qt::SolidLine);
  p_.setBrush(Qt::NoBrush);
  switch (shape) {
    case 0:  // a dot
      p_.drawPoint(c);
      break;
    case 1:
      break;
    case 2:
      p_.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
      p_.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
      break;
    case 3:
      p_.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
      p_.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
      break;
    default:
      p_.drawLine(c, QPointF(c.x(), c.y() - r));
      break;
  }
  if (pdmode_ & 32) p_.drawEllipse(c, r, r);
  if (pdmode_ & 64) p_.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
}

}  // namespace dravik::cad::render
