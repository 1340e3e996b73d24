/*
 * Runs LabelParcelsByField on a test drawing with a scripted user and reads back the labels,
 * layers and prompts it leaves. The answers are queued before the call in the order the command
 * asks for them: the selection, the item number, then one point for each parcel whose centroid
 * lies outside it.
 */
#include "parcel_data/field_labels.h"

#include <gtest/gtest.h>

#include "parcel_data/attribute_testutil.h"

namespace dravik::parcel_data {
namespace {

using testing::ParcelDrawingTest;

// A U open to the north: its centroid lies in the notch.
const std::vector<double> kUShape = {0, 0, 30, 0, 30, 20, 20, 20, 20, 5, 10, 5, 10, 20, 0, 20};

class FieldLabelsTest : public ParcelDrawingTest {
 protected:
  void WillSelect(const host::Entities& parcels) {
    std::vector<std::string> handles;
    for (const auto& p : parcels) handles.push_back(p->Handle());
    user.Queue(cad::Answer::HandleSel(handles));
  }
  // The name is the fifth string, which is why the tests type 5 as the item number.
  static std::vector<std::string> Owner(const std::string& name) { return {"D001", "G1", "x", "y", name}; }
};

TEST_F(FieldLabelsTest, AParcelIsLabelledAtItsCentroidWithTheItemOfItsParcelRecord) {
  doc->Layers().Add("小组名称");
  auto parcel = Rectangle("独有宗地");
  // A second record with five strings of its own: the label must come from the SOUTH record
  // instead.
  SetRecord(parcel, "GISID", {"40900201", "not this", "nor this", "nor", "this"});
  SetRecord(parcel, "SOUTH", Owner("张三"));
  WillSelect({parcel});
  WillPress(cad::Answer::Typed("5"));
  LabelParcelsByField();

  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->TextString(), "张三");
  EXPECT_DOUBLE_EQ(texts[0]->Height(), 2.0);
  EXPECT_EQ(texts[0]->Alignment(), host::Alignment::MiddleCenter);
  EXPECT_EQ(texts[0]->TextAlignmentPoint(), (host::Point3{5, 2, 0}));
  EXPECT_EQ(texts[0]->Layer(), "小组名称");
  // The layer for picked points is added before the item number is asked for, so it exists
  // although no point was picked here.
  EXPECT_TRUE(HasLayer("名称注记"));
  EXPECT_EQ(user.Prompts().back(), kFieldNumberPrompt);
}

TEST_F(FieldLabelsTest, WithoutTheCentroidLayerTheLabelStaysOnTheCurrentLayer) {
  auto parcel = Rectangle("1地籍");
  SetRecord(parcel, "Radoz", Owner("李四"));
  WillSelect({parcel});
  WillPress(cad::Answer::Typed("5"));
  LabelParcelsByField();
  ASSERT_EQ(All("AcDbText").size(), 1u);
  // The command adds only the picked-point layer, so the label cannot go to the centroid layer and
  // keeps the current one.
  EXPECT_EQ(All("AcDbText")[0]->Layer(), "0");
  EXPECT_FALSE(HasLayer("小组名称"));
}

// The U is a 30 by 20 block less a 10 by 15 notch, so its centroid is about (15, 9.17), above the
// notch floor at y = 5, and the command has to ask.
TEST_F(FieldLabelsTest, AnOutsideCentroidAsksForThePointAndPutsWidthAndColourBack) {
  auto u = Parcel("独有宗地", kUShape);
  u->SetConstantWidth(0.3);
  u->SetColor(3);
  SetRecord(u, "SOUTH", Owner("王五"));
  auto skipped = Parcel("独有宗地", kUShape);
  skipped->SetConstantWidth(0.2);
  SetRecord(skipped, "SOUTH", Owner("赵六"));
  WillSelect({u, skipped});
  WillPress(cad::Answer::Typed("5"));
  WillPress(cad::Answer::AtPoint({15, 30, 7}));
  WillPress(cad::Answer::EscKey());  // the second parcel is skipped
  LabelParcelsByField();

  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->TextString(), "王五");
  // The picked z of 7 is dropped, as labels lie at z 0.
  EXPECT_EQ(texts[0]->TextAlignmentPoint(), (host::Point3{15, 30, 0}));
  EXPECT_EQ(texts[0]->Layer(), "名称注记");
  EXPECT_DOUBLE_EQ(u->ConstantWidth(), 0.3);
  EXPECT_EQ(u->Color(), 3);
  EXPECT_DOUBLE_EQ(skipped->ConstantWidth(), 0.2);
  EXPECT_EQ(skipped->Color(), 256);
  // The first prompt is compared with itself, so its wording is left open; the other three and the
  // total of four are fixed.
  EXPECT_EQ(user.Prompts(),
            (std::vector<std::string>{user.Prompts()[0], kFieldNumberPrompt, kLabelPointPrompt, kLabelPointPrompt}));
}

TEST_F(FieldLabelsTest, EscOrEnterAtTheItemNumberEndsTheCommand) {
  for (cad::Answer answer : {cad::Answer::EscKey(), cad::Answer::EnterKey()}) {
    auto parcel = Rectangle("独有宗地");
    SetRecord(parcel, "SOUTH", Owner("张三"));
    WillSelect({parcel});
    WillPress(answer);
    LabelParcelsByField();
    EXPECT_TRUE(All("AcDbText").empty());
  }
}

TEST_F(FieldLabelsTest, AParcelWithoutTheItemIsSkippedAndTheOthersAreLabelled) {
  auto shortRecord = Rectangle("独有宗地");
  SetRecord(shortRecord, "SOUTH", {"141101"});
  auto none = Rectangle("独有宗地", 20, 0);
  auto full = Rectangle("独有宗地", 40, 0);
  SetRecord(full, "SOUTH", Owner("张三"));
  WillSelect({shortRecord, none, full});
  // No point is queued: the two parcels without item 5 must be passed over before any point is
  // asked for.
  WillPress(cad::Answer::Typed("5"));
  LabelParcelsByField();
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->TextAlignmentPoint(), (host::Point3{45, 2, 0}));
}

}  // namespace
}  // namespace dravik::parcel_data
