#include "terrain/declutter.h"

#include <gmock/gmock.h>

#include "terrain/elevation.h"
#include "terrain/terrain_testutil.h"

namespace dravik::terrain {
namespace {

using cad::Answer;
using ::testing::ElementsAre;

TEST(DeclutterCandidates, AnnotationRingRunsClockwiseInHalfSteps) {
  const auto c = AnnotationCandidates(10, 20);
  ASSERT_EQ(c.size(), 31u);
  EXPECT_EQ(c[0], (host::Point3{10, 20, 0}));
  EXPECT_EQ(c[3], (host::Point3{10, 18.5, 0}));
  EXPECT_EQ(c[4], (host::Point3{10, 19, 0}));   // row B starts one below
  EXPECT_EQ(c[14], (host::Point3{5, 19, 0}));   // and ends five left
  EXPECT_EQ(c[19], (host::Point3{5, 21, 0}));   // row C ends one above
  EXPECT_EQ(c[30], (host::Point3{10, 21, 0}));  // row D ends above the start
  const auto s = SymbolCandidates(10, 20, 2, 4);
  EXPECT_THAT(
      s, ElementsAre(host::Point3{12, 20, 0}, host::Point3{8, 20, 0}, host::Point3{12, 22, 0}, host::Point3{10, 22, 0},
                     host::Point3{8, 22, 0}, host::Point3{12, 18, 0}, host::Point3{10, 18, 0}, host::Point3{8, 18, 0}));
}

class DeclutterTest : public TerrainTest {
 protected:
  // Horizontal lines every 0.4 units over the rectangle: every box of
  // height 1 inside it is taken.
  void Hatch(double x1, double y1, double x2, double y2) {
    for (double y = y1; y <= y2; y += 0.4) Line("DGX", At(x1, y), At(x2, y));
  }
  host::Entities Flags(const std::string& layer) const {
    host::Entities out;
    for (const auto& e : All("AcDb2dPolyline"))
      if (LayerOf(e) == layer) out.push_back(e);
    return out;
  }
  void ExpectFlag(const host::EntityPtr& flag, const host::Point3& from) const {
    EXPECT_EQ(flag->Coordinates(), (std::vector<double>{from.x, from.y, 0, from.x, 0, 0}));
  }
};

TEST_F(DeclutterTest, AnnotationMovesToTheFirstFreePlaceAroundItsPoint) {
  auto free = Text("gcd", "56.35", 1, 0);
  Insert("gc200", "gcd", 0.5, 0.5);
  auto crowded = Text("gcd", "57.00", 51, 0, 1);
  Insert("gc200", "gcd", 50.5, 0.5);
  Line("DGX", At(51.5, -0.2), At(51.5, 1.2));  // takes the first three boxes
  auto raised = Text("gcd", "58.00", 101, 0);
  Fresh(raised)->SetInsertionPoint(At(101, 0, 30));
  Insert("gc200", "gcd", 100.5, 0.5);
  auto alone = Text("gcd", "59.00", 151, 0);  // no point beside it
  Line("DGX", At(151.5, -0.2), At(151.5, 1.2));
  Insert("gc200", "DGX", 150.5, 0.5);  // a point block on another layer
  Insert("gc201", "gcd", 150.5, 0.3);  // another block
  WillSelect({free, crowded, raised, alone});

  DeclutterElevationAnnotations();

  EXPECT_EQ(Fresh(free)->InsertionPoint(), At(1, 0));
  EXPECT_EQ(Fresh(free)->Color(), kDoneColor);
  EXPECT_EQ(Fresh(crowded)->InsertionPoint(), At(51, -1.5));
  EXPECT_EQ(Fresh(crowded)->Color(), kDoneColor);
  EXPECT_EQ(Fresh(raised)->InsertionPoint(), At(101, 0, 0)) << "a placed annotation ends at z 0";
  EXPECT_EQ(Fresh(alone)->InsertionPoint(), At(151, 0));
  EXPECT_EQ(Fresh(alone)->Color(), host::kColorByLayer);
  EXPECT_TRUE(Flags("GCD_XQV").empty());
  EXPECT_THAT(Printed(), ::testing::Contains("----操作之前先打散高程注记----\r\n"));
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "操作完成！");
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Exclamation);
}

TEST_F(DeclutterTest, AnnotationWithoutAFreePlaceIsFlagged) {
  auto boxed = Text("gcd", "56.35", 1, 0);
  Insert("gc200", "gcd", 0.5, 0.5);
  Hatch(-6, -3, 6, 3);
  WillSelect({boxed});
  DeclutterElevationAnnotations();
  EXPECT_EQ(Fresh(boxed)->InsertionPoint(), At(1, 0));
  EXPECT_EQ(Fresh(boxed)->Color(), host::kColorByLayer);
  const auto flags = Flags("GCD_XQV");
  ASSERT_EQ(flags.size(), 1u);
  const auto box = [&] {
    host::Point3 lo, hi;
    Fresh(boxed)->GetBoundingBox(lo, hi);
    return lo;
  }();
  ExpectFlag(flags[0], box);
  EXPECT_TRUE(doc->Layers().Item("GCD_XQV")->LayerOn());
}

TEST_F(DeclutterTest, EarlierFlagsDoNotTakeAPlaceAndAPlacedAnnotationDoes) {
  auto flagged = Text("gcd", "56.35", 1, 0);
  Insert("gc200", "gcd", 0.5, 0.5);
  auto earlierFlag = ms->AddPolyline({At(2, 0.5).x, At(2, 0.5).y, 0, At(2, 0).x, 0, 0});
  doc->Layers().Add("GCD_XQV");
  earlierFlag->SetLayer("GCD_XQV");
  // Two annotations on top of each other: the first visited moves away,
  // the second then finds its own place free.
  auto first = Text("gcd", "60.00", 51, 0);
  auto second = Text("gcd", "60.10", 51, 0);
  Insert("gc200", "gcd", 50.5, 0.5);
  WillSelect({flagged, first, second});
  DeclutterElevationAnnotations();
  EXPECT_EQ(Fresh(flagged)->InsertionPoint(), At(1, 0)) << "the marker layer is off while the run lasts";
  EXPECT_EQ(Fresh(first)->InsertionPoint(), At(51, -1.5));
  EXPECT_EQ(Fresh(second)->InsertionPoint(), At(51, 0));
  EXPECT_EQ(Fresh(second)->Color(), kDoneColor);
}

TEST_F(DeclutterTest, RefusedMoveIsFlaggedNotCountedPlaced) {
  auto locked = Text("gcd", "56.35", 1, 0);
  Insert("gc200", "gcd", 0.5, 0.5);
  Line("DGX", At(1.5, -0.2), At(1.5, 1.2));
  doc->Layers().Item("gcd")->SetLock(true);
  WillSelect({locked});
  DeclutterElevationAnnotations();
  EXPECT_EQ(Fresh(locked)->InsertionPoint(), At(1, 0));
  EXPECT_EQ(Flags("GCD_XQV").size(), 1u);
}

TEST_F(DeclutterTest, SymbolsShiftIntoTheFirstFreeBoxBesideThem) {
  DefineBlock("gc120", 0.5);
  auto free = Insert("gc120", "ZBTZ", 0, 0, 7);
  auto left = Insert("gc120", "ZBTZ", 50, 0, 7);
  Line("DGX", At(50, 0), At(51.2, 0));  // its own box and the box on its right
  auto boxed = Insert("gc120", "ZBTZ", 100, 0);
  Hatch(97, -3, 103, 3);
  auto other = Insert("gc120", "DGX", 150, 0);
  Line("DGX", At(150, 0), At(151.2, 0));
  Fresh(left)->SetColor(3);
  WillSelect({free, left, boxed, other});

  DeclutterVegetationSymbols();

  EXPECT_EQ(Fresh(free)->InsertionPoint(), At(0, 0, 7));
  EXPECT_EQ(Fresh(left)->InsertionPoint(), At(49, 0, 7)) << "a whole width left, z kept";
  EXPECT_EQ(Fresh(left)->Color(), 3);
  EXPECT_DOUBLE_EQ(Fresh(left)->XScaleFactor(), 1);
  EXPECT_EQ(Fresh(boxed)->InsertionPoint(), At(100, 0));
  EXPECT_EQ(Fresh(other)->InsertionPoint(), At(150, 0)) << "only symbols on ZBTZ are picked";
  const auto flags = Flags("ZBTZ_XQV");
  ASSERT_EQ(flags.size(), 1u);
  ExpectFlag(flags[0], At(99.5, -0.5));
  EXPECT_TRUE(doc->Layers().Item("ZBTZ_XQV")->LayerOn());
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(DeclutterTest, OverlappingSymbolsAreSettledInTurn) {
  DefineBlock("gc120", 0.5);
  auto a = Insert("gc120", "ZBTZ", 0, 0);
  auto b = Insert("gc120", "ZBTZ", 0.4, 0);
  WillSelect({a, b});
  DeclutterVegetationSymbols();
  // a's right box still meets b; its left box is free.  b then finds its
  // own box free.
  EXPECT_EQ(Fresh(a)->InsertionPoint(), At(-1, 0));
  EXPECT_EQ(Fresh(b)->InsertionPoint(), At(0.4, 0));
}

}  // namespace
}  // namespace dravik::terrain
