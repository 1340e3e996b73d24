/*
 * Builds a small survey sheet in memory and, on request, saves it as DXF. A builder owns the
 * drawing: its constructor fills the tables of styles, linetypes and layers, which the entities
 * then refer to by name, and one method per theme adds the entities. These methods work in sheet
 * metres; the conversion to drawing coordinates happens as the geometry is stored. Take hands the
 * drawing over and leaves the builder empty, so it has to be the last call.
 */
#include "cad/window/sample_drawing.h"

#include <cmath>
#include <cstdio>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/geom/text_extents.h"

namespace dravik::cad {

namespace {

// Sheet coordinates (metres from the lower left corner) to drawing ones.
Point2 At(double x, double y) { return {kSampleLeft + x, kSampleBottom + y}; }
// Only x and y are shifted; z goes through unchanged, so a height stays a real height.
Point3 At3(double x, double y, double z = 0) { return {kSampleLeft + x, kSampleBottom + y, z}; }

class SheetBuilder {
 public:
  SheetBuilder() : d_(std::make_unique<Drawing>()) {
    d_->setVariable("USERR1", VarValue(500.0));
    d_->setVariable("LTSCALE", VarValue(1.0));
    TextStyle& hz = d_->textStyles().edit(d_->addTextStyle("HZ"));
    hz.font = "tssdeng.shx";
    hz.bigFont = "hztxt.shx";
    hz.widthFactor = 0.8;
    Linetype& dashed = d_->linetypes().edit(d_->addLinetype("DASHED"));
    dashed.description = "__ __ __ __";
    // A positive length is a dash and a negative one a gap; patternLength is the sum of their
    // sizes, 4 + 2 = 6.
    dashed.dashes = {4, -2};
    dashed.patternLength = 6;
    const std::pair<const char*, int> layers[] = {{"TK", 7},  {"JMD", 4},  {"DLSS", 2}, {"DGX", 34},
                                                  {"GCD", 1}, {"SXSS", 5}, {"ZJ", 7}};
    for (const auto& [name, color] : layers)
      d_->layers().edit(d_->addLayer(name)).color = static_cast<std::int16_t>(color);
  }

  std::unique_ptr<Drawing> Take() { return std::move(d_); }

  void Frame() {
    Polygon("TK", {{0, 0}, {kSampleSize, 0}, {kSampleSize, kSampleSize}, {0, kSampleSize}}, {}, nullptr);
    Label("TK", "幸福村", At3(kSampleSize / 2, kSampleSize + 6), 6, TextHAlign::Center);
    Label("TK", "1:500", At3(kSampleSize / 2, -9), 4, TextHAlign::Center);
    Label("TK", "某某测绘院 测制", At3(kSampleSize, -9), 3, TextHAlign::Right);
  }

  void Houses() {
    struct House {
      std::vector<Point2> corners;
      const char* structure;
    };
    const House houses[] = {
        {{{20, 30}, {45, 30}, {45, 48}, {20, 48}}, "砼4"},
        {{{55, 30}, {75, 30}, {75, 45}, {55, 45}}, "混3"},
        {{{20, 60}, {38, 60}, {38, 80}, {20, 80}}, "砖1"},
        {{{55, 60}, {85, 60}, {85, 75}, {70, 75}, {70, 85}, {55, 85}}, "砼2"},
    };
    for (const House& h : houses) {
      Polygon("JMD", h.corners, {}, "141101");
      // The label stands at the mean of the corners, not at the centre of area. For the L-shaped
      // house that gives (70, 73.3), still inside the walls; a more deeply notched outline could
      // put its label outside.
      Point2 c{0, 0};
      for (const Point2& p : h.corners) c = c + p;
      c = c * (1.0 / h.corners.size());
      Label("JMD", h.structure, At3(c.x, c.y), 2, TextHAlign::Center, TextVAlign::Middle);
    }
  }

  void Road() {
    Path("DLSS", {{0, 90}, {kSampleSize, 90}}, "164100");
    Path("DLSS", {{0, 100}, {kSampleSize, 100}}, "164100");
    // No feature code is passed for the centre line, so it gets no extended data.
    LwPolyline& centre = Path("DLSS", {{0, 95}, {kSampleSize, 95}}, nullptr);
    centre.linetype = "DASHED";
    Label("ZJ", "解放路", At3(40, 95), 4, TextHAlign::Center, TextVAlign::Middle);
  }

  // A hill about (170, 180): contours every metre from 41 to 49.
  void Contours() {
    const Point2 top{170, 180};
    for (int h = 41; h <= 49; ++h) {
      // The radius falls by 7 per metre of height, from 63 at 41 to 7 at 49.
      const double r = (50 - h) * 7;
      std::vector<Point2> pts;
      for (int k = 0; k < 36; ++k) {
        const double a = k * kPi / 18;
        // The ripple gives three lobes and changes the radius by at most 8 percent. Its factor
        // depends on the angle alone, so neighbouring contours keep their proportion and cannot
        // cross.
        const double rr = r * (1 + 0.08 * std::sin(3 * a));
        pts.push_back({top.x + rr * std::cos(a), top.y + rr * std::sin(a)});
      }
      const bool index = h % 5 == 0;
      LwPolyline& c = Polygon("DGX", pts, {}, index ? "201102" : "201101");
      c.elevation = h;
      if (index) c.color = 3;
      d_->touch(c);
    }
    // The index contour's height, on a wipeout that clears the line under it.
    const double r45 = 5 * 7 * (1 + 0.08 * std::sin(0.0));
    // This is the first vertex (k = 0) of the 45 contour: radius 35, hence (205, 180). The radius
    // formula is repeated here, so a change to it above must be made here too, or the label leaves
    // its line.
    const Point2 at{top.x + r45, top.y};
    auto wipe = std::make_unique<Image>(true);
    wipe->layer = "DGX";
    // Half of the 6 by 3.6 size is taken off to centre the wipeout on the label. It is added after
    // the contours and before the text, as it must cover the line but not the number.
    wipe->insertion = At3(at.x - 3, at.y - 1.8);
    wipe->uVector = {6, 0, 0};
    wipe->vVector = {0, 3.6, 0};
    wipe->size = {1, 1};
    wipe->displayFlags = 7;
    wipe->clipping = true;
    wipe->clipType = 1;
    // With an image size of one by one, corners at minus and plus a half take in the whole of it.
    wipe->clipVertices = {{-0.5, -0.5}, {0.5, 0.5}};
    d_->add(std::move(wipe));
    Text& label = Label("DGX", "45", At3(at.x, at.y), 3, TextHAlign::Center, TextVAlign::Middle);
    label.color = 3;
  }

  void ElevationPoints() {
    BlockDef& gc200 = d_->addBlock("gc200", {0, 0, 0});
    auto dot = std::make_unique<Circle>(Point3{0, 0, 0}, 0.5);
    // The dot takes its colour from the reference that places it.
    dot->color = kColorByBlock;
    d_->addToBlock(gc200, std::move(dot));
    const Point3 points[] = {{30, 120, 40.12}, {70, 140, 41.35},  {100, 215, 43.87},
                             {130, 60, 39.56}, {235, 115, 42.08}, {170, 180, 50.26}};
    for (const Point3& p : points) {
      auto ins = std::make_unique<Insert>();
      ins->blockName = "gc200";
      ins->layer = "GCD";
      ins->insertion = At3(p.x, p.y, p.z);
      // Scaled by half, the block's circle of radius 0.5 is drawn with radius 0.25.
      ins->xScale = ins->yScale = 0.5;
      Entity& point = d_->add(std::move(ins));
      d_->setXData(point, {XItem(1001, "south"), XItem(1000, "202101")});
      char height[32];
      std::snprintf(height, sizeof height, "%.2f", p.z);
      Text& t = Label("GCD", height, At3(p.x + 0.6, p.y, p.z), 1, TextHAlign::Left, TextVAlign::Middle);
      t.widthFactor = 0.8;
      // Label placed the text before its width factor was changed, so its points are worked out
      // again.
      syncTextPoints(t, false);
      d_->touch(t);
      d_->setXData(t, {XItem(1001, "south"), XItem(1000, "202111")});
    }
  }

  void Pond() {
    const std::vector<Point2> shore = {{185, 25}, {225, 25}, {235, 40}, {225, 60}, {190, 62}, {178, 45}};
    // One bulge per shore point, each for the side that starts there; the last belongs to the
    // closing side. A bulge is the tangent of a quarter of the arc's angle, so 0 is straight and
    // 0.3 turns about 67 degrees.
    const std::vector<double> bulges = {0, 0.3, 0.2, 0, 0.25, 0.1};
    Polygon("SXSS", shore, bulges, "186100");
    auto hatch = std::make_unique<Hatch>();
    hatch->layer = "SXSS";
    hatch->patternName = "_USER";
    hatch->solidFill = false;
    hatch->patternType = 0;
    hatch->patternAngle = 45;
    HatchPath path;
    path.flags = 2 | 1;
    // The hatch carries its own copy of the boundary, converted here because it does not go
    // through Path.
    for (const Point2& p : shore) path.points.push_back(At(p.x, p.y));
    path.bulges = bulges;
    hatch->paths.push_back(path);
    HatchPatternLine line;
    line.angle = 45;
    line.base = At(0, 0);
    // The step from one line to the next is square to the 45 degree direction and 3 long, about
    // (-2.12, 2.12), so the lines stand 3 units apart.
    line.offset = {-3 * std::sin(kPi / 4), 3 * std::cos(kPi / 4)};
    hatch->patternLines.push_back(line);
    hatch->seeds.push_back(At(205, 40));
    d_->add(std::move(hatch));
    Label("ZJ", "清水塘", At3(206, 43), 3, TextHAlign::Center, TextVAlign::Middle);
  }

  void Names() {
    Label("ZJ", "幸福村", At3(60, 200), 6, TextHAlign::Center, TextVAlign::Middle);
    Label("ZJ", "村委会", At3(32.5, 52), 1.5, TextHAlign::Center, TextVAlign::Middle);
  }

 private:
  LwPolyline& Path(const char* layer, const std::vector<Point2>& pts, const char* code) {
    auto pl = std::make_unique<LwPolyline>();
    pl->layer = layer;
    for (const Point2& p : pts) pl->points.push_back(At(p.x, p.y));
    // The drawing owns the polyline from here on; callers finish it through the returned
    // reference.
    LwPolyline& added = d_->add(std::move(pl));
    if (code) d_->setXData(added, {XItem(1001, "SOUTH"), XItem(1000, code)});
    return added;
  }

  LwPolyline& Polygon(const char* layer, const std::vector<Point2>& pts, const std::vector<double>& bulges,
                      const char* code) {
    LwPolyline& pl = Path(layer, pts, code);
    // The closing side is implied, so callers do not repeat the first point.
    pl.closed = true;
    pl.bulges = bulges;
    d_->touch(pl);
    return pl;
  }

  Text& Label(const char* layer, const char* text, Point3 at, double height, TextHAlign h,
              TextVAlign v = TextVAlign::Baseline) {
    auto t = std::make_unique<Text>();
    t->layer = layer;
    t->text = text;
    t->height = height;
    t->style = "HZ";
    t->halign = h;
    t->valign = v;
    t->insertion = at;
    // Both points start at the requested place; for justified text they are then brought into
    // line, which needs the text, height, style and alignment set first.
    t->alignPoint = at;
    if (t->usesAlignPoint()) syncTextPoints(*t, false);
    return d_->add(std::move(t));
  }

  std::unique_ptr<Drawing> d_;
};

}  // namespace

std::unique_ptr<Drawing> MakeSampleDrawing() {
  SheetBuilder b;
  b.Frame();
  b.Road();
  b.Contours();
  b.Houses();
  b.Pond();
  b.ElevationPoints();
  b.Names();
  return b.Take();
}

void WriteSampleDrawing(const std::string& path) { writeDxfFile(*MakeSampleDrawing(), path); }

}  // namespace dravik::cad
