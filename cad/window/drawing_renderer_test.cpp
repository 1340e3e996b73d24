#include "cad/window/drawing_renderer.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "cad/db/entities.h"
#include "cad/window/aci_palette.h"
#include "cad/window/render_pass.h"
#include "cad/window/sample_drawing.h"
#include "cad/window/view_render.h"
#include "cad/window/window_testutil.h"
#include "testsupport/qt_app.h"

namespace dravik::cad {
namespace {

const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 255, 0), kCyan(0, 255, 255), kBlue(0, 0, 255),
    kWhite(255, 255, 255);

// A 400 x 400 pixel view of the square (0,0)-(100,100): 4 pixels a unit.
class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::EnsureQtApp(); }

  QImage Render(const RenderOptions& options = {}) { return RenderDrawing(d, {50, 50}, 100, {400, 400}, options); }
  static QPoint S(double x, double y) {
    return {static_cast<int>(std::lround(4 * x)), static_cast<int>(std::lround(400 - 4 * y))};
  }
  // The screen rectangle of a drawing rectangle.
  static QRect R(double x0, double y0, double x1, double y1) { return QRect(S(x0, y1), S(x1, y0)); }
  // A band of pixels along a horizontal drawing line from x0 to x1.
  static QRect Row(double y, double x0, double x1) { return R(x0, y - 0.5, x1, y + 0.5); }

  Line& AddLine(Point3 a, Point3 b, const char* layer = "0") {
    auto l = std::make_unique<Line>(a, b);
    l->layer = layer;
    return d.add(std::move(l));
  }

  Drawing d;
};

TEST_F(RenderFixture, ColoursFollowLayerBlockAndTrueColour) {
  d.layers().edit(d.addLayer("L1")).color = 1;
  d.layers().edit(d.addLayer("L2")).color = 2;
  d.layers().edit(d.addLayer("L3")).color = 3;
  AddLine({5, 10, 0}, {95, 10, 0}, "L1");
  AddLine({5, 20, 0}, {95, 20, 0}, "L1").color = 5;
  Line& orange = AddLine({5, 30, 0}, {95, 30, 0}, "L1");
  orange.color = 30;
  orange.trueColor = 0xFF8000;
  BlockDef& b = d.addBlock("B", {0, 0, 0});
  auto byBlock = std::make_unique<Line>(Point3{0, 0, 0}, Point3{20, 0, 0});
  byBlock->color = kColorByBlock;
  d.addToBlock(b, std::move(byBlock));
  d.addToBlock(b, std::make_unique<Line>(Point3{0, 10, 0}, Point3{20, 10, 0}));  // layer 0, ByLayer
  auto own = std::make_unique<Line>(Point3{0, 20, 0}, Point3{20, 20, 0});
  own->layer = "L3";
  d.addToBlock(b, std::move(own));
  auto ins = std::make_unique<Insert>();
  ins->blockName = "B";
  ins->layer = "L2";
  ins->color = 5;
  ins->insertion = {10, 50, 0};
  ins->xScale = ins->yScale = 2;  // the block's rows land at y 50, 70, 90
  d.add(std::move(ins));

  QImage img = Render();
  KeepScreenshot(img, "colours");
  struct Expect {
    const char* what;
    QRect row;
    QColor color;
  } expects[] = {
      {"ByLayer", Row(10, 10, 90), kRed},
      {"own colour", Row(20, 10, 90), kBlue},
      {"true colour", Row(30, 10, 90), QColor(255, 128, 0)},
      {"ByBlock takes the reference's colour", Row(50, 12, 48), kBlue},
      {"layer 0 takes the reference's layer", Row(70, 12, 48), kYellow},
      {"own layer inside a block", Row(90, 12, 48), kGreen},
  };
  for (const auto& e : expects) {
    SCOPED_TRACE(e.what);
    EXPECT_GT(CountPixels(img, e.row, Near(e.color)), 100);
  }
}

// A block that inserts itself (here four times over, or through another
// block) draws nothing and costs no more than one look at its references;
// a sound block beside it draws.
TEST_F(RenderFixture, BlocksThatInsertThemselvesDrawNothing) {
  auto insertOf = [](const char* name, Point3 at) {
    auto ins = std::make_unique<Insert>();
    ins->blockName = name;
    ins->insertion = at;
    return ins;
  };
  BlockDef& self = d.addBlock("SELF");
  d.addToBlock(self, std::make_unique<Line>(Point3{0, 0, 0}, Point3{30, 0, 0}));
  for (int i = 0; i < 4; ++i) d.addToBlock(self, insertOf("SELF", {0, 1.0 * i, 0}));
  BlockDef& a = d.addBlock("A");
  BlockDef& b = d.addBlock("B");
  d.addToBlock(a, std::make_unique<Line>(Point3{0, 0, 0}, Point3{30, 0, 0}));
  d.addToBlock(a, insertOf("B", {}));
  d.addToBlock(b, insertOf("A", {}));
  BlockDef& sound = d.addBlock("SOUND");
  d.addToBlock(sound, std::make_unique<Line>(Point3{0, 0, 0}, Point3{30, 0, 0}));
  d.addToBlock(sound, insertOf("SELF", {}));  // holds a broken one: only that part is missing
  d.add(insertOf("SELF", {10, 20, 0}));
  d.add(insertOf("A", {10, 50, 0}));
  d.add(insertOf("SOUND", {10, 80, 0}));
  QImage img = Render();
  EXPECT_EQ(CountPixels(img, R(5, 15, 95, 30), NotBackground), 0);
  EXPECT_EQ(CountPixels(img, R(5, 45, 95, 60), NotBackground), 0);
  EXPECT_GT(CountPixels(img, Row(80, 12, 38), NotBackground), 80);
}

TEST_F(RenderFixture, LayersOffOrFrozenHideTheirEntities) {
  d.layers().edit(d.addLayer("Off")).off = true;
  d.layers().edit(d.addLayer("Frozen")).setFrozen(true);
  d.layers().edit(d.addLayer("L3")).color = 3;
  AddLine({5, 10, 0}, {95, 10, 0}, "Off");
  AddLine({5, 20, 0}, {95, 20, 0}, "Frozen");
  BlockDef& b = d.addBlock("B", {0, 0, 0});
  d.addToBlock(b, std::make_unique<Line>(Point3{0, 0, 0}, Point3{40, 0, 0}));
  auto own = std::make_unique<Line>(Point3{0, 5, 0}, Point3{40, 5, 0});
  own->layer = "L3";
  d.addToBlock(b, std::move(own));
  for (auto [layer, y] : {std::pair{"Off", 40.0}, std::pair{"Frozen", 70.0}}) {
    auto ins = std::make_unique<Insert>();
    ins->blockName = "B";
    ins->layer = layer;
    ins->insertion = {10, y, 0};
    d.add(std::move(ins));
  }
  QImage img = Render();
  EXPECT_EQ(CountPixels(img, Row(10, 0, 100), NotBackground), 0);
  EXPECT_EQ(CountPixels(img, Row(20, 0, 100), NotBackground), 0);
  // A reference on a layer that is off hides what lies on layer 0 in its
  // block, not what has a layer of its own; a frozen one hides everything.
  EXPECT_EQ(CountPixels(img, Row(40, 12, 48), NotBackground), 0);
  EXPECT_GT(CountPixels(img, Row(45, 12, 48), Near(kGreen)), 100);
  EXPECT_EQ(CountPixels(img, R(0, 65, 100, 80), NotBackground), 0);
}

TEST_F(RenderFixture, LinetypeDashesScaleWithLtscale) {
  Linetype& dashed = d.linetypes().edit(d.addLinetype("DASHED"));
  dashed.dashes = {5, -5};
  dashed.patternLength = 10;
  AddLine({0, 50, 0}, {100, 50, 0}).linetype = "DASHED";
  auto runs = [&](const QImage& img) {
    int changes = 0;
    bool last = false;
    for (int x = 0; x < 400; ++x) {
      bool on = NotBackground(img.pixel(x, 200));
      if (x > 0 && on != last) ++changes;
      last = on;
    }
    return changes;
  };
  d.setVariable("LTSCALE", VarValue(1.0));
  EXPECT_GE(runs(Render()), 18);  // ten dashes of 20 pixels
  // Dashes closer than the eye can part are drawn solid.
  d.setVariable("LTSCALE", VarValue(0.05));
  EXPECT_EQ(runs(Render()), 0);
  EXPECT_GT(CountPixels(Render(), Row(50, 1, 99), NotBackground), 380);
}

TEST_F(RenderFixture, HatchesFillOrDrawTheirPatternInsideTheBoundary) {
  auto square = [](double x0, double y0, double x1, double y1) {
    HatchPath p;
    p.flags = 3;
    p.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return p;
  };
  auto solid = std::make_unique<Hatch>();
  solid->color = 1;
  solid->paths.push_back(square(10, 10, 40, 40));
  d.add(std::move(solid));
  auto lines = std::make_unique<Hatch>();
  lines->color = 3;
  lines->solidFill = false;
  lines->patternName = "_USER";
  lines->paths.push_back(square(60, 10, 90, 40));
  HatchPatternLine pl;
  pl.angle = 0;
  pl.base = {0, 0};
  pl.offset = {0, 5};
  lines->patternLines.push_back(pl);
  d.add(std::move(lines));

  QImage img = Render();
  KeepScreenshot(img, "hatches");
  const QRect inside = R(12, 12, 38, 38);
  EXPECT_EQ(CountPixels(img, inside, Near(kRed)), inside.width() * inside.height());
  // Lines every 5 units (20 pixels) at y = 15, 20, ... 35, nothing between.
  for (double y : {15.0, 20.0, 25.0, 30.0, 35.0}) EXPECT_GT(CountPixels(img, Row(y, 62, 88), Near(kGreen)), 90);
  EXPECT_EQ(CountPixels(img, R(62, 16, 88, 19), NotBackground), 0);
  EXPECT_EQ(CountPixels(img, R(92, 10, 100, 40), NotBackground), 0);
}

TEST_F(RenderFixture, WipeoutMasksWhatLiesBehindItInDrawOrder) {
  Line& behind = AddLine({0, 50, 0}, {100, 50, 0});
  behind.color = 1;
  auto wipe = std::make_unique<Image>(true);
  wipe->insertion = {40, 40, 0};
  wipe->uVector = {20, 0, 0};
  wipe->vVector = {0, 20, 0};
  wipe->size = {1, 1};
  Entity& w = d.add(std::move(wipe));
  Line& front = AddLine({50, 0, 0}, {50, 100, 0});
  front.color = 3;

  RenderOptions noFrames;
  noFrames.wipeoutFrames = false;
  QImage img = Render(noFrames);
  KeepScreenshot(img, "wipeout");
  EXPECT_EQ(CountPixels(img, Row(50, 41, 49), Near(kRed)), 0);
  EXPECT_GT(CountPixels(img, Row(50, 5, 35), Near(kRed)), 100);
  EXPECT_GT(CountPixels(img, R(49.5, 42, 50.5, 58), Near(kGreen)), 50);

  // Sent to the back, the wipeout hides nothing.
  std::vector<Entity*> order{&w, &behind, &front};
  noFrames.drawOrder = &order;
  img = Render(noFrames);
  EXPECT_GT(CountPixels(img, Row(50, 41, 49), Near(kRed)), 20);
  // With frames shown its outline is drawn.
  RenderOptions frames;
  img = Render(frames);
  EXPECT_GT(CountPixels(img, Row(40, 41, 59), NotBackground), 60);
}

TEST_F(RenderFixture, RasterImagesJpgAndTiffAreDrawnClippedOrFramed) {
  QTemporaryDir dir;
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(QColor(255, 0, 0));
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));
  ASSERT_TRUE(picture.save(dir.filePath("tile.jpg"), "JPG", 100));
  ASSERT_TRUE(picture.save(dir.filePath("tile.tif"), "TIFF"));

  auto place = [&](const std::string& file, Point3 at, bool clipLeftHalf) {
    ImageDef& def = d.addImageDef(file, file, {40, 20});
    auto img = std::make_unique<Image>();
    img->imageDef = def.handle;
    img->insertion = at;
    img->size = {40, 20};
    if (clipLeftHalf) {
      img->clipping = true;
      img->clipVertices = {{-0.5, -0.5}, {19.5, 19.5}};
    }
    d.add(std::move(img));
  };
  place("tile.jpg", {10, 70, 0}, false);
  place(dir.filePath("tile.tif").toStdString(), {10, 40, 0}, false);
  place("tile.tif", {55, 40, 0}, true);
  place("missing.jpg", {10, 5, 0}, false);

  RenderOptions options;
  options.drawingFolder = dir.path().toStdString();
  options.imageFrame = 0;
  QImage img = Render(options);
  KeepScreenshot(img, "images");
  // JPG beside the drawing (a name only), TIFF by its full path.
  EXPECT_GT(CountPixels(img, R(12, 72, 28, 88), Near(kRed)), 3000);
  EXPECT_GT(CountPixels(img, R(32, 72, 48, 88), Near(kBlue)), 3000);
  EXPECT_GT(CountPixels(img, R(12, 42, 28, 58), Near(kRed)), 3000);
  EXPECT_GT(CountPixels(img, R(32, 42, 48, 58), Near(kBlue)), 3000);
  // Clipped to its left half: the right half is not drawn.
  EXPECT_GT(CountPixels(img, R(57, 42, 73, 58), Near(kRed)), 3000);
  EXPECT_EQ(CountPixels(img, R(77, 42, 93, 58), NotBackground), 0);
  // A picture that cannot be read keeps its frame.
  EXPECT_GT(CountPixels(img, Row(5, 12, 48), NotBackground), 100);
  EXPECT_EQ(CountPixels(img, R(12, 7, 48, 23), NotBackground), 0);
}

TEST_F(RenderFixture, TextsShowInTheCjkFontWithinTheirBox) {
  EXPECT_TRUE(QFontInfo(QFont("Noto Sans CJK SC")).family().contains("Noto Sans CJK"));
  auto t = std::make_unique<Text>();
  t->text = "测绘";
  t->height = 10;
  t->insertion = {20, 50, 0};
  d.add(std::move(t));
  auto r = std::make_unique<RawEntity>("MTEXT");
  r->tags = {{10, "20"}, {20, "30"}, {30, "0"}, {40, "5"}, {71, "1"}, {1, "一行\\P{\\fSimSun;二行}"}};
  d.add(std::move(r));

  QImage img = Render();
  KeepScreenshot(img, "texts");
  // Two full-width characters: a box 20 by 10 units from (20, 50).
  const QRect box = R(20, 50, 40, 60);
  const int ink = CountPixels(img, box, NotBackground);
  EXPECT_GT(ink, box.width() * box.height() / 10);
  EXPECT_LT(ink, box.width() * box.height() * 2 / 3);
  EXPECT_EQ(CountPixels(img, R(42, 45, 60, 65), NotBackground), 0);
  // The MTEXT's two lines, the formatting codes dropped: the first below
  // its top-left insertion point, the second a line spacing lower.
  EXPECT_GT(CountPixels(img, R(20, 25, 30, 30), NotBackground), 40);
  EXPECT_GT(CountPixels(img, R(20, 16.7, 30, 21.7), NotBackground), 40);
  EXPECT_EQ(CountPixels(img, R(31, 14, 40, 31), NotBackground), 0);
}

// An MTEXT of the CAD host without a direction of its own runs along the
// X axis, whatever its columns (the embedded object after 101) give as
// their direction and place.
TEST_F(RenderFixture, AnMTextRunsAlongItsOwnDirectionNotItsColumns) {
  auto r = std::make_unique<RawEntity>("MTEXT");
  r->tags = {{10, "20"}, {20, "50"},  {30, "0"},   {40, "5"},   {71, "1"},  {1, "测绘测绘"}, {101, "Embedded Object"},
             {70, "1"},  {10, "1.0"}, {20, "0.0"}, {30, "0.0"}, {11, "20"}, {21, "50"},      {31, "0"},
             {71, "0"},  {73, "0"}};
  d.add(std::move(r));
  QImage img = Render();
  KeepScreenshot(img, "mtext_columns");
  EXPECT_GT(CountPixels(img, R(20, 45, 40, 50), NotBackground), 100);
  EXPECT_EQ(CountPixels(img, R(15, 51, 45, 80), NotBackground), 0);
}

TEST_F(RenderFixture, GrippedEntitiesShowTheirGrips) {
  Line& l = AddLine({20, 50, 0}, {80, 50, 0});
  RenderOptions options;
  options.gripped.insert(l.handle);
  QImage img = Render(options);
  for (double x : {20.0, 50.0, 80.0}) EXPECT_GT(CountPixels(img, R(x - 1, 49, x + 1, 51), Near(kBlue)), 20);
  EXPECT_EQ(CountPixels(Render(), R(19, 49, 21, 51), Near(kBlue)), 0);
}

// The sample sheet, whole: every kind of content is there in its colour.
TEST(SampleSheet, RendersItsContent) {
  testsupport::EnsureQtApp();
  auto d = MakeSampleDrawing();
  const Point2 centre{kSampleLeft + 125, kSampleBottom + 125};
  const double k = 1000.0 / 280;  // pixels a metre
  QImage img = RenderDrawing(*d, centre, 280, {1000, 1000});
  KeepScreenshot(img, "sample_sheet");
  auto rect = [&](double x0, double y0, double x1, double y1) {
    return QRect(QPoint(int(500 + (x0 - 125) * k), int(500 - (y1 - 125) * k)),
                 QPoint(int(500 + (x1 - 125) * k), int(500 - (y0 - 125) * k)));
  };
  EXPECT_GT(CountPixels(img, rect(18, 28, 47, 50), Near(AciColor(4))), 200) << "house outline";
  EXPECT_GT(CountPixels(img, rect(0, 89, 250, 91), Near(AciColor(2))), 800) << "road edge";
  EXPECT_GT(CountPixels(img, rect(130, 140, 210, 220), Near(AciColor(3))), 300) << "index contour";
  EXPECT_GT(CountPixels(img, rect(100, 110, 240, 250), Near(AciColor(34))), 1000) << "contours";
  EXPECT_GT(CountPixels(img, rect(190, 30, 225, 55), Near(AciColor(5))), 300) << "pond hatch";
  auto reddish = [](QRgb p) { return qRed(p) > 100 && qGreen(p) < 60 && qBlue(p) < 60; };
  EXPECT_GT(CountPixels(img, rect(28, 118, 36, 122), reddish), 5) << "elevation point";
  auto greyish = [](QRgb p) { return qRed(p) > 60 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); };
  EXPECT_GT(CountPixels(img, rect(40, 190, 80, 210), greyish), 500) << "village name";
}

// A view of much of a large drawing is drawn from its sketch: the picture
// is the one the entities themselves draw, made as the sketch is made and
// from the one kept, and every entity smaller than a pixel still marks
// its pixel in its colour; what is hidden or erased marks nothing.  A grid
// of cells 4.8 pixels apart, each holding one small thing, left of larger
// things.
TEST(SketchedView, MarksEverySmallEntityAsTheEntitiesDraw) {
  testsupport::EnsureQtApp();
  Drawing d;
  d.layers().edit(d.addLayer("OFF")).off = true;
  constexpr int kCells = 84, kColumns = 48;
  constexpr double kStep = 1000.0 / kCells;
  struct Small {
    Point2 at;  // where it marks: a point, a speck's box middle
    int color;  // 0: marks nothing
  };
  std::vector<Small> smalls;
  for (int i = 0; i < kColumns; ++i)
    for (int j = 0; j < kCells; ++j) {
      const double x = (i + 0.3) * kStep, y = (j + 0.6) * kStep;
      const int color = 1 + (i * 7 + j) % 6;
      switch ((i + 2 * j) % 5) {
        case 0: {
          auto p = std::make_unique<PointEntity>(Point3{x, y, 0});
          p->color = color;
          d.add(std::move(p));
          smalls.push_back({{x, y}, color});
          break;
        }
        case 1: {  // a house a pixel across, leaning
          auto pl = std::make_unique<LwPolyline>();
          pl->points = {{x, y}, {x + 2.2, y + 0.7}, {x + 1.6, y + 2.9}, {x - 0.5, y + 2.1}};
          pl->closed = true;
          pl->color = color;
          d.add(std::move(pl));
          smalls.push_back({{x + 0.85, y + 1.45}, color});
          break;
        }
        case 2: {  // lower than a pixel: not drawn
          auto t = std::make_unique<Text>();
          t->insertion = {x, y, 0};
          t->height = 1;
          t->text = "12.34";
          d.add(std::move(t));
          smalls.push_back({{x, y}, 0});
          break;
        }
        case 3: {  // on a layer that is off
          auto p = std::make_unique<PointEntity>(Point3{x, y, 0});
          p->layer = "OFF";
          d.add(std::move(p));
          smalls.push_back({{x, y}, 0});
          break;
        }
        default: {  // erased
          auto pl = std::make_unique<LwPolyline>();
          pl->points = {{x, y}, {x + 1, y + 1}};
          Entity& e = d.add(std::move(pl));
          d.erase(e);
          smalls.push_back({{x + 0.5, y + 0.5}, 0});
          break;
        }
      }
    }
  // Larger things over them, drawn as they are.
  d.add(std::make_unique<Line>(Point3{600, 500, 0}, Point3{997, 520, 0}));
  auto c = std::make_unique<Circle>();
  c->center = {800, 700, 0};
  c->radius = 120;
  c->color = 3;
  d.add(std::move(c));
  auto t = std::make_unique<Text>();
  t->insertion = {700, 200, 0};
  t->height = 40;
  t->text = "河";
  d.add(std::move(t));

  ViewTransform whole;
  whole.center = {500, 500};
  whole.height = 1000;
  whole.size = {400, 400};  // 0.4 pixels a unit
  ImageCache images;
  const RenderOptions options;
  const QColor black(0, 0, 0);
  auto paint = [&](const ViewTransform& view, std::shared_ptr<render::Sketch> sketch, std::size_t from,
                   std::shared_ptr<render::Sketch>* made = nullptr) {
    ViewRender r(d, view, options, black, images, 4, std::move(sketch), from);
    r.Finish();
    if (made) *made = r.Sketch();
    return r.Picture().copy();
  };
  constexpr std::size_t kNever = SIZE_MAX;
  std::shared_ptr<render::Sketch> sketch;
  const QImage exact = paint(whole, nullptr, kNever);
  const QImage making = paint(whole, nullptr, 0, &sketch);
  ASSERT_TRUE(sketch);
  const QImage kept = paint(whole, sketch, kNever);
  EXPECT_TRUE(making == exact);
  EXPECT_TRUE(kept == exact);

  const QTransform toScreen = whole.WorldToScreen();
  int marked = 0;
  for (const Small& s : smalls) {
    const QPointF at = toScreen.map(QPointF(s.at.x, s.at.y));
    const QPoint pixel(static_cast<int>(std::floor(at.x() + 0.5)), static_cast<int>(std::floor(at.y() + 0.5)));
    const QRgb want = s.color ? AciColor(s.color).rgba() : black.rgba();
    EXPECT_EQ(kept.pixel(pixel), want) << "at " << s.at.x << "," << s.at.y << " colour " << s.color;
    marked += s.color != 0;
  }
  EXPECT_GT(marked, 1500);
  EXPECT_GT(CountPixels(kept, QRect(0, 0, 400, 400), Near(AciColor(3))), 300) << "the circle";

  // Closer, from the sketch kept where the view shows much of the
  // drawing, through the spatial index where it shows little: as the
  // entities draw.
  for (double height : {700.0, 150.0}) {
    ViewTransform near = whole;
    near.height = height;
    near.center = {530, 560};
    EXPECT_TRUE(paint(near, sketch, kNever) == paint(near, nullptr, kNever)) << height;
  }
}

// The workers paint parts of the drawing's order, and one whose part is
// done takes over the rest of a slow one: the picture is the one a single
// worker paints, the rest's layer laid where its entities lie in the
// order, under what came after them.  Red circles that cost much first,
// then cheap green lines over them.
TEST(ViewRenderParts, ARestTakenOverIsLaidInItsPlace) {
  testsupport::EnsureQtApp();
  Drawing d;
  for (int i = 0; i < 3000; ++i) {
    auto c = std::make_unique<Circle>();
    c->center = {200.0 + (i % 7), 200.0 + (i % 5), 0};
    c->radius = 20 + (i % 150);
    c->color = 1;
    d.add(std::move(c));
  }
  for (int i = 0; i < 9000; ++i) {
    auto l = std::make_unique<Line>(Point3{30.0 + (i % 340), 30, 0}, Point3{30.0 + (i % 340), 370, 0});
    l->color = 3;
    d.add(std::move(l));
  }
  ViewTransform view;
  view.center = {200, 200};
  view.height = 400;
  view.size = {400, 400};
  ImageCache images;
  const RenderOptions options;
  const QColor black(0, 0, 0);
  const QImage one = RenderView(d, view, options, black, images, 1);
  ASSERT_GT(CountPixels(one, QRect(0, 0, 400, 400), Near(kGreen)), 1000);
  // Whether a worker takes over depends on how fast the others go: tried
  // until one did.
  bool takenOver = false;
  for (int attempt = 0; attempt < 40 && !takenOver; ++attempt) {
    ViewRender r(d, view, options, black, images, 4);
    r.Finish();
    EXPECT_TRUE(r.Picture() == one) << "attempt " << attempt << ", " << r.Parts() << " parts";
    takenOver = r.Parts() > 4;
  }
  EXPECT_TRUE(takenOver);
}

// Resident memory of the process (KB).
long ResidentKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// `count` green upright lines a unit apart over a view of `width` x
// `height` units from the origin, 10 units in from its edges.
void AddGreenLines(Drawing& d, int count, int width, int height) {
  for (int i = 0; i < count; ++i) {
    const double x = 10.0 + (i % (width - 20));
    auto l = std::make_unique<Line>(Point3{x, 10, 0}, Point3{x, height - 10.0, 0});
    l->color = 3;
    d.add(std::move(l));
  }
}

// The first picture on layers made ahead; ends the process with 0 where the
// test below holds.
[[noreturn]] void FirstPictureOnLayersMadeAhead() {
  testsupport::EnsureQtApp();
  Drawing d;
  AddGreenLines(d, 12000, 1000, 700);
  constexpr long kLayerKb = 1000 * 700 * 4 / 1024;
  // one a worker, as many as the machine has cores, at most eight
  const long made = std::clamp(static_cast<long>(std::thread::hardware_concurrency()), 1L, 8L) * 1100 * 800 * 4 / 1024;
  const long before = ResidentKb();
  PrepareLayers(QSize(1100, 800));
  // made on the workers: waited for, as the drawing's reading is, until
  // all are in (more on large pages than asked for) and no more comes
  for (int i = 0; i < 500 && ResidentKb() - before < made; ++i) QThread::msleep(10);
  long prepared = ResidentKb();
  for (int still = 0, i = 0; still < 5 && i < 500; ++i) {
    QThread::msleep(20);
    const long now = ResidentKb();
    still = now == prepared ? still + 1 : 0;
    prepared = now;
  }
  ViewTransform view;
  view.center = {500, 350};
  view.height = 700;
  view.size = {1000, 700};
  ImageCache images;
  const QImage picture = RenderView(d, view, RenderOptions{}, QColor(0, 0, 0), images, 4);
  const bool drawn = CountPixels(picture, QRect(0, 0, 1000, 700), Near(kGreen)) > 1000;
  // four layers of its own would take more than 10 MB
  std::exit(drawn && prepared - before >= made && ResidentKb() - prepared < 2 * kLayerKb ? 0 : 1);
}

// The memory of a picture's layers made ahead for a window serves the first
// picture of a view no larger than the window: the picture then takes no
// memory of its own for its layers.  In a process of its own, whose kept
// layers are all its own.
TEST(ViewRenderLayers, MemoryMadeAheadServesTheFirstPictureOfASmallerView) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's shadow memory changes what the process holds";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FirstPictureOnLayersMadeAhead(), ::testing::ExitedWithCode(0), "");
}

// The first picture of a drawing whose sketch was made ahead; ends the
// process with 0 where the test below holds.  The sketch's memory is
// counted as the C library's blocks mapped apart (`hblkhd`), all blocks of
// 1 MB and more being mapped so.
[[noreturn]] void FirstPictureOnASketchMadeAhead() {
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  testsupport::EnsureQtApp();
  Drawing d;
  AddGreenLines(d, static_cast<int>(kSketchFrom) + 10000, 1000, 700);
  ViewTransform view;
  view.center = {500, 350};
  view.height = 700;
  view.size = {1000, 700};
  const auto mapped = [] { return static_cast<long>(::mallinfo2().hblkhd); };
  // a sketch's entries
  const long sketch = static_cast<long>(d.modelSpace().size() * sizeof(render::Sketched));
  const long before = mapped();
  PrepareSketch(d);
  const long prepared = mapped();
  ImageCache images;
  ViewRender render(d, view, RenderOptions{}, QColor(0, 0, 0), images, 4);
  const long took = mapped() - prepared;
  render.Finish();
  const bool drawn = CountPixels(render.Picture(), QRect(0, 0, 1000, 700), Near(kGreen)) > 1000;
  std::fprintf(stderr, "sketch %ld bytes, made ahead %ld, the picture took %ld\n", sketch, prepared - before, took);
  std::exit(drawn && prepared - before >= sketch && took < sketch / 2 ? 0 : 1);
}

// The memory of a drawing's first sketch made ahead serves the first
// picture of the whole drawing, which then takes none of its own for it.
// In a process of its own.
TEST(ViewRenderSketch, MemoryMadeAheadServesTheFirstPicture) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator maps its blocks its own way";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FirstPictureOnASketchMadeAhead(), ::testing::ExitedWithCode(0), "");
}

// The memory made ahead for a drawing that is not shown after all (it
// could not be opened, the window closed meanwhile) is given back when
// forgotten, brought in or still being brought in.  In a process of its
// own.
TEST(ViewRenderSketch, MemoryMadeAheadIsGivenBackWhenForgotten) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator maps its blocks its own way";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
        Drawing d;
        AddGreenLines(d, static_cast<int>(kSketchFrom) + 10000, 1000, 700);
        const auto mapped = [] { return static_cast<long>(::mallinfo2().hblkhd); };
        const long sketch = static_cast<long>(d.modelSpace().size() * sizeof(render::Sketched));
        const long before = mapped();
        int failed = 0;
        for (int round = 0; round < 2; ++round) {
          PrepareSketch(d);
          if (mapped() - before < sketch) failed |= 1;
          // the second round forgets it at once, while the workers bring it in
          if (round == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
          ForgetPreparedSketch();
          // the workers still bringing it in let go of it as they end
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (mapped() - before >= sketch / 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (mapped() - before >= sketch / 2) failed |= 2 << round;
        }
        std::exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

// A layer's memory, back from a larger picture, serves a smaller one: what
// the larger one showed is gone from it.
TEST(ViewRenderLayers, ALargerPicturesMemoryServesASmallerOneCleared) {
  testsupport::EnsureQtApp();
  Drawing d;
  AddGreenLines(d, 6000, 600, 400);
  ImageCache images;
  ViewTransform whole;
  whole.center = {300, 200};
  whole.height = 400;
  whole.size = {600, 400};
  ASSERT_GT(CountPixels(RenderView(d, whole, RenderOptions{}, QColor(0, 0, 0), images, 4), QRect(0, 0, 600, 400),
                        Near(kGreen)),
            10000);
  // a smaller view of the empty drawing beside it
  ViewTransform beside = whole;
  beside.center = {2000, 200};
  beside.size = {300, 200};
  beside.height = 200;
  const QImage empty = RenderView(d, beside, RenderOptions{}, QColor(0, 0, 0), images, 4);
  ASSERT_EQ(empty.size(), QSize(300, 200));
  EXPECT_EQ(CountPixels(empty, QRect(0, 0, 300, 200), Near(QColor(0, 0, 0))), 300 * 200);
}

}  // namespace
}  // namespace dravik::cad
