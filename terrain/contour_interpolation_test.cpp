#include "terrain/contour_interpolation.h"

#include <gmock/gmock.h>

#include "platform/basic_text.h"
#include "terrain/elevation.h"
#include "terrain/terrain_testutil.h"

namespace dravik::terrain {
namespace {

using cad::Answer;
using ::testing::Contains;

TEST(InterpolationScaleTest, AnswersSelectHeightAndScale) {
  struct Case {
    const char* answer;
    double height, scale;
  };
  for (const Case& c : {Case{"1", 1, 0.5}, Case{"a", 1, 0.5}, Case{"", 1, 0.5}, Case{"2", 2, 1}, Case{"b", 2, 1},
                        Case{"3", 4, 2}, Case{"c", 4, 2}, Case{"B", 1, 0.5}, Case{"2 ", 1, 0.5}, Case{"x", 1, 0.5}}) {
    EXPECT_DOUBLE_EQ(ScaleForAnswer(c.answer).textHeight, c.height) << c.answer;
    EXPECT_DOUBLE_EQ(ScaleForAnswer(c.answer).blockScale, c.scale) << c.answer;
  }
}

class InterpolationTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    doc->Layers().Add("GCD");
  }
  // One pass: a point on each contour, then the point on the line between.
  void Pass(const host::Point3& third) {
    user.Queue({Answer::AtPoint(At(0, 0, 100)), Answer::AtPoint(At(10, 0, 105)), Answer::AtPoint(third)});
  }
};

TEST_F(InterpolationTest, HeightsComeFromTheContoursThroughTheNearestSnap) {
  DefineBlock("gc200");
  Lw("DGX", {0, -20, 0, 40})->SetElevation(100);
  Lw("DGX", {10, -20, 10, 40})->SetElevation(105);
  doc->SetVariable("OSMODE", std::int32_t{37});
  user.Queue(Answer::Typed("2"));
  // The picks land on the contours, the third on the temporary line: 40 %
  // of the way from the first point.
  user.Queue({Answer::AtPoint(At(0, 0)), Answer::AtPoint(At(10, 0)), Answer::AtPoint(At(4, 0))});
  user.Queue({Answer::AtPoint(At(0, 20)), Answer::AtPoint(At(10, 20)), Answer::AtPoint(At(9, 20))});
  user.Queue(Answer::EscKey());

  InterpolateBetweenContours();

  const auto texts = All("AcDbText");
  const auto points = All("AcDbBlockReference");
  ASSERT_EQ(texts.size(), 2u);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(texts[0]->TextString(), "102.00");
  EXPECT_EQ(texts[1]->TextString(), "104.50");
  EXPECT_NEAR(points[0]->InsertionPoint().z, 102, 1e-9);
  const auto& t = texts[0];
  EXPECT_DOUBLE_EQ(t->Height(), 2);
  EXPECT_DOUBLE_EQ(t->ScaleFactor(), 0.8);
  EXPECT_EQ(t->Alignment(), host::Alignment::MiddleLeft);
  EXPECT_NEAR(t->TextAlignmentPoint().x, At(4.6, 0).x, 1e-9);
  EXPECT_NEAR(t->TextAlignmentPoint().y, At(4.6, 0).y, 1e-9);
  EXPECT_EQ(platform::basic::UCase(t->Layer()), "GCD");
  EXPECT_EQ(host::VarToString(t->GetXData("south").values.at(1)), "202111");
  const auto& p = points[0];
  EXPECT_EQ(p->Name(), "gc200");
  EXPECT_DOUBLE_EQ(p->XScaleFactor(), 1);
  EXPECT_DOUBLE_EQ(p->ZScaleFactor(), 1);
  EXPECT_EQ(platform::basic::UCase(p->Layer()), "GCD");
  EXPECT_EQ(host::VarToString(p->GetXData("south").values.at(1)), "202101");
  EXPECT_TRUE(All("AcDbLine").empty()) << "the temporary lines are gone";
  EXPECT_EQ(host::VarToString(doc->GetVariable("OSMODE")), "37") << "the user's snaps, after the closing Esc";
}

TEST_F(InterpolationTest, AnnotationIsRoundedAndThePointKeepsItsHeight) {
  DefineBlock("gc200");
  auto point = MakeSpotHeight(doc, At(0, 0, 56.347), ScaleForAnswer("3"));
  ASSERT_TRUE(point);
  EXPECT_DOUBLE_EQ(point->InsertionPoint().z, 56.347);
  EXPECT_DOUBLE_EQ(point->XScaleFactor(), 2);
  ASSERT_EQ(All("AcDbText").size(), 1u);
  EXPECT_EQ(All("AcDbText")[0]->TextString(), "56.35");
  EXPECT_DOUBLE_EQ(All("AcDbText")[0]->Height(), 4);
  EXPECT_EQ(All("AcDbText")[0]->TextAlignmentPoint(), At(0.6, 0, 56.347));
}

TEST_F(InterpolationTest, CancelAtAnyQuestionEndsAndLeavesNoLine) {
  DefineBlock("gc200");
  for (int at = 0; at < 3; ++at) {
    user.Queue(Answer::EnterKey());  // scale: 1:500
    if (at > 0) user.Queue(Answer::AtPoint(At(0, 0, 100)));
    if (at > 1) user.Queue(Answer::AtPoint(At(10, 0, 105)));
    user.Queue(Answer::EscKey());
    InterpolateBetweenContours();
    EXPECT_EQ(user.Pending(), 0u);
  }
  EXPECT_TRUE(All("AcDbLine").empty());
  EXPECT_TRUE(All("AcDbText").empty());
}

TEST_F(InterpolationTest, EmptyScaleAnswerGivesTheSmallestScale) {
  DefineBlock("gc200");
  user.Queue(Answer::EnterKey());
  Pass(At(4, 0, 102));
  user.Queue(Answer::EscKey());
  InterpolateBetweenContours();
  ASSERT_EQ(All("AcDbText").size(), 1u);
  EXPECT_DOUBLE_EQ(All("AcDbText")[0]->Height(), 1);
  EXPECT_DOUBLE_EQ(All("AcDbBlockReference")[0]->XScaleFactor(), 0.5);
}

TEST_F(InterpolationTest, NoAnnotationIsLeftWithoutItsPoint) {
  user.Queue(Answer::Typed("1"));
  Pass(At(4, 0, 102));
  user.Queue(Answer::EscKey());
  InterpolateBetweenContours();
  EXPECT_TRUE(All("AcDbText").empty());
  EXPECT_TRUE(All("AcDbBlockReference").empty());
  EXPECT_THAT(Printed(), Contains("图块gc200不存在，高程点没有生成！"));
}

}  // namespace
}  // namespace dravik::terrain
