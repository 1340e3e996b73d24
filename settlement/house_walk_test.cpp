#include "settlement/house_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/basic_text.h"
#include "settlement/settlement_testutil.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"

namespace dravik::settlement {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class HouseWalkTest : public SettlementTest {
 protected:
  HouseWalkTest() {
    AddLinetype("X5");
    AddLinetype("DASHED");
  }
  // An open outline on JMD in colour 5, width 0.3, linetype DASHED.
  host::EntityPtr Styled(double dx, bool closed = false) {
    auto h = House("JMD", dx, 0, 10, closed);
    h->SetColor(5);
    h->SetConstantWidth(0.3);
    h->SetLinetype("DASHED");
    return h;
  }
  void ExpectUntouchedStyle(const host::EntityPtr& h) {
    EXPECT_EQ(h->Color(), 5);
    EXPECT_DOUBLE_EQ(h->ConstantWidth(), 0.3);
    EXPECT_EQ(h->Linetype(), "DASHED");
  }
};

TEST_F(HouseWalkTest, EnterEverywhereSetsEachOutlineAsideWithItsOwnLook) {
  auto a = Styled(0), b = Styled(20);
  WillSelect({a, b});
  WillType({"", "", ""});

  HouseByHouse();

  EXPECT_EQ(Sent().front(), "bmtobm 3 140001 lay ");
  EXPECT_THAT(user.Prompts(),
              ElementsAre("选择对象:", walk::kMarkingQuestion, walk::kHouseQuestion, walk::kHouseQuestion));
  for (const auto& h : {a, b}) {
    EXPECT_EQ(LayerOf(h), "TEMPOBJ");
    EXPECT_EQ(h->Color(), 4);
    EXPECT_DOUBLE_EQ(h->ConstantWidth(), 0.3);
    EXPECT_EQ(h->Linetype(), "DASHED");
  }
  EXPECT_THAT(Printed(), Contains("正在处理第0个"));
  EXPECT_THAT(Printed(), Contains("正在处理第1个"));
  EXPECT_EQ(Printed().back(), "\r已完成,共处理2个");
  for (const char* layer : {"LAP", "Z_JMD", "WQ", "TEMPOBJ"}) EXPECT_TRUE(HasLayer(layer)) << layer;
  EXPECT_TRUE(LayerIsOn("WQ"));
  EXPECT_TRUE(LayerIsOn("Tempobj"));
}

TEST_F(HouseWalkTest, AnswerTable) {
  struct Case {
    const char* answer;
    const char* code;  // "" none written
    const char* layer;
    int color;
    const char* linetype;
    double width;
    bool closed;
  } cases[] = {
      {"C", "", "JMD", 1, "CONTINUOUS", 0, true},
      {"c", "", "JMD", 1, "CONTINUOUS", 0, true},
      {"F", "", "LAP", 256, "CONTINUOUS", 0, false},
      {"j", "141200", "Z_JMD", 7, "CONTINUOUS", 0, false},
      {"J", "141200", "Z_JMD", 7, "CONTINUOUS", 0, false},
      {"Y", "140001", "Z_JMD", 7, "X5", 0, false},
      {"T", "141101", "Z_JMD", 7, "CONTINUOUS", 0, false},
      {"h", "141101", "Z_JMD", 7, "CONTINUOUS", 0, false},
      {"Z", "141101", "Z_JMD", 7, "CONTINUOUS", 0, false},
      {"W", "144301", "WQ", 3, "CONTINUOUS", 0, false},
      {"B", "141300", "Z_JMD", 7, "CONTINUOUS", 0, false},
      {"P", "141500", "Z_JMD", 7, "CONTINUOUS", 0, false},
      {"K", "141400", "Z_JMD", 7, "CONTINUOUS", 0, false},
      // No row: the highlight stays.
      {"TH", "141111", "JMD", 1, "X5", 0.05, false},
      {"Q", "141111", "JMD", 1, "X5", 0.05, false},
  };
  for (const auto& c : cases) {
    auto h = Styled(0);
    Code(h, "Radoz", "141111");  // another code under Radoz is replaced
    WillSelect({h});
    WillType({"", c.answer});
    HouseByHouse();
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(CodeOf(h), *c.code ? c.code : "141111");
    EXPECT_EQ(h->GetXData("Radoz").size(), 2u);
    EXPECT_EQ(LayerOf(h), c.layer);
    EXPECT_EQ(h->Color(), c.color);
    EXPECT_EQ(platform::basic::UCase(h->Linetype()), c.linetype);
    EXPECT_DOUBLE_EQ(h->ConstantWidth(), c.width);
    EXPECT_EQ(h->Closed(), c.closed);
  }
}

TEST_F(HouseWalkTest, MarkingOnlyForYes) {
  struct Case {
    const char* answer;
    bool marking;
  } cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"yes", false}, {"Yes", false}, {"", false}};
  for (const auto& c : cases) {
    auto h = Styled(0);
    WillSelect({h});
    WillType({c.answer, "N"});
    const int before = ms->Count();
    HouseByHouse();
    SCOPED_TRACE(c.answer);
    const auto added = AddedSince(before);
    if (c.marking) {
      // Exactly as before its turn, with a flag line from the x axis up to
      // its first vertex.
      ExpectUntouchedStyle(h);
      EXPECT_EQ(LayerOf(h), "JMD");
      ASSERT_EQ(added.size(), 1u);
      EXPECT_THAT(added[0]->Coordinates(), ElementsAre(kX, 0, 0, kX, kY, 0));
    } else {
      EXPECT_TRUE(added.empty());
      EXPECT_EQ(LayerOf(h), "TEMPOBJ");
    }
  }
}

TEST_F(HouseWalkTest, StopAtTheThirdOutline) {
  for (const char* stop : {"O", "o", "x", "X"}) {
    host::Entities hs;
    for (int i = 0; i < 4; ++i) hs.push_back(Styled(20.0 * i));
    WillSelect(hs);
    WillType({"", "", "", stop});
    HouseByHouse();
    SCOPED_TRACE(stop);
    EXPECT_EQ(Printed().back(), "\r已完成,共处理3个");
    EXPECT_EQ(hs[2]->Color(), 1);
    EXPECT_DOUBLE_EQ(hs[2]->ConstantWidth(), 0.05);
    EXPECT_EQ(hs[2]->Linetype(), "DASHED");
    ExpectUntouchedStyle(hs[3]);
    EXPECT_EQ(LayerOf(hs[3]), "JMD");
  }
}

TEST_F(HouseWalkTest, ZoomsToTheOutlineWidenedByTwenty) {
  auto h = Lw("JMD", {0, 0, 100, 0, 100, 30});
  WillSelect({h});
  WillType({"", "Q"});
  HouseByHouse();
  EXPECT_DOUBLE_EQ(ViewCenter().x, kX + 50);
  EXPECT_DOUBLE_EQ(ViewCenter().y, kY + 15);
}

TEST_F(HouseWalkTest, DeletionQuestion) {
  struct Case {
    std::vector<cad::Answer> answers;
    bool deleted;
  } cases[] = {
      {{cad::Answer::Typed("D"), cad::Answer::EnterKey()}, true},
      {{cad::Answer::Typed("d"), cad::Answer::Typed("x")}, false},
      {{cad::Answer::Typed("D"), cad::Answer::Typed("O")}, false},
      // Kept: neither an unknown answer nor Esc deletes or hides it.
      {{cad::Answer::Typed("D"), cad::Answer::Typed("q")}, false},
      {{cad::Answer::Typed("D"), cad::Answer::EscKey()}, false},
  };
  for (const auto& c : cases) {
    auto h = Styled(0);
    WillSelect({h});
    WillType({""});
    for (const auto& a : c.answers) user.Queue(a);
    HouseByHouse();
    EXPECT_EQ(h->Erased(), c.deleted);
    if (c.deleted) continue;
    EXPECT_TRUE(h->Visible());
    EXPECT_EQ(h->Color(), 1);
    EXPECT_DOUBLE_EQ(h->ConstantWidth(), 0.05);
    EXPECT_EQ(platform::basic::UCase(h->Linetype()), "CONTINUOUS");
  }
}

TEST_F(HouseWalkTest, ManualModeSendsTypedCommands) {
  auto a = Styled(0), b = Styled(20);
  WillSelect({a, b});
  WillType({"", "M", "regen", "", "x", "O"});
  HouseByHouse();
  EXPECT_THAT(Sent(), ElementsAre("bmtobm 3 140001 lay ", "regen\r", "\r"));
  EXPECT_EQ(a->Color(), 1);
  EXPECT_EQ(a->Linetype(), "X5");
  EXPECT_EQ(Printed().back(), "\r已完成,共处理2个");
}

TEST_F(HouseWalkTest, CancelledOutlineQuestionStopsTheWalk) {
  auto a = Styled(0), b = Styled(20);
  WillSelect({a, b});
  WillType({""});
  user.Queue(cad::Answer::EscKey());
  HouseByHouse();
  EXPECT_EQ(a->Linetype(), "DASHED");
  ExpectUntouchedStyle(b);
  EXPECT_EQ(Printed().back(), "\r已完成,共处理1个");
}

TEST_F(HouseWalkTest, EmptySelectionStillAsksAndAddsLayers) {
  user.Queue(cad::Answer::EnterKey());
  WillType({""});
  HouseByHouse();
  EXPECT_THAT(user.Prompts(), ElementsAre("选择对象:", walk::kMarkingQuestion));
  EXPECT_TRUE(HasLayer("Tempobj"));
  EXPECT_EQ(Printed().back(), "\r已完成,共处理0个");
}

TEST_F(HouseWalkTest, MissingLinetypeLeavesOwnLinetype) {
  auto h = House("laf", 0, 0);
  doc->Linetypes().Item("X5")->Delete();
  WillSelect({h});
  WillType({"", "Y"});
  HouseByHouse();
  EXPECT_EQ(CodeOf(h), "140001");
  EXPECT_EQ(LayerOf(h), "Z_JMD");
  EXPECT_NE(h->Linetype(), "X5");
}

// ---------------------------------------------------------------------------

class ReviewTest : public HouseWalkTest {};

TEST_F(ReviewTest, OnlyCodedOutlinesTakePartAndOnlyOpenOnesAreShown) {
  auto closedCoded = Styled(0, true);
  Code(closedCoded, "Radoz", "141111");
  auto openCoded = Styled(20);
  Code(openCoded, "Radoz", "141400");
  host::Entities others;
  for (const char* code : {"141101-1", "140001", "144301", ""}) {
    auto h = Styled(40 + 20.0 * others.size());
    if (*code) Code(h, "Radoz", code);
    others.push_back(h);
  }
  host::Entities all{closedCoded, openCoded};
  all.insert(all.end(), others.begin(), others.end());
  WillSelect(all);
  WillType({""});
  const int before = ms->Count();

  SettlementDataReview();

  EXPECT_THAT(user.Prompts(), ElementsAre("选择对象:", walk::kReviewQuestion));
  EXPECT_EQ(closedCoded->Color(), 7);
  EXPECT_EQ(openCoded->Color(), 1);
  EXPECT_DOUBLE_EQ(openCoded->ConstantWidth(), 0.05);
  EXPECT_EQ(openCoded->Linetype(), "DASHED");
  for (const auto& h : others) ExpectUntouchedStyle(h);
  ASSERT_EQ(AddedSince(before).size(), 1u);
  EXPECT_THAT(AddedSince(before)[0]->Coordinates(), ElementsAre(kX + 20, 0, 0, kX + 20, kY, 0));
  EXPECT_THAT(Printed(), Contains("处理中..."));
  EXPECT_EQ(Printed().back(), "\r已完成,共处理1个");
  EXPECT_THAT(Sent(), Not(Contains("bmtobm 3 140001 lay ")));
  EXPECT_TRUE(HasLayer("LAP"));
  EXPECT_FALSE(HasLayer("Tempobj"));
}

TEST_F(ReviewTest, ThreeOpenOneClosedEnterEverywhere) {
  host::Entities open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(Styled(20.0 * i));
    Code(open.back(), "Radoz", "141101");
  }
  auto closed = Styled(80, true);
  Code(closed, "Radoz", "141200");
  WillSelect({open[0], open[1], closed, open[2]});
  WillType({"", "", ""});
  const int before = ms->Count();
  SettlementDataReview();
  EXPECT_EQ(AddedSince(before).size(), 3u);
  for (const auto& h : open) {
    EXPECT_EQ(h->Color(), 1);
    EXPECT_DOUBLE_EQ(h->ConstantWidth(), 0.05);
    EXPECT_EQ(h->Linetype(), "DASHED");
  }
  EXPECT_EQ(closed->Color(), 7);
  EXPECT_EQ(Printed().back(), "\r已完成,共处理3个");
}

TEST_F(ReviewTest, AnswerTable) {
  struct Case {
    const char* answer;
    const char* code;
    const char* layer;
    const char* linetype;
    double width;
  } cases[] = {
      {"p", "141200-1", "JMD", "CONTINUOUS", 0}, {"y", "140001", "JMD", "X5", 0},
      {"F", "141161", "LAP", "CONTINUOUS", 0},   {"J", "141161", "JMD", "X5", 0.05},
      {"W", "141161", "JMD", "X5", 0.05},
  };
  for (const auto& c : cases) {
    auto h = Styled(0);
    Code(h, "Radoz", "141161");
    WillSelect({h});
    WillType({c.answer});
    SettlementDataReview();
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(CodeOf(h), c.code);
    EXPECT_EQ(LayerOf(h), c.layer);
    EXPECT_EQ(h->Color(), 1);
    EXPECT_EQ(platform::basic::UCase(h->Linetype()), c.linetype);
    EXPECT_DOUBLE_EQ(h->ConstantWidth(), c.width);
  }
}

// Drawings made by CASS carry their house codes under "SOUTH": the walk
// recodes a house in the record it carries, and the review that follows
// reads the new code.  With both names on a house, "SOUTH" is the one.
TEST_F(ReviewTest, CassHousesAreRecodedInTheirOwnRecord) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> records;  // app, code
    std::string app;                                           // the record recoded
  } cases[] = {
      {{{"SOUTH", "141111"}}, "SOUTH"},
      {{{"south", "141111"}}, "south"},
      {{{"Radoz", "141111"}}, "Radoz"},
      {{{"Radoz", "141101"}, {"SOUTH", "141111"}}, "SOUTH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.app + " of " + std::to_string(c.records.size()));
    auto h = Styled(0);
    for (const auto& [app, code] : c.records) Code(h, app, code);
    WillSelect({h});
    WillType({"", "j"});
    HouseByHouse();
    EXPECT_EQ(shell::FeatureCode(h), "141200");

    h->SetLayer("JMD");  // back among the outlines the review selects
    WillSelect({h});
    WillType({"p"});
    SettlementDataReview();
    EXPECT_EQ(shell::FeatureCode(h), "141200-1");
    EXPECT_EQ(host::VarToString(h->GetXData(c.app).values.at(0)), c.app);
    EXPECT_EQ(h->GetXData("").size(), 2 * c.records.size());  // no second record
    if (c.records.size() == 2) {
      EXPECT_EQ(host::VarToString(h->GetXData("Radoz").values.at(1)), "141101");  // left as it was
    }
  }
}

TEST_F(ReviewTest, ZoomWindowIsFixedAboutTheFirstVertex) {
  for (double side : {5.0, 500.0}) {
    auto h = Lw("JMD", {10, 10, 10 + side, 10, 10 + side, 10 + side});
    Code(h, "Radoz", "141101");
    WillSelect({h});
    WillType({"Q"});
    SettlementDataReview();
    EXPECT_DOUBLE_EQ(ViewCenter().x, kX + 10);
    EXPECT_DOUBLE_EQ(ViewCenter().y, kY + 10);
    EXPECT_DOUBLE_EQ(ViewHeight(), 40);
  }
}

TEST_F(ReviewTest, StopEndsTheWalkAndLeavesLaterOutlines) {
  auto a = Styled(0), b = Styled(20, true);
  Code(a, "Radoz", "141300");
  Code(b, "Radoz", "141300");
  WillSelect({a, b});
  WillType({"o"});
  SettlementDataReview();
  EXPECT_EQ(a->Linetype(), "DASHED");
  EXPECT_EQ(a->Color(), 1);
  EXPECT_EQ(b->Color(), 5);  // never looked at
  EXPECT_EQ(Printed().back(), "\r已完成,共处理1个");
}

}  // namespace
}  // namespace dravik::settlement
