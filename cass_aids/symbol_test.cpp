// Water-surface elevation notes, the annotation tidy-up, wall gates and the
// circle outline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cass_aids/cass_aids_testutil.h"
#include "cass_aids/symbol_commands.h"
#include "platform/basic_text.h"
#include "shell/host/error.h"
#include "testsupport/reproducible_date.h"

namespace dravik::cass_aids {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// the day SOURCE_DATE_EPOCH names in the tests that set it, whatever the day of the run
std::string Today() { return "2026.12.12"; }

TEST(SurveyDateText, FourTwoTwoDigits) {
  EXPECT_EQ(SurveyDateText(2013, 12, 6), "2013.12.06");
  EXPECT_EQ(SurveyDateText(2026, 1, 31), "2026.01.31");
}

// ---- 注记水面高程 -----------------------------------------------------------------------

class WaterNoteTest : public CassAidsTest {
 protected:
  const testsupport::ReproducibleDate date_;  // the note's date is today's
  std::vector<std::string> TextValues() const {
    std::vector<std::string> out;
    for (const auto& t : All("AcDbText")) out.push_back(t->TextString());
    return out;
  }
};

TEST_F(WaterNoteTest, PointAtZeroElevationIsItsOwnLabelPoint) {
  user.Queue({cad::Answer::AtPoint(At(10, 20, 0)), cad::Answer::AtPoint({0, 0, 0})});
  Run("FCK_CASS编图_注记水面高程");
  EXPECT_THAT(Prompts(), ElementsAre("高程点位:", "高程点位:"));
  const auto lines = All("AcDbLine");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->StartPoint(), At(6.5, 20));
  EXPECT_EQ(lines[0]->EndPoint(), At(13.5, 20));
  EXPECT_THAT(TextValues(), ElementsAre(Today(), "0.00"));
  const auto texts = All("AcDbText");
  EXPECT_EQ(texts[0]->InsertionPoint(), At(10 - 3.3, 20 - 1.35));
  EXPECT_EQ(texts[1]->InsertionPoint(), At(10 - 1.8, 20 + 0.35));
  for (const auto& e : {lines[0], texts[0], texts[1]}) EXPECT_EQ(e->Layer(), "zj");
  for (const auto& t : texts) {
    EXPECT_EQ(t->Height(), 1.0);
    EXPECT_DOUBLE_EQ(t->ScaleFactor(), 0.8);
  }
}

TEST_F(WaterNoteTest, ElevatedPointAsksForTheLabelPoint) {
  user.Queue({cad::Answer::AtPoint(At(10, 20, 12.3)), cad::Answer::AtPoint(At(30, 40, 5)), cad::Answer::EscKey()});
  Run("FCK_CASS编图_注记水面高程");
  EXPECT_THAT(Prompts(), ElementsAre("高程点位:", "请输入注记位置:", "高程点位:"));
  EXPECT_THAT(TextValues(), ElementsAre(Today(), "12.30"));
  const auto texts = All("AcDbText");
  // The date stands at the point's height, the elevation at 0.
  EXPECT_EQ(texts[0]->InsertionPoint(), At(30 - 3.3, 40 - 1.35, 12.3));
  EXPECT_EQ(texts[1]->InsertionPoint(), At(30 - 1.8, 40 + 0.35, 0));
  EXPECT_EQ(All("AcDbLine")[0]->StartPoint(), At(26.5, 40));
}

TEST_F(WaterNoteTest, EndsAtOriginAndAtEsc) {
  user.Queue(cad::Answer::AtPoint({0, 0, 7}));
  Run("FCK_CASS编图_注记水面高程");
  user.Queue({cad::Answer::AtPoint(At(0, 0)), cad::Answer::EnterKey()});
  Run("FCK_CASS编图_注记水面高程");
  EXPECT_EQ(Count(), 3);  // one note
  EXPECT_THAT(ui.boxes.shown, IsEmpty());
}

// ---- 鱼字加括号 -------------------------------------------------------------------------

class FishTest : public CassAidsTest {};

TEST_F(FishTest, HeightsRotationsAndBrackets) {
  struct Case {
    const char* layer;
    const char* value;
    double height, rotation;
    const char* newValue;
    double newHeight, newRotation;
  };
  const Case cases[] = {
      {"ZJ", "水 泥", 3.0, 0.5, "水 泥", 1.5, 0},    {"zj", "水泥", 1.0, 0.5, "水泥", 1.5, 0},
      {"sxss", "鱼 ", 1.0, 0.3, "（鱼）", 1.0, 0.3}, {"SXSS", "鱼塘", 2.0, 0, "鱼塘", 1.75, 0},
      {"ZJ", "高", 1.75, 0, "高", 1.75, 0},          {"ZJ", "低", 1.0, 0, "低", 1.0, 0},
      {"DLSS", "鱼", 3.0, 0, "鱼", 3.0, 0},  // other layers untouched
  };
  std::vector<host::EntityPtr> texts;
  double dx = 0;
  for (const Case& c : cases) {
    texts.push_back(Text(c.layer, c.value, dx += 10, 0, c.height));
    texts.back()->SetRotation(c.rotation);
  }
  Run("FCK_CASS编图_鱼字加括号");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto t = Fresh(texts[i]);
    EXPECT_EQ(t->TextString(), cases[i].newValue) << i;
    EXPECT_DOUBLE_EQ(t->Height(), cases[i].newHeight) << i;
    EXPECT_DOUBLE_EQ(t->Rotation(), cases[i].newRotation) << i;
  }
  EXPECT_EQ(Printed().back(), "操作完成！");
}

TEST_F(FishTest, EscStopsAtOnce) {
  auto fish = Text("ZJ", "鱼", 0, 0, 3.0);
  ui.keys.PressEscAtPoll(1);
  Run("FCK_CASS编图_鱼字加括号");
  EXPECT_EQ(Fresh(fish)->TextString(), "鱼");
  EXPECT_THAT(Printed(), ::testing::Not(::testing::Contains("操作完成！")));
}

TEST_F(FishTest, NoTextsStillPrompts) {
  Run("FCK_CASS编图_鱼字加括号");
  EXPECT_EQ(Printed().back(), "操作完成！");
}

// ---- 添加围墙门 -------------------------------------------------------------------------

class WallGateTest : public CassAidsTest {};

TEST_F(WallGateTest, ThreeTimesThePickedWidthAboutItsMiddle) {
  doc->SetVariable("osmode", std::int32_t{37});
  user.Queue({cad::Answer::AtPoint(At(0, 0)), cad::Answer::AtPoint(At(2, 0)), cad::Answer::AtPoint(At(100, 100)),
              cad::Answer::EscKey()});
  Run("FCK_CASS编图_添加围墙门");
  const auto gates = All("AcDb2dPolyline");
  ASSERT_EQ(gates.size(), 1u);
  EXPECT_EQ(gates[0]->Coordinates(), (std::vector<double>{At(-2, 0).x, At(-2, 0).y, 0, At(4, 0).x, At(4, 0).y, 0}));
  EXPECT_EQ(gates[0]->Layer(), "JMD");
  const host::XDataArrays x = gates[0]->GetXData("south");
  ASSERT_EQ(x.size(), 2u);
  EXPECT_EQ(host::VarToString(x.values[1]), "143601");
  EXPECT_EQ(host::VarToDouble(doc->GetVariable("osmode")), 37);  // the user's snaps, after Esc
  EXPECT_THAT(Prompts(), ElementsAre("插入点:", "插入点:", "插入点:", "插入点:"));
}

TEST_F(WallGateTest, EnterAtTheFirstPickDrawsNothing) {
  doc->SetVariable("osmode", std::int32_t{4});
  user.Queue(cad::Answer::EnterKey());
  Run("FCK_CASS编图_添加围墙门");
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(host::VarToDouble(doc->GetVariable("osmode")), 4);
}

// ---- 地物反向(圆) -----------------------------------------------------------------------

TEST(CircleOutline, ClockwiseFromTheTop) {
  EXPECT_EQ(CircleOutline({10, 20, 0}, 1.23), (std::vector<double>{10, 21.23, 11.23, 20, 10, 18.77, 8.77, 20}));
}

class CircleTest : public CassAidsTest {};

TEST_F(CircleTest, OutlineTakesTheCirclesPlaceLookAndCodes) {
  doc->Layers().Add("SXSS");
  doc->Linetypes().Load("DASHED", "acadiso.lin");
  auto circle = ms->AddCircle(At(10, 20), 1.234);
  circle->SetColor(1);
  circle->SetLayer("SXSS");
  circle->SetLinetype("DASHED");
  host::XDataArrays code;
  code.push(1001, std::string("SOUTH"));
  code.push(1000, std::string("186411"));
  circle->SetXData(code);
  user.Queue(cad::Answer::Pick(circle->Handle()));
  Run("FCK_CASS_编图_地物反向");

  EXPECT_EQ(Fresh(circle), nullptr);
  ASSERT_EQ(Count(), 1);
  const auto outline = ms->Item(0);
  EXPECT_EQ(outline->Color(), 1);
  EXPECT_EQ(outline->Layer(), "SXSS");
  EXPECT_EQ(outline->Linetype(), "DASHED");
  EXPECT_TRUE(outline->Closed());
  EXPECT_EQ(host::VarToString(outline->GetXData("SOUTH").values[1]), "186411");
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_THAT(sent[0], ::testing::MatchesRegex("_PEDIT\r\\(handent \"[0-9A-F]+\"\\)\rl\ron\r\r"));
  EXPECT_THAT(sent[1], ::testing::MatchesRegex("_PEDIT\r\\(handent \"[0-9A-F]+\"\\)\rf\r\r"));
  // The fitted curve passes through the four vertices of radius 1.23.
  host::Point3 lower, upper;
  outline->GetBoundingBox(lower, upper);
  EXPECT_NEAR(upper.y - lower.y, 2.46, 0.05);
}

TEST_F(CircleTest, CircleWithoutExtendedDataIsFittedToo) {
  auto circle = ms->AddCircle(At(0, 0), 5);
  user.Queue(cad::Answer::Pick(circle->Handle()));
  Run("FCK_CASS_编图_地物反向");
  EXPECT_EQ(Fresh(circle), nullptr);
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Count(), 1);
}

TEST_F(CircleTest, CircleOnALockedLayerStaysAndNoOutlineIsLeft) {
  doc->Layers().Add("SXSS");
  auto circle = ms->AddCircle(At(0, 0), 5);
  circle->SetLayer("SXSS");
  doc->Layers().Item("SXSS")->SetLock(true);
  user.Queue(cad::Answer::Pick(circle->Handle()));
  Run("FCK_CASS_编图_地物反向");
  EXPECT_NE(Fresh(circle), nullptr);
  EXPECT_EQ(Count(), 1);
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(CircleTest, ACircleTooSmallForAnOutlineStaysAndIsNamed) {
  auto circle = ms->AddCircle(At(0, 0), 0.004);
  user.Queue(cad::Answer::Pick(circle->Handle()));
  Run("FCK_CASS_编图_地物反向");
  EXPECT_NE(Fresh(circle), nullptr);
  EXPECT_EQ(Count(), 1);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_THAT(Transcript(), ::testing::HasSubstr("圆半径小于0.005，未转换：" + circle->Handle()));
}

TEST_F(CircleTest, OtherPicksChangeNothing) {
  auto segment = ms->AddLine(At(0, 0), At(10, 0));
  user.Queue({cad::Answer::Pick(segment->Handle()), cad::Answer::EscKey()});
  Run("FCK_CASS_编图_地物反向");
  Run("FCK_CASS_编图_地物反向");
  EXPECT_NE(Fresh(segment), nullptr);
  EXPECT_EQ(Count(), 1);
  EXPECT_THAT(Sent(), IsEmpty());
}

}  // namespace
}  // namespace dravik::cass_aids
