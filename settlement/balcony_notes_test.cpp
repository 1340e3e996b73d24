#include "settlement/balcony_notes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settlement/settlement_testutil.h"

namespace dravik::settlement {
namespace {

using ::testing::ElementsAre;

class BalconyTest : public SettlementTest {
 protected:
  BalconyTest() { doc->Layers().Add("Z_JMD"); }
};

TEST(BalconyTextTest, NumberAndStructureStrings) {
  for (const char* s : {"1", "11", " 3 ", "10"}) EXPECT_TRUE(balcony::IsNumberText(s)) << s;
  for (const char* s : {"0", "12", "01", "3层", ""}) EXPECT_FALSE(balcony::IsNumberText(s)) << s;
  EXPECT_TRUE(balcony::IsStructureText(" 砼"));
  EXPECT_FALSE(balcony::IsStructureText("砼5"));
}

TEST_F(BalconyTest, SortsNumbersByWhatStandsAtTheirLowerLeft) {
  auto alone = Text("JMD", "2", 0, 0);
  auto withBrick = Text("JMD", " 3 ", 50, 0);
  Text("DLSS", "砖", 48, -0.3);  // any layer, crossing the rectangle
  auto withCombined = Text("JMD", "4", 100, 0);
  Text("JMD", "砼5", 98.5, 0);
  auto notNumber = Text("JMD", "3层", 150, 0);
  auto twelve = Text("JMD", "12", 200, 0);
  WillSelect({alone, withBrick, withCombined, notNumber, twelve});
  const int before = ms->Count();

  SortBalconyNumbers();

  EXPECT_EQ(LayerOf(alone), "LAY");
  EXPECT_EQ(LayerOf(withBrick), "Z_JMD");
  EXPECT_EQ(LayerOf(withCombined), "LAY");
  EXPECT_EQ(LayerOf(notNumber), "JMD");
  EXPECT_EQ(LayerOf(twelve), "JMD");
  const auto added = AddedSince(before);
  ASSERT_EQ(added.size(), 1u);
  host::Point3 lo, hi;
  withBrick->GetBoundingBox(lo, hi);
  EXPECT_THAT(added[0]->Coordinates(), ElementsAre(lo.x, 0, 0, lo.x, lo.y, 0));
  EXPECT_EQ(Printed().back(), "程序已完成！");
}

TEST_F(BalconyTest, WithoutLayerZjmdTheClosingLineSaysWhatWasNotMoved) {
  doc->Layers().Item("Z_JMD")->Delete();
  auto withBrick = Text("JMD", "3", 50, 0);
  Text("DLSS", "砖", 48, -0.3);
  WillSelect({withBrick});
  SortBalconyNumbers();
  EXPECT_EQ(LayerOf(withBrick), "JMD");
  EXPECT_EQ(Printed().back(), "程序已完成，但有1个注记未能移入“z_jmd”图层（图层不存在或已锁定），已用标记线标出！");
}

TEST_F(BalconyTest, TwoNumbersCloseTogetherBothGoToLay) {
  auto a = Text("JMD", "1", 0, 0), b = Text("JMD", "2", 0.5, 0.5);
  WillSelect({a, b});
  SortBalconyNumbers();
  EXPECT_EQ(LayerOf(a), "LAY");
  EXPECT_EQ(LayerOf(b), "LAY");
}

TEST_F(BalconyTest, OtherLayersAreNeverPicked) {
  auto t = Text("DLSS", "2", 0, 0);
  WillSelect({t});
  SortBalconyNumbers();
  EXPECT_EQ(LayerOf(t), "DLSS");
}

TEST_F(BalconyTest, EmptySelectionCreatesLayAndFinishes) {
  user.Queue(cad::Answer::EnterKey());
  SortBalconyNumbers();
  EXPECT_TRUE(HasLayer("LAY"));
  EXPECT_EQ(Printed().back(), "程序已完成！");
}

TEST_F(BalconyTest, EscEndsWithoutTheClosingNotice) {
  auto a = Text("JMD", "1", 0, 0), b = Text("JMD", "2", 50, 0);
  WillSelect({a, b});
  ui.keys.PressEscAtPoll(2);
  SortBalconyNumbers();
  EXPECT_EQ(LayerOf(a), "LAY");
  EXPECT_EQ(LayerOf(b), "JMD");
  for (const auto& line : Printed()) EXPECT_NE(line, "程序已完成！");
}

}  // namespace
}  // namespace dravik::settlement
