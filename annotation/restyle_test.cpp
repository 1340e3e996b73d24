// Restyling by class: the style check and the CASS environment command,
// the 17 rows applied to picked texts, and the road-grade symbol.
#include "annotation/restyle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "annotation/annotation_testutil.h"

namespace dravik::annotation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RestyleTest : public AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    for (const char* s : kRequiredTextStyles) doc->TextStyles().Add(s);
  }
  int Cass() const {
    int n = 0;
    for (const auto& s : Sent()) n += s == kCassEnvironmentCommand;
    return n;
  }
};

TEST(RequiredStyles, NamesCountOnlyWithTheirLetterCase) {
  EXPECT_FALSE(RequiredStyleMissing({"Standard", "等线体", "仿宋体", "宋体", "HZ"}));
  EXPECT_TRUE(RequiredStyleMissing({"等线体", "仿宋体", "宋体", "hz"}));
  EXPECT_TRUE(RequiredStyleMissing({"等线体", "仿宋体", "HZ"}));
  EXPECT_TRUE(RequiredStyleMissing({}));
}

TEST(RoadGrade, WholeGradesOneToNineOnly) {
  struct Case {
    std::optional<double> grade;
    const char* text;
  };
  for (const Case& c : {Case{1, "①"}, Case{3, "③"}, Case{9, "⑨"}, Case{2.5, ""}, Case{10, ""}, Case{0, ""},
                        Case{-3, ""}, Case{std::nullopt, ""}})
    EXPECT_EQ(RoadGradeText(c.grade), c.text) << (c.grade ? *c.grade : -999);
}

TEST(Slant, UsesTheSevenDecimalPi) {
  EXPECT_NEAR(SlantRadians(-15), -0.2617993833, 1e-10);
  EXPECT_EQ(SlantRadians(0), 0);
}

TEST(AnnotationClassStyles, RowsOfTheTable) {
  const auto& t = AnnotationClassStyles();
  EXPECT_STREQ(t[7].caption, "江'河'运河'渠'湖'水库等");
  EXPECT_EQ(t[8].widthFactor, 0.8);
  for (int i = 0; i < kStyleClassCount; ++i) {
    if (i != 8) {
      EXPECT_EQ(t[i].widthFactor, 1) << i;
    }
    EXPECT_EQ(t[i].color.has_value(), i < 14) << i;
    EXPECT_EQ(t[i].gradeSymbolHeight.has_value(), i >= 14) << i;
  }
}

TEST_F(RestyleTest, RiverRowGivesItsTypography) {
  auto a = Text("sxss", "东江", 0, 0);
  auto b = Text("sxss", "西江", 20, 0);
  a->SetObliqueAngle(0.3);
  auto line = Polyline("sxss", 5, 5);
  user.Queue(cad::Answer::WindowSel(At(-50, -50), At(100, 100)));

  RestyleAnnotationByClass(7);

  for (const auto& t : {a, b}) {
    EXPECT_DOUBLE_EQ(t->Height(), 1.25);
    EXPECT_DOUBLE_EQ(t->ScaleFactor(), 1);
    EXPECT_EQ(t->StyleName(), "宋体");
    EXPECT_NEAR(t->ObliqueAngle(), -15 * 3.1415926 / 180, 1e-12);
    EXPECT_EQ(t->Color(), 4);
    EXPECT_EQ(t->Layer(), "sxss");
    EXPECT_THAT(t->GetXData(""), ::testing::Property(&host::XDataArrays::empty, true));
  }
  EXPECT_EQ(line->Color(), host::kColorByLayer);
  EXPECT_THAT(Printed(), ElementsAre("共处理完成"));
  EXPECT_EQ(Cass(), 0);
  EXPECT_FALSE(HasSet("text"));  // deleted at the end
}

TEST_F(RestyleTest, SlantIsClearedAndSizesDoNotFollowTheScale) {
  doc->SetVariable("USERR1", 2000.0);
  auto t = Text("jmd", "开发区");
  t->SetObliqueAngle(15 * 3.1415926 / 180);
  WillSelect({t});
  RestyleAnnotationByClass(0);
  EXPECT_EQ(t->ObliqueAngle(), 0);
  EXPECT_DOUBLE_EQ(t->Height(), 1.6);
  EXPECT_EQ(t->StyleName(), "等线体");
}

TEST_F(RestyleTest, ProvincialRoadNumberKeepsColourAndPlacesItsGrade) {
  auto t = Text("dlss", "S233");
  t->SetColor(6);
  WillSelect({t});
  const host::Point3 p = At(40, 40, 7);
  user.Queue({cad::Answer::Typed("3"), cad::Answer::AtPoint(p)});

  RestyleAnnotationByClass(15);

  EXPECT_EQ(t->Color(), 6);
  EXPECT_DOUBLE_EQ(t->Height(), 1.3);
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 2u);
  const auto& grade = texts.back();
  EXPECT_EQ(grade->TextString(), "③");
  EXPECT_DOUBLE_EQ(grade->Height(), 1.3);
  EXPECT_EQ(grade->Alignment(), host::Alignment::MiddleCenter);
  EXPECT_EQ(grade->TextAlignmentPoint(), (host::Point3{p.x, p.y, 0}));
  EXPECT_DOUBLE_EQ(grade->ScaleFactor(), 1);
  EXPECT_EQ(grade->StyleName(), "等线体");
  EXPECT_THAT(Prompts(), ElementsAre(::testing::_, "\r\n公路等级:", "\r\n注记的位置:"));
  EXPECT_THAT(Printed(), ElementsAre("共处理完成"));
}

TEST_F(RestyleTest, GradeWithoutCircledDigitPlacesNothing) {
  auto t = Text("dlss", "X001");
  for (const char* grade : {"2.5", "10"}) {
    WillSelect({t});
    user.Queue({cad::Answer::Typed(grade), cad::Answer::AtPoint(At(5, 5))});
    RestyleAnnotationByClass(16);
  }
  WillSelect({t});
  user.Queue({cad::Answer::EscKey(), cad::Answer::EscKey()});  // grade and position cancelled
  RestyleAnnotationByClass(14);
  EXPECT_EQ(All("AcDbText").size(), 1u);
  EXPECT_THAT(Printed(), ElementsAre("共处理完成", "共处理完成", "共处理完成"));
}

TEST_F(RestyleTest, LowerCaseHzCountsAsMissingOnEveryPress) {
  session->NewDrawing();
  doc = session->ActiveDocument();
  ms = doc->ModelSpace();
  for (const char* s : {"等线体", "仿宋体", "宋体", "hz"}) doc->TextStyles().Add(s);
  user.Queue({cad::Answer::EnterKey(), cad::Answer::EnterKey()});
  RestyleAnnotationByClass(13);
  RestyleAnnotationByClass(13);
  EXPECT_EQ(Cass(), 2);
}

TEST_F(RestyleTest, MissingStylesAreBroughtByTheCassEnvironmentBeforeTheSelection) {
  session->NewDrawing();  // only "Standard"
  doc = session->ActiveDocument();
  ms = doc->ModelSpace();
  auto t = Text("dlss", "人民桥");
  WillSelect({t});
  RestyleAnnotationByClass(13);
  EXPECT_EQ(Cass(), 1);
  EXPECT_EQ(t->StyleName(), "HZ");  // the add-on made the style before it was set
  EXPECT_DOUBLE_EQ(t->Height(), 1.3);
}

TEST_F(RestyleTest, NoOptionSelectsButChangesAndWritesNothing) {
  auto t = Text("jmd", "村");
  WillSelect({t});
  RestyleAnnotationByClass(std::nullopt);
  EXPECT_DOUBLE_EQ(t->Height(), 3);
  EXPECT_THAT(Printed(), IsEmpty());
  EXPECT_FALSE(HasSet("text"));
}

TEST_F(RestyleTest, EmptySelectionSaysSoAndKeepsTheSet) {
  Text("jmd", "村");
  user.Queue(cad::Answer::WindowSel(At(1000, 1000), At(1100, 1100)));
  RestyleAnnotationByClass(3);
  EXPECT_THAT(Printed(), ElementsAre("没有选择的文字"));
  EXPECT_TRUE(HasSet("text"));
}

}  // namespace
}  // namespace dravik::annotation
