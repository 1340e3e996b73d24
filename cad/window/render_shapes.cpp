// Block references, filled outlines, hatches, raster images and the
// entities kept as their DXF tags.
#include "cad/window/render_pass.h"

#include <unordered_set>

#include "cad/geom/bulge.h"
#include "cad/geom/extents.h"
#include "cad/geom/ocs.h"
#include "cad/window/drawing_renderer.h"

namespace dravik::cad::render {

// A B-spline curve by de Boor's algorithm (rational when weighted).
std::vector<Point3> SplinePoints(int degree, const std::vector<double>& knots, const std::vector<Point3>& ctrl,
                                 const std::vector<double>& weights, int samplesPerSpan) {
  // Returns the control points themselves when the data cannot make a curve, so a damaged spline
  // still shows as its control polygon. Otherwise the curve is sampled evenly over its parameter
  // range, both ends included.
  std::vector<Point3> out;
  const int n = static_cast<int>(ctrl.size());
  const int p = degree;
  // A B-spline has exactly n + p + 1 knots. This test is also what keeps every index into the
  // knots and control points below in range.
  if (p < 1 || n <= p || static_cast<int>(knots.size()) != n + p + 1) return ctrl;
  // A weight list of another length than the control points is ignored and the curve taken as
  // unweighted.
  const bool rational = static_cast<int>(weights.size()) == n;
  auto eval = [&](double u) {
    // k ends as the knot span holding u. It stops at n - 1, so the curve's last parameter falls in
    // the last span instead of running past it.
    int k = p;
    while (k < n - 1 && u >= knots[k + 1]) ++k;
    std::vector<Point3> dpts(p + 1);
    std::vector<double> w(p + 1);
    // Only p + 1 control points act on a span. They are multiplied by their weights here, blended
    // along with the weights, and divided by the blended weight at the end.
    for (int j = 0; j <= p; ++j) {
      w[j] = rational ? weights[j + k - p] : 1;
      dpts[j] = ctrl[j + k - p] * w[j];
    }
    // Each round blends neighbours in place. j runs downwards because dpts[j] needs dpts[j - 1] as
    // the round before left it.
    for (int r = 1; r <= p; ++r)
      for (int j = p; j >= r; --j) {
        double den = knots[j + 1 + k - r] - knots[j + k - p];
        // Repeated knots make the denominator zero; a is then 0, which takes the left neighbour
        // unchanged instead of dividing by zero.
        double a = den == 0 ? 0 : (u - knots[j + k - p]) / den;
        dpts[j] = dpts[j - 1] * (1 - a) + dpts[j] * a;
        w[j] = w[j - 1] * (1 - a) + w[j] * a;
      }
    return w[p] == 0 ? dpts[p] : dpts[p] * (1 / w[p]);
  };
  const double u0 = knots[p], u1 = knots[n];
  // Degree 3 with 7 control points has 4 spans; at 16 samples each that gives 64 steps, so 65
  // points.
  const int steps = std::max(2, (n - p) * samplesPerSpan);
  for (int i = 0; i <= steps; ++i) out.push_back(eval(u0 + (u1 - u0) * i / steps));
  return out;
}

// Finds the affine map by placing the block's origin and its two unit points: the differences are
// the matrix rows, the placed origin its translation. Base (2,0), x scale 3, rotation 90 and
// insertion (10,5), unmirrored, place the origin at (10,-1) and (1,0) at (10,2), so the first row
// is (0,3).
QTransform Pass::BlockMap(const Insert& ins, const BlockDef& b, int col, int row) {
  const double rot = degToRad(ins.rotation), c = std::cos(rot), s = std::sin(rot);
  // Column and row offsets are turned with the reference but not multiplied by its scales.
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

// Everything here is resolved against the outer context, so ByBlock colours and linetypes and
// layer "0" pass down through nested references level by level. Highlight and grip marks come
// along with the copy.
Ctx Pass::InnerOf(const Entity& ref, const Ctx& ctx, const QTransform& blockToParent) const {
  Ctx inner = ctx;
  // QTransform products apply the left factor first: block to parent, then parent to screen.
  inner.toScreen = blockToParent * ctx.toScreen;
  inner.inBlock = true;
  const Layer* refLayer = EffectiveLayer(ref, ctx);
  inner.blockLayer = refLayer ? refLayer->name : ref.layer;
  // A nested reference on layer "0" also keeps the off state that its own parent handed down.
  inner.blockLayerOff = (refLayer && refLayer->off) || (ctx.inBlock && ref.layer == names::zero() && ctx.blockLayerOff);
  inner.byBlockColor = ColorOf(ref, ctx);
  inner.byBlockLinetype = LinetypeNameOf(ref, ctx);
  inner.depth = ctx.depth + 1;
  return inner;
}

void Pass::DrawBlockEntities(const BlockDef& b, const QTransform& blockToParent, const Entity& ref, const Ctx& ctx) {
  const Ctx inner = InnerOf(ref, ctx, blockToParent);
  for (const auto& be : b.entities)
    if (!be->erased()) Draw(*be, inner);
}

// Only a frozen layer stops the whole reference. A layer that is off is passed on through
// blockLayerOff instead, so that entities on other layers of the block can still show.
void Pass::DrawInsert(const Insert& ins, const Ctx& ctx) {
  const Layer* l = EffectiveLayer(ins, ctx);
  if (l && l->frozen()) return;
  const BlockDef* b = d_.blocks().find(ins.blockName);
  if (b && ctx.depth < kMaxBlockDepth && !InCycle(*b)) {
    // Column and row counts of zero or less draw a single copy.
    for (int col = 0; col < std::max<int>(1, ins.columnCount); ++col)
      for (int row = 0; row < std::max<int>(1, ins.rowCount); ++row)
        DrawBlockEntities(*b, BlockMap(ins, *b, col, row), ins, ctx);
  }
  // Attributes stand in world coordinates of their own.
  const Ctx attribs = InnerOf(ins, ctx, QTransform());
  // Attributes are drawn once for the whole array, outside the loop over columns and rows, and
  // even if the block is not found.
  for (const auto& a : ins.attribs)
    if (!a->erased()) Draw(*a, attribs);
}

// Walks the blocks reachable through insertions and asks whether the walk comes back to the start.
// A block that merely contains a reference to a cyclic one is not cyclic itself: its other
// entities are drawn, and the inner reference is refused when its turn comes.
bool Pass::InCycle(const BlockDef& start) {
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
      // Queuing each block once ends the walk even when it meets a cycle that does not pass
      // through the start.
      if (seen.insert(t).second) todo.push_back(t);
    }
  }
  cyclic_.emplace(&start, cycle);
  return cycle;
}

QPolygonF Pass::ScreenPolygon(const std::vector<Point3>& pts, const QTransform& t) const {
  QPolygonF poly;
  for (const Point3& q : pts) poly << Map(t, q);
  return poly;
}

// Takes the corners in order round the outline, without repeating the first; there must be at
// least one. With filling switched off only the outline is stroked.
void Pass::DrawFilledOutline(const std::vector<QPointF>& pts, const Entity& e, const Ctx& ctx) {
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

// All edges of a path go into one point list, so a gap between two edges is bridged by a straight
// line. The points are flattened in the hatch's own plane and mapped to the screen at the end.
std::vector<QPointF> Pass::HatchPathPoints(const HatchPath& path, const Hatch& h, const QTransform& t) const {
  if (path.isPolyline()) return BulgePath(path.points, path.bulges, true, h.elevation, h.extrusion, t);
  std::vector<Point2> flat;
  // The pixel tolerance in local units; the lower bound on the scale avoids a division by zero.
  const double tol = kArcTolerancePixels / std::max(ScaleOf(t), 1e-300);
  for (const HatchEdge& edge : path.edges) {
    switch (edge.kind) {
      case HatchEdge::LineEdge:
        // Consecutive edges usually share an end point, which is then kept once.
        if (flat.empty() || !(flat.back() == edge.start)) flat.push_back(edge.start);
        flat.push_back(edge.end);
        break;
      case HatchEdge::ArcEdge:
      case HatchEdge::EllipseEdge: {
        const double major =
            edge.kind == HatchEdge::ArcEdge ? edge.radius : std::hypot(edge.majorAxis.x, edge.majorAxis.y);
        const double axisAngle = edge.kind == HatchEdge::ArcEdge ? 0 : std::atan2(edge.majorAxis.y, edge.majorAxis.x);
        const double minor = edge.kind == HatchEdge::ArcEdge ? edge.radius : major * edge.ratio;
        double a0 = degToRad(edge.startAngle), a1 = degToRad(edge.endAngle);
        // Clockwise edges carry their angles measured the other way round: 30 to 90 becomes -30 to
        // -90, a sweep of -60 degrees.
        if (!edge.ccw) {
          a0 = -a0;
          a1 = -a1;
        }
        // The sweep must run in the edge's direction, so whole turns are added or taken away until
        // its sign fits. Equal start and end angles thus give a full turn.
        double sweep = a1 - a0;
        if (edge.ccw) {
          while (sweep <= 0) sweep += kTwoPi;
        } else {
          while (sweep >= 0) sweep -= kTwoPi;
        }
        if (std::abs(sweep) > kTwoPi) sweep = sweep > 0 ? kTwoPi : -kTwoPi;
        // The angle whose chord strays from the arc by just the tolerance. Radius 100 at one pixel
        // per unit gives about 0.155 radians, so a full circle takes 41 pieces. Radii within the
        // tolerance use a fixed step, where the formula would be of no use.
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
        std::vector<Point3> pts =
            ctrl.empty() ? std::vector<Point3>{} : SplinePoints(edge.degree, edge.knots, ctrl, edge.weights, 16);
        // Fit points serve only when the edge has no control points, since SplinePoints hands back
        // the control points when it cannot evaluate them.
        if (pts.empty())
          for (const Point2& q : edge.fitPoints) pts.push_back({q.x, q.y, 0});
        for (const Point3& q : pts) flat.push_back(q.xy());
        break;
      }
    }
  }
  std::vector<QPointF> out;
  // With the normal along Z the plane's coordinates are already world coordinates, and the
  // elevation does not show in a plan view.
  const bool flatPlane = IsZAxis(h.extrusion);
  for (const Point2& q : flat)
    out.push_back(flatPlane ? Map(t, q) : Map(t, ocsToWcs({q.x, q.y, h.elevation}, h.extrusion)));
  return out;
}

void Pass::DrawHatch(const Hatch& h, const Ctx& ctx) {
  const QTransform& t = ctx.toScreen;
  Look look = LookOf(h, ctx, ScaleOf(t));
  // The entity's linetype plays no part in a hatch; pattern lines bring dashes of their own.
  look.dashes.clear();
  QPainterPath area;
  // With the odd-even rule a path inside another becomes a hole, whichever way either one runs.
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
    if (fill_ && h.solidFill)
      Fill(area, look, look.color);
    else {
      UsePen(look);
      // drawPath also fills with the current brush, which must be off to leave just the boundary.
      p_.setBrush(Qt::NoBrush);
      p_.drawPath(area);
    }
    return;
  }
  // Pattern lines: each family of parallel lines (already scaled and
  // turned in the file) cut to the boundary.
  p_.save();
  // The pattern lines are drawn across the whole bounding box and cut by this clip; restoring the
  // painter at the end takes it off again.
  p_.setClipPath(area);
  UsePen(look);
  const QTransform inv = t.inverted();
  // The pattern is defined in local units, so the screen box is taken back there to find which
  // lines can cross it.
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
    // The signed distance between neighbouring lines, the offset's part across them. Families
    // closer than 1.5 pixels are left out, which also keeps a zero step away from the divisions
    // below.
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
    // Angle 0, offset (0,5) and a box from 12 to 31 across the lines give 2.4 to 6.2, so k runs
    // from 1 to 8, with a spare line on either side. Taking min and max of the quotients allows
    // for a negative step.
    const long k0 = static_cast<long>(std::floor(std::min(s0 / step, s1 / step))) - 1;
    const long k1 = static_cast<long>(std::ceil(std::max(s0 / step, s1 / step))) + 1;
    if (k1 - k0 > 5000) {
      tooDense = true;
      continue;
    }
    double patternLength = 0;
    for (double dash : pl.dashes) patternLength += std::abs(dash);
    // A pattern of zero length fails this test too, so the division by patternLength is reached
    // only with a positive length.
    const bool dashed = !pl.dashes.empty() && patternLength * ppu >= kFinestPatternPixels;
    for (long k = k0; k <= k1; ++k) {
      // The offset's part along the line shifts the dashes from one line to the next, as in
      // brickwork.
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
      // Start is the last pattern repeat at or before t0, so dashes stay fixed to the drawing as
      // the view moves. With dashes 3 and -1 and t0 at -5 it is -8. Dash expects its pattern in
      // pixels, hence px.
      Dash({at(start), at(t1)}, px, pieces, dots);
      lines.insert(lines.end(), pieces.begin(), pieces.end());
      // Dots become half-pixel lines so that they go out in the same drawLines call.
      for (const QPointF& dot : dots) lines.emplace_back(dot, dot + QPointF(0.5, 0));
    }
  }
  if (!lines.empty()) p_.drawLines(lines.data(), static_cast<int>(lines.size()));
  // However many families were left out, one translucent wash over the area stands in for them.
  if (tooDense) {
    QColor c = look.color;
    c.setAlpha(90);
    p_.fillPath(area, c);
  }
  p_.restore();
}

void Pass::DrawImage(const Image& img, const Ctx& ctx) {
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
  if (const ImageDef* def = d_.imageDef(img.imageDef))
    path = DrawingRenderer::ResolveImagePath(def->fileName, opt_.drawingFolder);
  // Pixel (x right, y down from the top edge) to world, then to screen.
  const double rows = img.size.y;
  // Image rows count downwards from the top edge while the V vector points up, hence the minus
  // signs and the shift by the full height. Insertion (100,200), V (0,0.5) and 400 rows put pixel
  // (0,0) at (100,400).
  const QTransform pixelToWorld(img.uVector.x, img.uVector.y, -img.vVector.x, -img.vVector.y,
                                img.insertion.x + img.vVector.x * rows, img.insertion.y + img.vVector.y * rows);
  const QTransform full = pixelToWorld * t;
  bool drawn = false;
  if ((img.displayFlags & 1) && !path.empty()) {
    int reduction = 1;
    const QImage& picture = images_.Get(path, ScaleOf(full), reduction);
    if (!picture.isNull()) {
      // The cache may return a picture of another size than the drawing states. Stretching it
      // makes up for that: 1000 columns standing for 4000 are scaled by 4.
      const QTransform fit = QTransform::fromScale(img.size.x / picture.width(), img.size.y / picture.height());
      QPainterPath clip;
      clip.addPolygon(frame);
      clip.closeSubpath();
      p_.save();
      // The clip is in screen pixels, so it has to be set before the transform changes to the
      // picture's.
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

void Pass::DrawRaw(const RawEntity& r, const Ctx& ctx) {
  const std::string_view type = r.dxfType();
  const QTransform& t = ctx.toScreen;
  RawReader raw{r.tags};
  if (type == "MTEXT") {
    DrawMText(r, ctx);
  } else if (type == "DIMENSION") {
    // The dimension's picture is its anonymous block, in world coordinates.
    const BlockDef* b = d_.blocks().find(raw.Text(2));
    // The identity map leaves the block's coordinates as they are. The dimension takes the place
    // of the reference, so its layer and colour are what the block's entities inherit.
    if (b && ctx.depth < kMaxBlockDepth) DrawBlockEntities(*b, QTransform(), r, ctx);
  } else if (type == "ELLIPSE") {
    // The major axis end is relative to the centre, and the minor axis is the major turned a
    // quarter and scaled by the ratio. Major (10,0) with ratio 0.5 reaches (0,5) from the centre
    // at a parameter of a quarter turn.
    const Point3 c{raw.Real(10), raw.Real(20), raw.Real(30)};
    const Point2 major{raw.Real(11), raw.Real(21)};
    const double ratio = raw.Real(40, 1), p0 = raw.Real(41, 0), p1 = raw.Real(42, kTwoPi);
    // Parameters are in radians, and an end before the start wraps past a full turn: 5.5 to 1
    // sweeps about 1.78.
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
    // Control points define the curve; fit points are joined by straight lines only when there are
    // none.
    std::vector<Point3> ctrl = raw.Points(10);
    std::vector<Point3> pts =
        ctrl.empty() ? raw.Points(11)
                     : SplinePoints(static_cast<int>(raw.Real(71, 3)), raw.Reals(40), ctrl, raw.Reals(41), 16);
    std::vector<QPointF> screen;
    for (const Point3& q : pts) screen.push_back(Map(t, q));
    // Bit 1 of the flags marks a closed spline, whose end is joined back to its start.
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
      // A trace stores its last two corners crosswise, so they are swapped to go round the
      // outline; in stored order the sides would cross like a bow tie. A 3DFACE already stores its
      // corners in order.
      DrawFilledOutline({Map(t, c[0]), Map(t, c[1]), Map(t, c[3]), Map(t, c[2])}, r, ctx);
    } else {
      std::vector<QPointF> ring{Map(t, c[0]), Map(t, c[1]), Map(t, c[2]), Map(t, c[3]), Map(t, c[0])};
      Stroke(ring, LookOf(r, ctx, ScaleOf(t)));
    }
  }
}

// Only the grip's centre goes through the transform, so the squares stay 7 pixels wide at every
// zoom.
void Pass::DrawGrips(const Entity& e, const QTransform& t) {
  p_.setPen(QPen(QColor(0, 0, 0), 0));
  p_.setBrush(QColor(0, 0, 255));
  for (const Point3& g : DrawingRenderer::GripPoints(e)) {
    const QPointF c = Map(t, g);
    p_.drawRect(QRectF(c.x() - kGripHalf, c.y() - kGripHalf, 2 * kGripHalf, 2 * kGripHalf));
  }
}

}  // namespace dravik::cad::render
