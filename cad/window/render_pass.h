// The painting pass of the drawing renderer, shared by the files that draw
// its kinds of entity: render_pass.cpp (properties, strokes, curves and
// polylines), render_text.cpp (TEXT, ATTRIB and MTEXT) and
// render_shapes.cpp (blocks, fills, hatches, images and the kinds kept as
// their DXF tags).  Nothing outside the renderer includes it.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "cad/db/entities.h"
#include "cad/window/pixel_plot.h"
#include "cad/window/render_options.h"
#include "cad/window/view_transform.h"

namespace dravik::cad::render {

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
// A one-pixel line keeps no vertex nearer than this to the last one kept.
constexpr double kFinestStepPixels = 0.5;
// A line or outline whose box is smaller than this on the screen either way
// is a dot at its middle.
constexpr double kSpeckPixels = 1.5;
constexpr int kMaxBlockDepth = 16;
constexpr double kGripHalf = 3.5;

inline bool IsZAxis(Point3 n) { return std::abs(n.x) < 1e-12 && std::abs(n.y) < 1e-12 && n.z > 0; }

// The renderer's transforms are affine (the view, block references), so a
// point is mapped without QTransform's look at its kind each time.
inline QPointF Map(const QTransform& t, double x, double y) {
  return {t.m11() * x + t.m21() * y + t.dx(), t.m12() * x + t.m22() * y + t.dy()};
}
inline QPointF Map(const QTransform& t, Point2 p) { return Map(t, p.x, p.y); }
inline QPointF Map(const QTransform& t, Point3 p) { return Map(t, p.x, p.y); }

inline double Length(QPointF v) { return std::hypot(v.x(), v.y()); }

// Screen pixels per unit of a local coordinate system (the uniform part).
inline double ScaleOf(const QTransform& t) { return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21())); }

inline double ReadReal(const std::string& s) {
  try {
    return std::stod(s);
  } catch (...) {
    return 0;
  }
}

// The tags of an entity the database keeps verbatim, read by group code.
struct RawReader {
  std::span<const RawTag> tags;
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
        if (tags[k].code == xCode + 10)
          p.y = ReadReal(tags[k].value);
        else if (tags[k].code == xCode + 20)
          p.z = ReadReal(tags[k].value);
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
std::string PlainText(const std::string& s);
// The lines of an MTEXT without its formatting codes.
std::vector<std::string> MTextLines(const std::string& s);
QFont TextFont();
// A B-spline curve by de Boor's algorithm (rational when weighted).
std::vector<Point3> SplinePoints(int degree, const std::vector<double>& knots, const std::vector<Point3>& ctrl,
                                 const std::vector<double>& weights, int samplesPerSpan);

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
  QTransform toScreen;  // local coordinates -> screen pixels
  bool inBlock = false;
  Name blockLayer{"0"};  // the layer entities on "0" take
  bool blockLayerOff = false;
  QColor byBlockColor{255, 255, 255};
  Name byBlockLinetype{"Continuous"};
  bool highlight = false;
  bool gripped = false;
  int depth = 0;
};
// What a view of much of the sheet needs of a model space entity, kept
// while the drawing stays as it is (view_render.h): its box, and how it
// shows while small on the screen, known without looking into it again.
// Most of a county-sized sheet seen whole is such small things, and a walk
// over these packed entries costs what the screen shows, where a walk over
// the entities themselves waits on memory for each.
struct Sketched {
  enum class Kind : std::uint8_t {
    Hidden,  // draws nothing (not shown, nothing to measure)
    Whole,   // drawn as it is wherever its box meets the view
    Speck,   // a plain polyline: a dot of `rgb` while its box is a speck and its width (`small`) thin
    Dot,     // a point drawn as a dot of `rgb` at the box's corner
    Text,    // nothing while lower (`small`) than a pixel; its box measured when first drawn
  };
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the box (XY)
  double small = 0;
  const Entity* entity = nullptr;
  QRgb rgb = 0;
  Kind kind = Kind::Hidden;
  bool measured = false;  // a text's box is known
  Box box() const { return Box::of2d(x0, y0, x1, y1); }
};

// Model space's entries in its order, for one drawing as it is, on one
// background (colour 7 follows it).
struct Sketch {
  // Entries are painted in runs of this many, from a multiple of it.
  static constexpr std::size_t kRun = 64;
  const Drawing* drawing = nullptr;
  QRgb background = 0;
  std::vector<Sketched> entries;
  // What each run cost to paint the last time (microseconds; empty until
  // a picture was painted from all of it), by which the next picture
  // deals the entries out to its workers: a sheet's costly entities lie
  // together (its contours), and a view of much of it costs much as the
  // last one did.
  std::vector<float> runCosts;
};

class Pass {
 public:
  Pass(QPainter& p, const Drawing& d, const ViewTransform& v, const RenderOptions& o, ImageCache& images)
      : p_(p),
        d_(d),
        view_(v),
        opt_(o),
        images_(images),
        font_(TextFont()),
        metrics_(font_),
        plot_(p.device() && p.device()->devType() == QInternal::Image ? static_cast<QImage*>(p.device()) : nullptr) {
    foreground_ = o.background.lightness() < 128 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    ltscale_ = d.header().getReal("$LTSCALE", 1);
    if (!(ltscale_ > 0)) ltscale_ = 1;
    const auto* fill = d.header().find("$FILLMODE");
    fill_ = !fill || d.header().getInt("$FILLMODE", 1) != 0;
    pdmode_ = d.header().getInt("$PDMODE", 0);
    pdsize_ = d.header().getReal("$PDSIZE", 0);
  }

  void Run();

  // What meets the view, back to front: the caller's order, else the
  // drawing's (model space order, then its draw order table).
  static std::vector<const Entity*> Visible(const Drawing& d, const ViewTransform& v, const RenderOptions& o);
  // Where a pass's entities come from: runs of indices [from, to), one
  // after the other, each run later in the list than the one before (the
  // view's workers hand them out from a range they share); none once the
  // range is done or the picture is paused.
  class Runs {
   public:
    virtual bool Next(std::size_t& from, std::size_t& to) = 0;

   protected:
    ~Runs() = default;
  };
  // Draws the entities of each run of `runs` in the list.
  void DrawRange(const std::vector<const Entity*>& list, Runs& runs);
  // The grips of the gripped ones among `list`, over everything else.
  void DrawGripsOf(const std::vector<const Entity*>& list);
  // Whether a view may be drawn from a sketch of the drawing: model space
  // in its own order, nothing marked.
  static bool Sketchable(const Drawing& d, const RenderOptions& o);
  // Draws the entries of each run of model space's sketch as DrawRange
  // draws those entities (a view of much of the sheet), making each entry
  // first from `making` (model space in its order) where given.  An entry
  // is written by the one pass that draws it.
  void DrawSketched(std::vector<Sketched>& entries, const std::vector<const Entity*>* making, Runs& runs);

 private:
  // --- properties -----------------------------------------------------------

  // Layers and linetypes by the names entities carry, each looked up once
  // a pass (the tables' own memory of names is not to be touched by the
  // painters' threads).
  const Layer* LayerNamed(const Name& name) const;
  const Linetype* LinetypeNamed(const Name& name) const;

  const Layer* EffectiveLayer(const Entity& e, const Ctx& ctx) const;

  // Off or frozen layers hide their entities; entities on layer "0" inside a
  // block follow the reference's layer.
  bool Shown(const Entity& e, const Ctx& ctx) const;

  QColor Foreground(QColor c) const;

  QColor ColorOf(const Entity& e, const Ctx& ctx) const;

  Name LinetypeNameOf(const Entity& e, const Ctx& ctx) const;

  Look LookOf(const Entity& e, const Ctx& ctx, double pixelsPerUnit) const;

  // --- strokes ------------------------------------------------------------------

  // Sets the painter's pen for a look, unless it has it already (most
  // entities in a row share a pen; a new QPen costs an allocation).
  void UsePen(const Look& look);
  void UsePen(QColor color, double width, Qt::PenStyle style);

  // Cuts a polyline into the dashes of a pattern (pixels: positive dash,
  // negative gap, zero a dot), the pattern running on across vertices.
  static void Dash(const std::vector<QPointF>& pts, const std::vector<double>& pattern, std::vector<QLineF>& lines,
                   std::vector<QPointF>& dots);

  void Stroke(const std::vector<QPointF>& pts, const Look& look);

  void Dot(QPointF at, QColor color);
  void Dot(QPointF at, QRgb rgb);

  // Whether one-pixel lines and dots of this colour may be set straight
  // into the picture: an opaque colour, the painter neither clipping nor
  // transforming nor blending otherwise.
  bool Plottable(QColor color) const;
  // The same for any opaque colour.
  bool PlotsOpaque() const;
  void PlotPolyline(const std::vector<QPointF>& pts, QColor color);

  // Draws a dot for an entity whose box (local coordinates of `t`) shows
  // smaller than kSpeckPixels either way, and says whether it did (a box
  // off the view counts as drawn).
  // `plots`: the painter is known to allow setting an opaque dot straight
  // into the picture.
  bool Speck(const Box& box, const QTransform& t, QRgb rgb, bool plots = false);

  // What a sketch keeps of a model space entity.
  Sketched SketchOf(const Entity& e, const Ctx& top) const;

  // A point's dot where the view shows it (the place a point of PDMODE 0
  // is drawn).
  void PointDot(QPointF c, QRgb rgb);

  // Whether a piece in screen pixels can be seen at all (a cheap cull for
  // the pieces of blocks and long polylines).
  bool Meets(const std::vector<QPointF>& pts) const;

  void Fill(const QPainterPath& path, const Look& look, QColor color);

  // --- flattening ---------------------------------------------------------------

  // A bulged vertex list (OCS) as screen points.
  std::vector<QPointF> BulgePath(const std::vector<Point2>& pts, const std::vector<double>& bulges, bool closed,
                                 double z, Point3 extrusion, const QTransform& t) const;

  std::vector<QPointF> ArcPath(Point3 c, double r, double a0, double sweep, Point3 extrusion,
                               const QTransform& t) const;

  // --- entities -------------------------------------------------------------------

  void Draw(const Entity& e, const Ctx& ctx);

  void DrawLwPolyline(const LwPolyline& pl, const Ctx& ctx);

  void DrawPolyline(const Polyline& pl, const Ctx& ctx);

  // A text of the database: its box (as geometry computes it) in screen
  // pixels, the string laid out in the CJK font and fitted to the box.
  void DrawText(const Text& text, const Ctx& ctx);

  // One line of text from its baseline start c0 and end c1 and its top
  // start c3 (screen pixels).
  void DrawRun(const QString& s, QPointF c0, QPointF c1, QPointF c3, QColor color, bool highlight);

  // A run of text filled from its glyphs' outlines, mapped onto the box
  // of baseline start c0, end c1 and top start c3.
  void FillOutlines(const QString& s, QPointF c0, QPointF c1, QPointF c3, QColor color);
  // The text font at a size in pixels (eighths) and a stretch (percent).
  const QFont& FontOf(double pixels, int stretch);

  void DrawMText(const RawEntity& r, const Ctx& ctx);

  void DrawPoint(const PointEntity& pt, const Ctx& ctx);

  // The map from a block's coordinates to its reference's parent: base
  // point to origin, scale, rotate, to the insertion point (OCS), to world.
  static QTransform BlockMap(const Insert& ins, const BlockDef& b, int col, int row);

  // What the entities of a block reference (its block's entities and its
  // attributes) inherit from it.
  Ctx InnerOf(const Entity& ref, const Ctx& ctx, const QTransform& blockToParent) const;

  void DrawBlockEntities(const BlockDef& b, const QTransform& blockToParent, const Entity& ref, const Ctx& ctx);

  void DrawInsert(const Insert& ins, const Ctx& ctx);

  // A block that references itself, directly or through other blocks, has
  // no finite picture: its references draw nothing (the audit reports it).
  // Worked out once per block and pass.
  bool InCycle(const BlockDef& start);

  QPolygonF ScreenPolygon(const std::vector<Point3>& pts, const QTransform& t) const;

  void DrawFilledOutline(const std::vector<QPointF>& pts, const Entity& e, const Ctx& ctx);

  // One boundary path of a hatch as screen points.
  std::vector<QPointF> HatchPathPoints(const HatchPath& path, const Hatch& h, const QTransform& t) const;

  void DrawHatch(const Hatch& h, const Ctx& ctx);

  void DrawImage(const Image& img, const Ctx& ctx);

  void DrawRaw(const RawEntity& r, const Ctx& ctx);

  void DrawGrips(const Entity& e, const QTransform& t);

  QPainter& p_;
  const Drawing& d_;
  const ViewTransform& view_;
  const RenderOptions& opt_;
  ImageCache& images_;
  QFont font_;
  QFontMetricsF metrics_;
  PixelPlot plot_;
  QColor foreground_;
  double ltscale_ = 1;
  bool fill_ = true;
  int pdmode_ = 0;
  double pdsize_ = 0;
  std::unordered_map<const BlockDef*, bool> cyclic_;
  std::vector<QPointF> flat_, kept_;  // scratch of the polylines drawn, kept between them
  mutable std::unordered_map<const std::string*, const Layer*> layers_;
  mutable std::unordered_map<const std::string*, const Linetype*> linetypes_;
};

}  // namespace dravik::cad::render
