#include "settlement/structure_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settlement/settlement_testutil.h"

namespace dravik::settlement {
namespace {

using ::testing::ElementsAre;

class StructureTextsTest : public SettlementTest {
 protected:
  // The finished-house layer that the house walk makes.
  StructureTextsTest() { doc->Layers().Add("Z_JMD"); }
  int Circles() const {
    int n = 0;
    for (int i = 0; i < ms->Count(); ++i) n += ms->Item(i)->ObjectName() == "AcDbCircle";
    return n;
  }
};

TEST_F(StructureTextsTest, AnswersDecideLayerColourAndFlag) {
  struct Case {
    std::vector<std::string> answers;
    bool moved;
    bool flag;
  } cases[] = {
      {{""}, true, false},  {{"Y"}, true, false}, {{"y"}, true, false},
      {{"N"}, false, true}, {{"n"}, false, true}, {{"q", "N"}, false, true},  // asked again
  };
  for (const auto& c : cases) {
    auto t = Text("JMD", " 砼", 10, 10);
    t->SetColor(3);
    WillSelect({t});
    WillType(c.answers);
    const int before = ms->Count();
    ConfirmStructureTexts();
    SCOPED_TRACE(c.answers.back());
    EXPECT_EQ(LayerOf(t), c.moved ? "Z_JMD" : "JMD");
    EXPECT_EQ(t->Color(), c.moved ? 7 : 3);
    const auto added = AddedSince(before);
    ASSERT_EQ(added.size(), c.flag ? 1u : 0u);  // the marker circle is gone
    if (c.flag) {
      host::Point3 lo, hi;
      t->GetBoundingBox(lo, hi);
      EXPECT_THAT(added[0]->Coordinates(), ElementsAre(lo.x, 0, 0, lo.x, lo.y, 0));
    }
    EXPECT_EQ(Printed().back(), "\r已完成,共处理1个");
  }
}

TEST_F(StructureTextsTest, OnlyStructureTextsAreAsked) {
  auto mixed = Text("JMD", "混2", 0, 0);
  auto number = Text("JMD", "3", 20, 0);
  auto brick = Text("JMD", "砖", 40, 0);
  WillSelect({mixed, number, brick});
  WillType({"N", "Y"});
  ConfirmStructureTexts();
  EXPECT_EQ(user.Prompts().size(), 3u);  // the selection and two questions
  EXPECT_EQ(LayerOf(mixed), "JMD");
  EXPECT_EQ(LayerOf(number), "JMD");
  EXPECT_EQ(LayerOf(brick), "Z_JMD");
  EXPECT_EQ(Printed().back(), "\r已完成,共处理2个");
}

TEST_F(StructureTextsTest, EscBetweenTextsEndsWithoutReportOrCircle) {
  auto a = Text("JMD", "砼", 0, 0), b = Text("JMD", "砼", 20, 0);
  WillSelect({a, b});
  WillType({"Y"});
  ui.keys.PressEscAtPoll(2);
  ConfirmStructureTexts();
  EXPECT_EQ(LayerOf(a), "Z_JMD");
  EXPECT_EQ(LayerOf(b), "JMD");
  EXPECT_EQ(Circles(), 0);
  EXPECT_THAT(IconBoxes(), ElementsAre("提示|Critical|被用户中断！"));
  for (const auto& line : Printed()) EXPECT_EQ(line.find("已完成"), std::string::npos);
}

TEST_F(StructureTextsTest, CancelledQuestionLeavesTheTextAndEnds) {
  auto a = Text("JMD", "砼", 0, 0), b = Text("JMD", "砼", 20, 0);
  a->SetColor(3);
  WillSelect({a, b});
  user.Queue(cad::Answer::EscKey());
  ConfirmStructureTexts();
  EXPECT_EQ(LayerOf(a), "JMD");
  EXPECT_EQ(a->Color(), 3);
  EXPECT_EQ(Circles(), 0);
  EXPECT_EQ(user.Prompts().size(), 2u);
  EXPECT_THAT(IconBoxes(), ElementsAre("提示|Critical|被用户中断！"));
}

TEST_F(StructureTextsTest, SearchFlagsTextsBeginningWithTheBuildingCharacter) {
  auto lead = Text("JMD", " 建3", 0, 0);
  auto other = Text("DLSS", "建", 40, -30);
  auto inner = Text("JMD", "在建", 80, 0);
  WillSelect({lead, other, inner});
  const int before = ms->Count();
  FindBuildingCharacter();
  const auto added = AddedSince(before);
  ASSERT_EQ(added.size(), 2u);
  host::Point3 lo, hi;
  other->GetBoundingBox(lo, hi);
  EXPECT_THAT(added[1]->Coordinates(), ElementsAre(lo.x, 0, 0, lo.x, lo.y, 0));
  EXPECT_EQ(Printed().back(), "\r已完成,共处理2个");
  EXPECT_NEAR(ViewCenter().x, (lo.x + hi.x) / 2, 1e-6);
}

TEST_F(StructureTextsTest, SearchWithNothingFound) {
  auto t = Text("JMD", "砼", 0, 0);
  WillSelect({t});
  const auto view = ViewCenter();
  const int before = ms->Count();
  FindBuildingCharacter();
  EXPECT_EQ(ms->Count(), before);
  EXPECT_EQ(ViewCenter().x, view.x);
  EXPECT_EQ(Printed().back(), "\r已完成,共处理0个");
}

// A Chinese R12 drawing that names no code page (its texts in GBK, as the
// CAD on a Chinese system wrote it) is searched as it would be naming
// ANSI_936: its "建" text is found.
TEST_F(StructureTextsTest, FindsTheCharacterInAChineseDrawingThatNamesNoCodePage) {
  auto text = [](const std::string& x, const std::string& value) {
    return "0\nTEXT\n8\n\xCD\xBC\xB2\xE3"
           "1\n10\n" +
           x + "\n20\n0\n40\n1\n1\n" + value + "\n";  // 图层1
  };
  WriteBytes("d:\\旧图.dxf", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                                 text("0", "\xBD\xA8\xD6\xFE\xCE\xEF") + text("20", "\xED\xC5") +  // 建筑物, 砼
                                 "0\nENDSEC\n0\nEOF\n");
  OpenDxf(ui.Native("d:\\旧图.dxf"));
  host::Entities texts;
  for (int i = 0; i < ms->Count(); ++i) texts.push_back(ms->Item(i));
  WillSelect(texts);
  FindBuildingCharacter();
  EXPECT_EQ(Printed().back(), "\r已完成,共处理1个");
  EXPECT_EQ(LayerOf(texts.at(0)), "图层1");
}

TEST(LeadingCharacterTest, Trimmed) {
  EXPECT_EQ(texts::LeadingCharacter("  砼3 "), "砼");
  EXPECT_EQ(texts::LeadingCharacter("   "), "");
}

}  // namespace
}  // namespace dravik::settlement
