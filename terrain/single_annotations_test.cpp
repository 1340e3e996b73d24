#include "terrain/single_annotations.h"

#include <gmock/gmock.h>

#include "terrain/elevation.h"
#include "terrain/terrain_testutil.h"

namespace dravik::terrain {
namespace {

using cad::Answer;
using ::testing::Contains;
using ::testing::Not;

class SingleAnnotationsTest : public TerrainTest {};

TEST_F(SingleAnnotationsTest, LoneAnnotationsGoToLayerOne) {
  doc->Layers().Add("1");
  auto withPoint = Text("GCD", "10.00", 1, 0);
  Point("DGX", 0, 0);  // any entity of any layer counts
  auto withContour = Text("GCD", "11.00", 51, 0);
  Line("DGX", At(49, -5), At(53, 5));
  auto lone = Text("GCD", "12.00", 101, 0);
  auto elsewhere = Text("DGX", "13.00", 151, 0);
  WillSelect({withPoint, withContour, lone, elsewhere});
  user.Queue(Answer::EnterKey());

  SetApartLoneAnnotations();

  EXPECT_EQ(LayerOf(withPoint), "GCD");
  EXPECT_EQ(LayerOf(withContour), "GCD");
  EXPECT_EQ(LayerOf(lone), "1");
  EXPECT_EQ(Fresh(lone)->Color(), host::kColorByLayer);
  EXPECT_EQ(Fresh(lone)->TextString(), "12.00");
  EXPECT_EQ(LayerOf(elsewhere), "DGX") << "only texts on GCD are picked";
  EXPECT_EQ(Printed().back(), "程序执行结束!");
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
}

TEST_F(SingleAnnotationsTest, NothingPickedStillMakesTheLayersAndEnds) {
  auto lone = Text("GCD", "12.00", 1, 0);
  user.Queue({Answer::EscKey(), Answer::EnterKey()});
  SetApartLoneAnnotations();
  EXPECT_TRUE(HasLayer("GCD1"));
  EXPECT_TRUE(HasLayer("GCD_bak"));
  EXPECT_FALSE(HasLayer("1"));
  EXPECT_EQ(LayerOf(lone), "GCD");
  EXPECT_EQ(Printed().back(), "程序执行结束!");
}

TEST_F(SingleAnnotationsTest, LoneAnnotationStaysWhenLayerOneIsMissing) {
  auto lone = Text("GCD", "12.00", 1, 0);
  WillSelect({lone});
  user.Queue(Answer::EnterKey());
  SetApartLoneAnnotations();
  EXPECT_EQ(LayerOf(lone), "GCD");
}

TEST_F(SingleAnnotationsTest, SettlingRules) {
  struct Case {
    const char* text;
    double z;
    SettleRule rule;
    bool settled;
    double zAfter;
  };
  const Case cases[] = {
      {"56.35", 56.35, SettleRule::WriteHeight, true, 56.35},
      {"56.35", 56.35, SettleRule::ConfirmHeight, true, 56.35},
      {"56.35", 56.34, SettleRule::WriteHeight, true, 56.35},
      {"56.35", 56.34, SettleRule::ConfirmHeight, true, 56.35},
      {"56.35", 56.30, SettleRule::WriteHeight, true, 56.35},
      {"56.35", 56.30, SettleRule::ConfirmHeight, false, 56.30},
      // A text that is no number gives no height: the pair stays as it was.
      {"高程", 7, SettleRule::WriteHeight, false, 7},
      {"高程", 7, SettleRule::ConfirmHeight, false, 7},
      {"高程", 0.01, SettleRule::ConfirmHeight, false, 0.01},
  };
  doc->Layers().Add("GCD1");
  double dx = 0;
  for (const Case& c : cases) {
    auto annotation = Text("GCD", c.text, dx + 1, 0);
    auto point = Point("GCD", dx, 0, c.z);
    dx += 50;
    EXPECT_EQ(SettlePoint(annotation, point, c.rule), c.settled) << c.text << " " << c.z;
    EXPECT_EQ(Fresh(point)->Coordinates(), (std::vector<double>{At(dx - 50, 0).x, At(0, 0).y, c.zAfter}));
    EXPECT_EQ(LayerOf(point), c.settled ? "GCD1" : "GCD");
    EXPECT_EQ(LayerOf(annotation), c.settled ? "GCD1" : "GCD");
    EXPECT_EQ(Fresh(point)->Color(), c.settled ? kDoneColor : host::kColorByLayer);
    EXPECT_EQ(Fresh(annotation)->Color(), c.settled ? kDoneColor : host::kColorByLayer);
  }
}

TEST_F(SingleAnnotationsTest, OnlyASinglePointOnGcdIsSettled) {
  auto one = Text("GCD", "20.00", 1, 0);
  auto onePoint = Point("GCD", 0, 0, 19.5);
  auto two = Text("GCD", "21.00", 51, 0);
  auto twoA = Point("GCD", 50, 0, 1);
  Point("GCD", 52, 1, 2);
  auto others = Text("GCD", "22.00", 101, 0);
  Point("DGX", 100, 0, 3);
  Circle("GCD", 100.5, 0.5, 0.3);
  // The first annotation takes the shared point; the second no longer finds
  // it, since a settled point has left "GCD".
  auto shared = Text("GCD", "23.00", 151, 0);
  auto sharedPoint = Point("GCD", 150, 0, 5);
  auto later = Text("GCD", "24.00", 151, -1.5);
  WillSelect({one, two, others, shared, later});
  user.Queue(Answer::EnterKey());

  PointHeightsFromAnnotations(SettleRule::WriteHeight);

  EXPECT_DOUBLE_EQ(Fresh(onePoint)->Coordinates()[2], 20);
  EXPECT_EQ(LayerOf(one), "GCD1");
  EXPECT_EQ(LayerOf(two), "GCD");
  EXPECT_DOUBLE_EQ(Fresh(twoA)->Coordinates()[2], 1);
  EXPECT_EQ(LayerOf(others), "GCD");
  EXPECT_DOUBLE_EQ(Fresh(sharedPoint)->Coordinates()[2], 23);
  EXPECT_EQ(LayerOf(later), "GCD");
  EXPECT_EQ(Printed().back(), "程序执行结束!");
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(SingleAnnotationsTest, ConfirmingLeavesADisagreeingPointForTheNextAnnotation) {
  auto first = Text("GCD", "30.00", 1, 0);
  auto second = Text("GCD", "31.00", 1, -1.5);
  auto point = Point("GCD", 0, 0, 31.01);
  WillSelect({first, second});
  user.Queue(Answer::EnterKey());
  PointHeightsFromAnnotations(SettleRule::ConfirmHeight);
  EXPECT_EQ(LayerOf(first), "GCD");
  EXPECT_EQ(LayerOf(second), "GCD1");
  EXPECT_DOUBLE_EQ(Fresh(point)->Coordinates()[2], 31);
}

TEST_F(SingleAnnotationsTest, EscEndsTheRunWithoutTheClosingLine) {
  auto a = Text("GCD", "1.00", 1, 0);
  auto pa = Point("GCD", 0, 0, 0);
  auto b = Text("GCD", "2.00", 51, 0);
  Point("GCD", 50, 0, 0);
  WillSelect({a, b});
  user.Queue(Answer::EnterKey());
  EscAtPoll(2);
  PointHeightsFromAnnotations(SettleRule::WriteHeight);
  EXPECT_EQ(LayerOf(a), "GCD1");
  EXPECT_EQ(LayerOf(b), "GCD");
  EXPECT_THAT(Printed(), Not(Contains("程序执行结束!")));
  (void)pa;
}

}  // namespace
}  // namespace dravik::terrain
