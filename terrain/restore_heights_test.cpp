#include "terrain/restore_heights.h"

#include <gmock/gmock.h>

#include "terrain/elevation.h"
#include "terrain/terrain_testutil.h"

namespace dravik::terrain {
namespace {

using cad::Answer;
using ::testing::ElementsAre;

constexpr const char* kNotice = "使用前请将高程点打散！操作后高程注记放入GCD1图层中，注意修改回GCD图层。";
constexpr const char* kClosing = "执行完成，蓝色以外的高程没法自动处理，请人工修改。";

class RestoreHeightsTest : public TerrainTest {
 protected:
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes.shown) out.push_back(b.text);
    return out;
  }
};

TEST_F(RestoreHeightsTest, AutomaticRestoresPairsWithExactlyOnePoint) {
  auto single = Text("GCD", "56.35", 1, 0);
  auto point = Insert("gc200", "GCD", 0, 0, 0);
  auto twice = Text("GCD", "60.10", 101, 0);  // two points within the probe
  auto p1 = Insert("gc200", "GCD", 100, 0, 1);
  auto p2 = Insert("gc200", "GCD", 103, 1, 2);
  auto lone = Text("GCD", "70.00", 201, 0);  // only a drawing point and another block
  Point("GCD", 200, 0, 5);
  Insert("gc300", "DGX", 202, 0, 6);
  auto earlier = Text("GCD1", "80.00", 301, 0);  // done in an earlier run
  auto earlierPoint = Insert("gc200", "GCD", 300, 0, 3);
  user.Queue(Answer::EnterKey());  // radius 3

  RestoreHeightsAutomatic();

  EXPECT_THAT(Sent(), ElementsAre("TKtoTK\r1 G_hp GC200 ", "TKtoTK\r3 gc200 gcd ", "TKtoTK\r5 gc200 202101 "));
  EXPECT_THAT(Boxes(), ElementsAre(kNotice, kClosing));
  EXPECT_EQ(Fresh(point)->InsertionPoint(), At(0, 0, 56.35));
  EXPECT_EQ(LayerOf(single), "GCD1");
  EXPECT_EQ(Fresh(single)->Color(), kDoneColor);
  for (const auto& left : {twice, lone}) {
    EXPECT_EQ(LayerOf(left), "GCD");
    EXPECT_EQ(Fresh(left)->Color(), host::kColorByLayer);
  }
  EXPECT_DOUBLE_EQ(Fresh(p1)->InsertionPoint().z, 1);
  EXPECT_DOUBLE_EQ(Fresh(p2)->InsertionPoint().z, 2);
  EXPECT_DOUBLE_EQ(Fresh(earlierPoint)->InsertionPoint().z, 3) << "annotations on GCD1 are not visited";
  EXPECT_EQ(Fresh(earlier)->Color(), host::kColorByLayer);
}

TEST_F(RestoreHeightsTest, AutomaticLaterAnnotationGivesTheSharedPointItsHeight) {
  auto first = Text("GCD", "10.00", 1, 0);
  auto second = Text("GCD", "not a number", 1, -1.5);
  auto point = Insert("gc200", "GCD", 0, 0, 4);
  user.Queue(Answer::Typed("3"));
  RestoreHeightsAutomatic();
  EXPECT_DOUBLE_EQ(Fresh(point)->InsertionPoint().z, 10) << "a text without a number gives no height";
  EXPECT_EQ(LayerOf(first), "GCD1");
  EXPECT_EQ(LayerOf(second), "GCD") << "left for manual work";
  EXPECT_EQ(Fresh(second)->Color(), host::kColorByLayer);
  EXPECT_EQ(Bytes("d:\\watch.txt"),
            testsupport::GbkLines({"以下高程注记不是数字，其高程点保持原样：",
                                   "高程注记“not a number”不是数字，未处理：500001,2499998.5"}));
}

TEST_F(RestoreHeightsTest, AutomaticLeavesAPairAloneWhenThePointCannotTakeItsHeight) {
  auto annotation = Text("GCD", "56.35", 1, 0);
  auto point = Insert("gc200", "GCD", 0, 0, 9);
  doc->Layers().Item("GCD")->SetLock(true);
  user.Queue(Answer::EnterKey());
  RestoreHeightsAutomatic();
  EXPECT_DOUBLE_EQ(Fresh(point)->InsertionPoint().z, 9);
  EXPECT_EQ(LayerOf(annotation), "GCD") << "not marked done";
  EXPECT_EQ(Fresh(annotation)->Color(), host::kColorByLayer);
}

TEST_F(RestoreHeightsTest, AutomaticEndsAtEscWithoutTheClosingBox) {
  auto a = Text("GCD", "1.00", 1, 0);
  Insert("gc200", "GCD", 0, 0);
  auto b = Text("GCD", "2.00", 51, 0);
  auto pb = Insert("gc200", "GCD", 50, 0);
  user.Queue(Answer::EnterKey());
  EscAtPoll(2);
  RestoreHeightsAutomatic();
  EXPECT_EQ(LayerOf(a), "GCD1");
  EXPECT_EQ(LayerOf(b), "GCD");
  EXPECT_DOUBLE_EQ(Fresh(pb)->InsertionPoint().z, 0);
  EXPECT_THAT(Boxes(), ElementsAre(kNotice));
}

TEST_F(RestoreHeightsTest, ManualVisitsEveryAnnotationAndWritesThePickedPoint) {
  auto a = Text("GCD", "12.34", 1, 0);
  auto b = Text("GCD", "20.00", 51, 0);
  auto c = Text("GCD", "30.00", 101, 0);
  auto pa = Insert("gc200", "GCD", 0, 0, 1);
  auto pb = Insert("gc200", "GCD", 50, 0, 2);
  auto line = Line("DGX", At(100, 0), At(100, 5));
  WillSelect({a});  // the on-screen selection cannot narrow the run
  user.Queue({Answer::Pick(pa->Handle()), Answer::EscKey(), Answer::Pick(line->Handle())});

  RestoreHeightsManual();

  EXPECT_EQ(Fresh(pa)->InsertionPoint(), At(0, 0, 12.34));
  EXPECT_EQ(LayerOf(a), "GCD1");
  EXPECT_EQ(Fresh(a)->Color(), kDoneColor);
  // The cancelled pick leaves the annotation for later, in its own colour;
  // the point picked for the one before is not touched again.
  EXPECT_EQ(LayerOf(b), "GCD");
  EXPECT_EQ(Fresh(b)->Color(), host::kColorByLayer);
  EXPECT_DOUBLE_EQ(Fresh(pb)->InsertionPoint().z, 2);
  EXPECT_DOUBLE_EQ(Fresh(pa)->InsertionPoint().z, 12.34);
  // A line has no insertion point: nothing is restored, nothing marked.
  EXPECT_EQ(LayerOf(c), "GCD");
  EXPECT_EQ(LayerOf(line), "DGX");
  EXPECT_EQ(Fresh(c)->Color(), host::kColorByLayer);
  const auto prompts = Prompts();
  EXPECT_EQ(std::count(prompts.begin(), prompts.end(), "请选择点位:"), 3);
  EXPECT_THAT(Boxes(), ElementsAre(kNotice));
}

// A picked point for an annotation that is no number keeps its height: the
// pair is not marked done and is listed in the report.
TEST_F(RestoreHeightsTest, ManualLeavesAPairWhoseAnnotationIsNoNumber) {
  auto word = Text("GCD", "陡坎", 1, 0);
  auto number = Text("GCD", "20.50", 51, 0);
  auto pw = Insert("gc200", "GCD", 0, 0, 7);
  auto pn = Insert("gc200", "GCD", 50, 0, 8);
  WillSelect({});
  user.Queue({Answer::Pick(pw->Handle()), Answer::Pick(pn->Handle())});

  RestoreHeightsManual();

  EXPECT_DOUBLE_EQ(Fresh(pw)->InsertionPoint().z, 7) << "a word gives no height";
  EXPECT_EQ(LayerOf(word), "GCD");
  EXPECT_EQ(Fresh(word)->Color(), host::kColorByLayer);
  EXPECT_DOUBLE_EQ(Fresh(pn)->InsertionPoint().z, 20.5);
  EXPECT_EQ(LayerOf(number), "GCD1");
  EXPECT_EQ(Bytes("d:\\watch.txt"), testsupport::GbkLines({"以下高程注记不是数字，其高程点保持原样：",
                                                           "高程注记“陡坎”不是数字，未处理：500001,2500000"}));
}

}  // namespace
}  // namespace dravik::terrain
