#include "settlement/structure_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settlement/settlement_testutil.h"

namespace dravik::settlement {
namespace {

class StructureCheckTest : public SettlementTest {
 protected:
  // A coded house at dx holding texts placed in its middle, one above the
  // other; returns the house.
  host::EntityPtr HouseWith(double dx, const char* code, const std::vector<std::string>& texts, bool closed = true) {
    auto h = House("JMD", dx, 0, 20, closed);
    h->SetColor(5);
    h->SetConstantWidth(0.1);
    if (*code) Code(h, "Radoz", code);
    double y = 3;
    for (const auto& s : texts) {
      Text("JMD", s, dx + 5, y);
      y += 4;
    }
    return h;
  }
  bool Marked(const host::EntityPtr& h) { return h->Color() == 1 && h->ConstantWidth() == 0.2; }
};

TEST_F(StructureCheckTest, MarksOutlinesWhoseTextsLackTheirCharacter) {
  struct Case {
    const char* code;
    std::vector<std::string> texts;
    bool marked;
  } cases[] = {
      {"141111", {"砼", "3"}, false},
      {"141111", {"砼3"}, true},
      {"141111", {" 砼"}, true},
      {"141111", {"砖"}, true},
      {"141111", {}, false},
      {"141121", {"砖"}, false},
      {"141161", {"混", "2"}, false},
      {"141300", {"砼"}, true},
      {"141400", {"破"}, false},
      {"141101", {"砖"}, false},
      {"141200", {"砖"}, false},
      {"141101-1", {"砖"}, false},
      {"", {"砖"}, false},
  };
  host::Entities houses;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    houses.push_back(HouseWith(40.0 * i, cases[i].code, cases[i].texts));
  WillSelect(houses);

  HouseStructureCheck();

  int expected = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Marked(houses[i]), cases[i].marked) << i << " " << cases[i].code;
    expected += cases[i].marked;
    if (!cases[i].marked) EXPECT_EQ(houses[i]->Color(), 5);
  }
  EXPECT_EQ(Printed().back(), "共找到 " + std::to_string(expected) + "个不相符的房屋(红色)!");
}

TEST_F(StructureCheckTest, VertexCountOpenOutlinesAndOldStylePolylines) {
  auto three = Lw("JMD", {0, 0, 30, 0, 15, 30}, true);
  Code(three, "Radoz", "141111");
  Text("JMD", "砖", 12, 5);
  auto openFour = HouseWith(50, "141111", {"砖"}, false);
  auto old = Old2d("laf", {100, 0, 120, 0, 120, 20, 100, 20});
  Code(old, "Radoz", "141121");
  Text("JMD", "砼", 105, 5);
  WillSelect({three, openFour, old});

  HouseStructureCheck();

  EXPECT_FALSE(Marked(three));
  EXPECT_TRUE(Marked(openFour));
  EXPECT_EQ(old->Color(), 1);  // compared through the x, y of its vertices
  EXPECT_EQ(Printed().back(), "共找到 2个不相符的房屋(红色)!");
}

TEST_F(StructureCheckTest, TextAcrossTheEdgeIsNotFound) {
  auto h = HouseWith(0, "141111", {});
  Text("JMD", "砖砖砖砖砖砖", 15, 5, 3);  // runs out of the house
  WillSelect({h});
  HouseStructureCheck();
  EXPECT_FALSE(Marked(h));
  EXPECT_EQ(Printed().back(), "共找到 0个不相符的房屋(红色)!");
}

TEST_F(StructureCheckTest, NothingPickedReportsZero) {
  user.Queue(cad::Answer::EnterKey());
  HouseStructureCheck();
  EXPECT_EQ(Printed().back(), "共找到 0个不相符的房屋(红色)!");
}

// ---------------------------------------------------------------------------

class ClosedOutlineMoveTest : public StructureCheckTest {};

TEST_F(ClosedOutlineMoveTest, ClosedOutlinesWithAStructureTextMoveWithIt) {
  auto withText = HouseWith(0, "141111", {});
  auto structureText = Text("JMD", "砼3", 5, 5);
  auto numberOnly = HouseWith(40, "", {"3"});
  auto simple = HouseWith(80, "", {"简"});
  auto open = HouseWith(120, "", {}, false);
  auto openText = Text("JMD", "砼", 125, 5);
  WillSelect({withText, numberOnly, simple, open});

  ClosedOutlinesToFinishedLayer();

  EXPECT_EQ(CodeOf(withText), "141101");
  EXPECT_EQ(LayerOf(withText), "Z_JMD");
  EXPECT_EQ(LayerOf(structureText), "Z_JMD");
  for (const auto& h : {numberOnly, simple, open}) {
    EXPECT_EQ(LayerOf(h), "JMD");
    EXPECT_EQ(CodeOf(h), "");
  }
  EXPECT_EQ(LayerOf(openText), "JMD");
  EXPECT_FALSE(LayerIsOn("Z_jmd"));
  EXPECT_EQ(Printed().back(), "处理中...");
}

TEST_F(ClosedOutlineMoveTest, LayerIsHiddenEvenWhenNothingMoves) {
  doc->Layers().Add("Z_JMD")->SetLayerOn(true);
  user.Queue(cad::Answer::EnterKey());
  ClosedOutlinesToFinishedLayer();
  EXPECT_FALSE(LayerIsOn("z_jmd"));
}

}  // namespace
}  // namespace dravik::settlement
