// Fixed labels of the annotation dialog: scale, style "HZ", number texts,
// feature codes, layer "ZJ" and the end at the first failing step.
#include "annotation/fixed_labels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "annotation/annotation_testutil.h"
#include "shell/host/error.h"

namespace dravik::annotation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(FixedLabels, ScaleFactorAndNumberText) {
  EXPECT_EQ(LabelScaleFactor(0), 1);
  EXPECT_EQ(LabelScaleFactor(500), 1);
  EXPECT_EQ(LabelScaleFactor(1000), 2);
  EXPECT_EQ(NumberText(12), "12");
  EXPECT_EQ(NumberText(12.50), "12.5");
  EXPECT_EQ(NumberText(3.25), "3.25");
  EXPECT_EQ(FixedLabelTable().size(), 13u);
  EXPECT_STREQ(FixedLabelTable()[3].caption, "荔（幼）");
}

class FixedLabelTest : public AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    AddLayers({"ZJ"});
  }
  // One click; the first failing step ends it.
  void Click(int index) {
    try {
      PlaceFixedLabel(index);
    } catch (const host::HostError&) {}
  }
  std::string ActiveStyle() const { return host::VarToString(doc->GetVariable("TEXTSTYLE")); }
};

TEST_F(FixedLabelTest, HeightsFollowTheScale) {
  struct Case {
    double userr1;
    int index;
    const char* typed;
    double height;
  };
  for (const Case& c : {Case{0, 0, "5", 0.8}, Case{500, 1, "2", 1}, Case{500, 7, nullptr, 1.5}, Case{1000, 0, "5", 1.6},
                        Case{1000, 1, "2", 2}, Case{1000, 12, nullptr, 3}}) {
    doc->SetVariable("USERR1", c.userr1);
    if (c.typed) user.Queue(cad::Answer::Typed(c.typed));
    user.Queue(cad::Answer::AtPoint(At(10, 10)));
    Click(c.index);
    ASSERT_FALSE(All("AcDbText").empty());
    EXPECT_DOUBLE_EQ(All("AcDbText").back()->Height(), c.height) << c.userr1 << " " << c.index;
  }
}

TEST_F(FixedLabelTest, HouseNumberIsGreenCodedAndAsksToBeTurned) {
  const host::Point3 p = At(12, 34, 8);
  user.Queue({cad::Answer::Typed("12.50"), cad::Answer::AtPoint(p)});
  Click(0);
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 1u);
  const auto& t = texts[0];
  EXPECT_EQ(t->TextString(), "12.5");
  EXPECT_EQ(t->Color(), 3);
  EXPECT_THAT(Record(t, "SOUTH"), ElementsAre("141101-2"));
  EXPECT_EQ(t->Layer(), "ZJ");
  EXPECT_EQ(t->StyleName(), "HZ");
  EXPECT_EQ(t->Alignment(), host::Alignment::MiddleCenter);
  EXPECT_EQ(t->TextAlignmentPoint(), (host::Point3{p.x, p.y, 0}));
  EXPECT_THAT(Prompts(), ElementsAre("\r\n请入门牌:", "\r\n注记的位置:"));
  EXPECT_THAT(Printed(), ElementsAre("属性赋于141101-2,请旋转文字。"));
  EXPECT_EQ(ActiveStyle(), "HZ");
}

TEST_F(FixedLabelTest, OverhangHasNoColourOfItsOwn) {
  user.Queue({cad::Answer::Typed("3"), cad::Answer::AtPoint(At(0, 0))});
  Click(1);
  const auto t = All("AcDbText").at(0);
  EXPECT_EQ(t->TextString(), "3");
  EXPECT_EQ(t->Color(), host::kColorByLayer);
  EXPECT_THAT(Record(t, "SOUTH"), ElementsAre("141101-3"));
  EXPECT_THAT(Printed(), ElementsAre("属性赋于141101-3"));
}

TEST_F(FixedLabelTest, VegetationWordIsItsCaptionWithoutCode) {
  user.Queue(cad::Answer::AtPoint(At(0, 0)));
  Click(3);
  const auto t = All("AcDbText").at(0);
  EXPECT_EQ(t->TextString(), "荔（幼）");
  EXPECT_EQ(t->Layer(), "ZJ");
  EXPECT_EQ(t->Color(), host::kColorByLayer);
  EXPECT_TRUE(t->GetXData("").empty());
  EXPECT_THAT(Prompts(), ElementsAre("\r\n注记的位置:"));
  EXPECT_THAT(Printed(), IsEmpty());
}

TEST_F(FixedLabelTest, CancelDrawsNothingButTheStyleIsActive) {
  user.Queue({cad::Answer::Typed("7"), cad::Answer::EscKey()});
  EXPECT_THROW(PlaceFixedLabel(0), host::HostError);
  EXPECT_TRUE(All("AcDbText").empty());
  EXPECT_EQ(ActiveStyle(), "HZ");
}

TEST_F(FixedLabelTest, MissingLayerEndsAfterTheMessage) {
  doc->Layers().Item("ZJ")->Delete();
  user.Queue({cad::Answer::Typed("9"), cad::Answer::AtPoint(At(0, 0))});
  Click(0);
  const auto t = All("AcDbText").at(0);  // made, and left as far as it got
  EXPECT_EQ(t->Layer(), "0");
  EXPECT_THAT(Record(t, "SOUTH"), ElementsAre("141101-2"));
  EXPECT_THAT(Printed(), ElementsAre("属性赋于141101-2,请旋转文字。"));
  EXPECT_FALSE(HasLayer("ZJ"));
}

}  // namespace
}  // namespace dravik::annotation
