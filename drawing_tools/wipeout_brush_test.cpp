// Combined wipeouts and the property brush.
#include "drawing_tools/wipeout_brush.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing_tools/drawing_tools_testutil.h"

namespace dravik::drawing_tools {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(WipeoutCommand, CornersGrownByTheMargin) {
  EXPECT_EQ(WipeoutCommand({500000, 2500000, 500010.5, 2500003}),
            "wipeout\r499999.85,2499999.85\r500010.65,2499999.85\r500010.65,2500003.15\r499999.85,2500003.15\r\r");
}

class WipeoutTest : public DrawingToolsTest {};

TEST_F(WipeoutTest, OneWipeoutBehindTheSelectedObjects) {
  auto line = ms->AddLine(At(0, 0), At(10, 5));
  auto text = Text("0", "注记", 20, 1);
  user.Queue(cad::Answer::HandleSel({line->Handle(), text->Handle()}));
  CombinedWipeoutMouseDown(1);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], "wipeout\rf\roff\r");
  EXPECT_EQ(sent[2], "DRAWorder\rP\r\rF\r");
  const auto wipeouts = All("AcDbWipeout");
  ASSERT_EQ(wipeouts.size(), 1u);
  host::Point3 lo, hi, tlo, thi;
  wipeouts[0]->GetBoundingBox(lo, hi);
  text->GetBoundingBox(tlo, thi);
  EXPECT_NEAR(lo.x, 500000 - 0.15, 1e-6);
  EXPECT_NEAR(lo.y, 2500000 - 0.15, 1e-6);
  EXPECT_NEAR(hi.x, thi.x + 0.15, 1e-6);
  EXPECT_NEAR(hi.y, std::max(2500005.0, thi.y) + 0.15, 1e-6);
  EXPECT_GT(Rank(line), Rank(wipeouts[0]));
  EXPECT_GT(Rank(text), Rank(wipeouts[0]));
  EXPECT_EQ(Printed().back(), "程序已完成！");
  EXPECT_FALSE(session->ActiveState()->wipeoutFrames);
}

TEST_F(WipeoutTest, NegativeCoordinatesGiveTheirOwnBox) {
  auto line = ms->AddLine({-100, -50, 0}, {-90, -40, 0});
  const auto box = UnionBox({line});
  ASSERT_TRUE(box);
  EXPECT_EQ(box->maxX, -90);
  EXPECT_EQ(box->maxY, -40);
}

TEST_F(WipeoutTest, NothingSelectedMasksNothing) {
  user.Queue(cad::Answer::EscKey());
  CombinedWipeoutMouseDown(1);
  CombinedWipeoutMouseDown(4);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_EQ(CountOf("AcDbWipeout"), 0);
}

TEST_F(WipeoutTest, PropertyBrushStartsMatchProperties) {
  auto source = Line("jmd");
  auto target = Line("0", 20);
  source->SetColor(3);
  user.Queue({cad::Answer::Pick(source->Handle()), cad::Answer::HandleSel({target->Handle()})});
  PropertyBrush();
  EXPECT_THAT(Sent(), ElementsAre("'_matchprop\r"));
  EXPECT_EQ(Fresh(target)->Layer(), "jmd");
  EXPECT_EQ(Fresh(target)->Color(), 3);
}

}  // namespace
}  // namespace dravik::drawing_tools
