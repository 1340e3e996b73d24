// The reserve row's commands.
#include "drawing_tools/reserve_row.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing_tools/drawing_tools_testutil.h"

namespace dravik::drawing_tools {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ReserveRowTest : public DrawingToolsTest {};

TEST_F(ReserveRowTest, GripCirclesGripsOnlyCircles) {
  Line("0");
  Circle("0", 5, 5, 1);
  Circle("0", 8, 8, 1);
  Circle("0", 500, 500, 1);  // outside the window
  user.Queue(cad::Answer::WindowSel(At(-10, -10), At(20, 20)));
  GripCircles();
  EXPECT_EQ(session->ActiveState()->pickfirst.size(), 2u);
  EXPECT_EQ(Sent().front(), "(vl-load-com)\r");
  EXPECT_THROW(doc->SelectionSets().Item("text"), host::HostError);  // deleted at the end
}

TEST_F(ReserveRowTest, PointDisplayAlternates) {
  struct Case {
    int mode;
    std::vector<std::string> sent;
    int after;
  } cases[] = {
      {32, {"pdmode\r0\r", "pdsize\r1\r"}, 0},
      {0, {"pdmode\r32\r", "pdsize\r4\r"}, 32},
      {3, {}, 3},
  };
  for (const auto& c : cases) {
    doc->SetVariable("pdmode", std::int32_t{c.mode});
    const std::size_t before = Sent().size();
    TogglePointDisplay();
    const auto all = Sent();
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.sent) << c.mode;
    EXPECT_EQ(host::VarToDouble(doc->GetVariable("pdmode")), c.after);
  }
}

TEST_F(ReserveRowTest, EraseWorkingHatchesOnlyOnTheTwoLayers) {
  auto square = [&](double dx) {
    const auto a = At(dx, 0);
    return OnLayer(ms->AddLightWeightPolyline({a.x, a.y, a.x + 10, a.y, a.x + 10, a.y + 10, a.x, a.y + 10}), "0");
  };
  auto b1 = square(0), b2 = square(20), b3 = square(40);
  for (auto& b : {b1, b2, b3}) b->SetClosed(true);
  auto hatchOn = [&](const host::EntityPtr& boundary, const std::string& layer) {
    doc->Layers().Add(layer);
    user.Queue(cad::Answer::HandleSel({boundary->Handle()}));
    doc->SendCommand("-hatch\rS\r");
    auto h = ms->Item(ms->Count() - 1);
    h->SetLayer(layer);
    return h;
  };
  auto h1 = hatchOn(b1, "临时填充");
  auto h2 = hatchOn(b2, "构面层");
  auto h3 = hatchOn(b3, "jmd");
  auto lineOnLayer = Line("构面层", 100);
  const std::size_t before = Sent().size();
  EraseWorkingHatches();
  EXPECT_EQ(Fresh(h1), nullptr);
  EXPECT_EQ(Fresh(h2), nullptr);
  EXPECT_NE(Fresh(h3), nullptr);
  EXPECT_NE(Fresh(lineOnLayer), nullptr);
  EXPECT_EQ(Sent().size(), before + 1);
  EXPECT_EQ(Sent().back(), "REDRAW ");
}

TEST_F(ReserveRowTest, BringLayerToFront) {
  auto a = Line("jmd");
  auto b = Line("dlss", 5);
  auto c = Line("dlss", 10);
  user.Queue({cad::Answer::Pick(a->Handle()), cad::Answer::EscKey()});
  BringLayerToFront();
  BringLayerToFront();
  EXPECT_THAT(Sent(), ElementsAre("DRAWorder\rP\r\rF\r"));
  EXPECT_GT(Rank(a), Rank(b));
  EXPECT_GT(Rank(a), Rank(c));
}

TEST_F(ReserveRowTest, FindTextsFlagsEachMatchAndCounts) {
  Text("0", "学校", 10, 20);
  Text("0", "学校", 30, 40);
  auto third = Text("0", "学校", 50, 60);
  Text("0", "医院", 70, 80);
  user.Queue(cad::Answer::Typed("  学校  "));
  FindTexts();
  EXPECT_EQ(CountOf("AcDb2dPolyline"), 3);
  EXPECT_THAT(Printed(), Contains(HasSubstr("已选择所有!共:3个")));
  const auto flags = All("AcDb2dPolyline");
  EXPECT_EQ(flags[2]->Coordinates(), (std::vector<double>{500050, 0, 0, 500050, 2500060, 0}));

  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(third->Handle())});
  FindTexts();
  EXPECT_EQ(CountOf("AcDb2dPolyline"), 6);
}

// The text looked for, typed or picked, is compared for equality: "1#楼"
// does not flag "11楼", "A,1" flags "A,1" and neither "A" nor "1", "*楼"
// flags only a text that is "*楼".
TEST_F(ReserveRowTest, ATypedOrPickedTextIsFoundLiterally) {
  auto hash = Text("0", "1#楼", 10, 20);
  Text("0", "11楼", 30, 40);
  Text("0", "A", 50, 60);
  Text("0", "1", 55, 60);
  auto comma = Text("0", "A,1", 70, 80);
  Text("0", "[AB]", 90, 80);
  struct Case {
    std::vector<cad::Answer> answers;
    int flagged;
  } cases[] = {
      {{cad::Answer::Typed("1#楼")}, 1},  {{cad::Answer::EnterKey(), cad::Answer::Pick(hash->Handle())}, 1},
      {{cad::Answer::Typed(" A,1 ")}, 1}, {{cad::Answer::EnterKey(), cad::Answer::Pick(comma->Handle())}, 1},
      {{cad::Answer::Typed("*楼")}, 0},   {{cad::Answer::Typed("[AB]")}, 1},
      {{cad::Answer::Typed("~A")}, 0},
  };
  int before = CountOf("AcDb2dPolyline");
  for (const Case& c : cases) {
    for (const auto& a : c.answers) user.Queue(a);
    FindTexts();
    const int now = CountOf("AcDb2dPolyline");
    EXPECT_EQ(now - before, c.flagged) << c.answers.front().text;
    before = now;
  }
}

TEST_F(ReserveRowTest, FindTextsWithNothingToLookForDrawsNothing) {
  auto line = Line("0");
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(line->Handle())});
  FindTexts();
  EXPECT_EQ(CountOf("AcDb2dPolyline"), 0);
}

}  // namespace
}  // namespace dravik::drawing_tools
