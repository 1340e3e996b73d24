#include "mapcheck/poly_closure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mapcheck/poly_testutil.h"
#include "shell/host/connect.h"

namespace dravik::mapcheck {
namespace {

using ::testing::ElementsAre;

class ClosureCheckTest : public PolyCheckTest {};

TEST_F(ClosureCheckTest, AskedWidthMarksOpenPolylinesAndCountsThem) {
  // One open, one whose last vertex lies on its first with the flag off
  // (still open), one closed.
  auto open = Lw("0", {0, 0, 10, 0, 10, 10});
  auto returning = Lw("0", {20, 0, 30, 0, 30, 10, 20, 0});
  auto closed = Lw("0", {40, 0, 50, 0, 50, 10}, true);
  closed->SetColor(3);
  closed->SetConstantWidth(0.2);
  WillSelect({open, returning, closed});
  user.Queue(cad::Answer::Typed("0.5"));

  PolylineClosureCheck(MarkWidth::Ask);

  EXPECT_THAT(user.Prompts(), ElementsAre("选择对象:", "标识线线宽:"));  // the width after the selection
  for (const auto& pl : {open, returning}) {
    EXPECT_EQ(pl->Color(), 1);
    EXPECT_DOUBLE_EQ(pl->ConstantWidth(), 0.5);
  }
  EXPECT_EQ(closed->Color(), 3);
  EXPECT_DOUBLE_EQ(closed->ConstantWidth(), 0.2);
  EXPECT_THAT(IconBoxes(), ElementsAre("Dravik|Critical|共发现: 2条不封闭的线！"));
}

TEST_F(ClosureCheckTest, SuperfluousLinesTakeWidthOneWithoutAsking) {
  auto open = Lw("0", {0, 0, 10, 0});
  auto old = Old2d("0", {0, 5, 10, 5});
  auto threeD = ms->Add3DPoly({kX, kY + 9, 1, kX + 10, kY + 9, 2});
  WillSelect({open, old, threeD});

  PolylineClosureCheck(MarkWidth::Fixed);

  EXPECT_THAT(user.Prompts(), ElementsAre("选择对象:"));
  EXPECT_DOUBLE_EQ(open->ConstantWidth(), 1.0);
  EXPECT_DOUBLE_EQ(old->ConstantWidth(), 1.0);  // old-style 2-D polylines are widened too
  // Without a constant width to set (a 3-D polyline), a polyline is still
  // coloured and counted.
  for (const auto& pl : {open, old, threeD}) EXPECT_EQ(pl->Color(), 1);
  EXPECT_THAT(IconBoxes(), ElementsAre("Dravik|Critical|共发现: 3条不封闭的线！"));
}

TEST_F(ClosureCheckTest, NothingOpenGivesTheExclamationBox) {
  struct Case {
    const char* what;
    std::function<void()> select;
  } cases[] = {
      {"closed only",
       [&] {
         WillSelect({Lw("0", {0, 0, 1, 0, 1, 1}, true)});
       }},
      {"Esc at the selection", [&] { user.Queue(cad::Answer::EscKey()); }},
      {"nothing picked", [&] { user.Queue(cad::Answer::EnterKey()); }},
  };
  for (const auto& c : cases) {
    ui.boxes.shown.clear();
    c.select();
    PolylineClosureCheck(MarkWidth::Fixed);
    EXPECT_THAT(IconBoxes(), ElementsAre("Dravik|Exclamation|没发现不封闭的线！")) << c.what;
  }
}

TEST_F(ClosureCheckTest, CancelledWidthLeavesWidthsButStillMarks) {
  auto open = Lw("0", {0, 0, 10, 0});
  open->SetConstantWidth(0.25);
  WillSelect({open});
  user.Queue(cad::Answer::EscKey());

  PolylineClosureCheck(MarkWidth::Ask);

  EXPECT_DOUBLE_EQ(open->ConstantWidth(), 0.25);
  EXPECT_EQ(open->Color(), 1);
  EXPECT_THAT(IconBoxes(), ElementsAre("Dravik|Critical|共发现: 1条不封闭的线！"));
}

TEST_F(ClosureCheckTest, NoDrawingOpenIsSaidSo) {
  doc->Close();
  PolylineClosureCheck(MarkWidth::Fixed);
  EXPECT_THAT(IconBoxes(), ElementsAre("提示|Exclamation|没有打开的图形！"));
}

}  // namespace
}  // namespace dravik::mapcheck
