/*
 * Runs the editor's load, group choice and save on a bare form, against a drawing in which the
 * picks and message box answers are scripted beforehand. The usual path is to draw a parcel, give
 * it a record, load it into a fresh form, edit the boxes, save, and then compare the parcel, the
 * hatches, the boxes shown and the commands sent. The refusal cases also check that the parcel's
 * data and what was typed are left as they were. The drawing, the session and the list of shown
 * boxes belong to the fixture, so within one test the boxes add up from call to call.
 */
#include "parcel_data/attribute_editor.h"

#include <gtest/gtest.h>

#include "cad/command_line/command_line.h"
#include "parcel_data/attribute_testutil.h"
#include "shell/host/connect.h"

namespace dravik::parcel_data {
namespace {

using testing::ParcelDrawingTest;

// A 供地 record as the editor writes it: fields "v2" to "v19", notes, BAK.
std::vector<std::string> LandSupplyStrings() {
  // Position matters here. SetRecord puts the application name in front as item 0, so "888888"
  // becomes item 1 and "v2" to "v19" land on the items of their own number. The notes follow as
  // item 20 and the six BAK as 21 to 26: 26 strings, 27 items with the name.
  std::vector<std::string> s{"888888"};
  for (int i = 2; i <= 19; ++i) s.push_back("v" + std::to_string(i));
  s.push_back("界线记事");
  for (int i = 0; i < 6; ++i) s.push_back("BAK");
  return s;
}

class AttributeEditorTest : public ParcelDrawingTest {
 protected:
  // Loads the parcel into a fresh editor form.
  AttributeForm Loaded(const host::EntityPtr& parcel) {
    AttributeForm form = AttributeForm::Opening();
    // The pick has to be queued before the load that consumes it. The form is new each time, so it
    // knows nothing of a parcel that an earlier form loaded and marked.
    WillPick(parcel);
    LoadParcel(form);
    return form;
  }
  std::vector<std::string> Sent() const {
    // An empty result means either that nothing was sent or that the session's command line is of
    // another type.
    auto* cl = dynamic_cast<cad::CadCommandLine*>(session->GetCommandLine());
    return cl ? cl->Sent() : std::vector<std::string>{};
  }
};

TEST_F(AttributeEditorTest, OtherApplicationsRecordsBeforeAndAfterTheParcelRecordComeBackUnchanged) {
  // The parcel already lies on the save layer of its group, so the layer check after the save
  // expects the same name.
  auto parcel = Rectangle("1供地_1");
  parcel->SetConstantWidth(0.3);
  SetRecord(parcel, "GISID", {"40900201"});
  SetRecord(parcel, "SOUTH", LandSupplyStrings());
  // This record is set after the other two, so the parcel carries GISID, SOUTH and OTHER in that
  // order, with the rewritten one in the middle.
  host::XDataArrays other;
  other.push(1001, std::string("OTHER"));
  other.push(1000, std::string("x"));
  other.push(1040, 2.5);
  other.push(1010, host::Point3{1, 2, 3});
  parcel->SetXData(other);
  const auto gisid = parcel->GetXData("GISID");
  const auto otherBefore = parcel->GetXData("OTHER");

  AttributeForm form = Loaded(parcel);
  EXPECT_EQ(form.group, ParcelLayerGroup::LandSupply);
  EXPECT_EQ(form.label2[0], "1供地_1");
  EXPECT_EQ(form.label2[1], parcel->Handle());
  // The size shown leaves out the application name: 27 items, size 26.
  EXPECT_EQ(form.label2[2], "26");
  // Caption r belongs to box r + 2, so this is the caption of box 17.
  EXPECT_EQ(form.label1[15], "文件编号");
  for (int i = 2; i <= 19; ++i) EXPECT_EQ(form.boxes[i], "v" + std::to_string(i));
  // Item 20 of this record is the notes. It goes to the notes box, not to the field box of the
  // same number, which lies after the group's table.
  EXPECT_EQ(form.boxes[20], "");
  EXPECT_EQ(form.boxes[kNotesBox], "界线记事");
  EXPECT_DOUBLE_EQ(parcel->ConstantWidth(), 1.0);
  EXPECT_TRUE(BoxTexts().empty());

  form.boxes[13] = "新座落";
  SaveParcel(form);

  auto record = Items(parcel, "SOUTH");
  ASSERT_EQ(record.size(), 27u);
  EXPECT_EQ(record[0], "SOUTH");
  EXPECT_EQ(record[13], "新座落");
  EXPECT_EQ(record[20], "界线记事");
  EXPECT_EQ(parcel->GetXData("GISID").values, gisid.values);
  EXPECT_EQ(parcel->GetXData("GISID").types, gisid.types);
  EXPECT_EQ(parcel->GetXData("OTHER").values, otherBefore.values);
  EXPECT_EQ(parcel->GetXData("OTHER").types, otherBefore.types);
  EXPECT_EQ(AllItems(parcel).front(), "GISID");  // the records keep their order
  EXPECT_EQ(AllItems(parcel).back(), "1,2,3");

  // Moved, recoloured, unmarked, crosshatched; the editor emptied.
  EXPECT_EQ(parcel->Layer(), "1供地_1");
  EXPECT_EQ(parcel->Color(), 7);
  EXPECT_DOUBLE_EQ(parcel->ConstantWidth(), 0.3);
  ASSERT_EQ(All("AcDbHatch").size(), 1u);
  EXPECT_EQ(All("AcDbHatch")[0]->Color(), 95);
  EXPECT_EQ(All("AcDbHatch")[0]->Layer(), "1供地_1");
  // The hatch command gets its object by handle, and the two returns after it end the selection
  // and the command.
  EXPECT_EQ(Sent().back(), "hatch\ru\r45\r4\rY\r(handent \"" + parcel->Handle() + "\")\r\r");
  EXPECT_EQ(form.label2, (std::array<std::string, 3>{"", "", ""}));
  for (int i = 2; i <= kNotesBox; ++i) EXPECT_EQ(form.boxes[i], "") << i;
  EXPECT_EQ(form.group, ParcelLayerGroup::LandSupply);
  // The group stays chosen after a save, but the boxes are closed again.
  EXPECT_FALSE(form.enabled[2]);
}

TEST_F(AttributeEditorTest, AParcelWithoutExtendedDataGetsANewRecordOfTheChosenGroup) {
  auto parcel = Rectangle("1统征");
  AttributeForm form = Loaded(parcel);
  ASSERT_EQ(form.group, ParcelLayerGroup::UnifiedAcquisition);
  // The group's fields are items 2 to 11, so the notes become item 12 and the six BAK items 13 to
  // 18. Items 0 and 1 have no box and are supplied by the save.
  for (int i = 2; i <= 11; ++i) form.boxes[i] = "t" + std::to_string(i);
  form.boxes[kNotesBox] = "记事";
  SaveParcel(form);

  const auto items = AllItems(parcel);
  ASSERT_EQ(items.size(), 19u);
  EXPECT_EQ(items[0], "SOUTH");
  EXPECT_EQ(items[1], "888888");
  EXPECT_EQ(items[11], "t11");
  EXPECT_EQ(items[12], "记事");
  for (int i = 13; i <= 18; ++i) EXPECT_EQ(items[i], "BAK");
  EXPECT_EQ(parcel->Layer(), "1统征_1");
  EXPECT_EQ(All("AcDbHatch").size(), 1u);

  // Loaded again, the record reads back item for item.
  AttributeForm again = Loaded(parcel);
  EXPECT_EQ(again.boxes[11], "t11");
  EXPECT_EQ(again.boxes[kNotesBox], "记事");
}

TEST_F(AttributeEditorTest, AParcelInNoGroupIsLoadedAfterABoxAndSavedUnderTheGroupChosenByHand) {
  // Loaded first only to leave its group's captions and record size in the form, which the load
  // without a group then keeps.
  auto first = Rectangle("1统征", 100, 0);
  auto parcel = Rectangle("0");
  SetRecord(parcel, "SOUTH", LandSupplyStrings());
  AttributeForm form = Loaded(first);
  WillPick(parcel);
  LoadParcel(form);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNoGroupLayerText});
  EXPECT_EQ(ui.boxes.shown.back().text.find('\n'), std::string::npos);
  EXPECT_FALSE(form.group);
  EXPECT_EQ(form.label1[0], "目标");  // the captions of the group shown before
  // The size is still that of the group shown before (18), although this parcel's own record has
  // 26 strings.
  EXPECT_EQ(form.label2[2], "18");
  EXPECT_EQ(form.label2[1], parcel->Handle());
  for (int i = 2; i <= kNotesBox; ++i) EXPECT_TRUE(form.enabled[i]);
  EXPECT_EQ(form.boxes[19], "v19");  // the record's items by index

  // Without a group nothing is saved and what was typed stays.
  form.boxes[5] = "typed";
  const auto before = AllItems(parcel);
  SaveParcel(form);
  EXPECT_EQ(BoxTexts().back(), kChooseGroupText);
  EXPECT_EQ(form.boxes[5], "typed");
  EXPECT_EQ(AllItems(parcel), before);
  EXPECT_EQ(All("AcDbHatch").size(), 0u);

  // Choosing the group empties the boxes and keeps the parcel.
  ChooseGroup(form, ParcelLayerGroup::Acquisition);
  EXPECT_EQ(form.boxes[19], "");
  form.boxes[4] = "2024";
  SaveParcel(form);
  EXPECT_EQ(parcel->Layer(), "征地");
  EXPECT_EQ(Items(parcel, "SOUTH").size(), 27u);
  EXPECT_EQ(Items(parcel, "SOUTH")[4], "2024");
}

TEST_F(AttributeEditorTest, AFailedPickForgetsTheParcelSoASaveWritesNothing) {
  auto parcel = Rectangle("1地籍");
  parcel->SetConstantWidth(0.25);
  SetRecord(parcel, "SOUTH", {"141101"});
  AttributeForm form = Loaded(parcel);
  ASSERT_EQ(form.group, ParcelLayerGroup::Cadastre);
  form.boxes[12] = "宗地号";

  // A cancelled pick ends in the same box as a layer in no group, because there is no layer to
  // find a group for.
  WillPress(cad::Answer::EscKey());
  LoadParcel(form);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kNoGroupLayerText});
  EXPECT_FALSE(form.group);
  EXPECT_EQ(form.label2[0], "");
  EXPECT_EQ(form.label2[1], "");
  for (int i = 2; i <= kNotesBox; ++i) EXPECT_EQ(form.boxes[i], "");
  EXPECT_DOUBLE_EQ(parcel->ConstantWidth(), 0.25);  // its width back

  // Even with the handle put back by hand, the forgotten parcel is not written.
  ChooseGroup(form, ParcelLayerGroup::Cadastre);
  // Shows that a save goes by the remembered entity and not by the handle in the label.
  form.label2[1] = parcel->Handle();
  SaveParcel(form);
  EXPECT_EQ(BoxTexts().back(), kNoEntityText);
  EXPECT_EQ(ui.boxes.shown.back().title, "提示");
  EXPECT_EQ(AllItems(parcel), (std::vector<std::string>{"SOUTH", "141101"}));
  EXPECT_EQ(parcel->Layer(), "1地籍");
  EXPECT_TRUE(Sent().empty());
}

TEST_F(AttributeEditorTest, ASaveWritesOnlyIntoTheLoadedPolylineOfTheActiveDrawing) {
  struct Case {
    const char* name;
    std::function<void(const host::EntityPtr& parcel)> afterLoad;
  };
  const Case cases[] = {
      {"erased", [](const host::EntityPtr& p) { p->Delete(); }},
      {"other drawing active", [this](const host::EntityPtr&) { session->NewDrawing(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's drawing helpers work on doc and ms, so both are set to the active drawing at
    // the start of each pass.
    doc = session->ActiveDocument();
    ms = doc->ModelSpace();
    auto bystander = ms->AddText("旁", {50, 50, 0}, 2);
    auto parcel = Rectangle("1批次");
    AttributeForm form = Loaded(parcel);
    const std::string handle = parcel->Handle();
    ASSERT_EQ(form.label2[1], handle);
    c.afterLoad(parcel);
    // Boxes and sent commands carry over from the pass before, so the checks compare against
    // counts taken just before the save.
    const std::size_t boxes = ui.boxes.shown.size();
    const std::size_t sent = Sent().size();
    SaveParcel(form);
    ASSERT_EQ(ui.boxes.shown.size(), boxes + 1);
    EXPECT_EQ(BoxTexts().back(), kNoEntityText);
    EXPECT_EQ(Sent().size(), sent);  // no hatch command without an object
    // 256 is ByLayer, the colour of an entity that was given none of its own.
    EXPECT_EQ(bystander->Color(), 256);
    EXPECT_EQ(form.label2[1], handle);  // the editor keeps what it shows
  }
}

TEST_F(AttributeEditorTest, AnEntityThatIsNoPolylineLoadsButIsNotSaved) {
  auto text = ms->AddText("文字", {0, 0, 0}, 2);
  doc->Layers().Add("征地");
  text->SetLayer("征地");
  AttributeForm form = Loaded(text);
  // The group comes from the layer alone; whether the entity is a polyline matters only when
  // saving.
  EXPECT_EQ(form.group, ParcelLayerGroup::Acquisition);
  SaveParcel(form);
  EXPECT_EQ(BoxTexts().back(), kNoEntityText);
  EXPECT_TRUE(text->GetXData("").empty());
}

TEST_F(AttributeEditorTest, ARecordSizeThatIsNoNumberOfAtLeastSevenIsRefused) {
  // A record ends with the notes and six BAK, seven strings, so 5 has no room for them. "属性" is
  // what the label holds in a freshly opened editor, and "18x" checks that a leading number is not
  // enough.
  for (const char* size : {"", "属性", "5", "18x", "-26"}) {
    auto parcel = Rectangle("征地");
    AttributeForm form = Loaded(parcel);
    form.label2[2] = size;
    form.boxes[4] = "typed";
    SaveParcel(form);
    EXPECT_EQ(BoxTexts().back(), kBadRecordSizeText) << size;
    EXPECT_EQ(form.boxes[4], "typed");
    EXPECT_TRUE(parcel->GetXData("").empty());
    EXPECT_EQ(parcel->Color(), 256);
  }
}

TEST_F(AttributeEditorTest, SavingIntoASmallerGroupAsksBeforeDroppingItemsThatHoldData) {
  auto parcel = Rectangle("1地籍");
  std::vector<std::string> cadastre{"888888"};
  // Of the fields only item 30 holds data, and the notes are item 53. The smaller record has
  // fields up to item 11, but items 12 to 29 are empty, so the question names 30 to 53; the BAK
  // items behind do not count. With the name the record has 1 + 1 + 51 + 1 + 6 = 60 items.
  for (int i = 2; i <= 52; ++i) cadastre.push_back(i == 30 ? "使用权" : "");
  cadastre.push_back("记事");
  for (int i = 0; i < 6; ++i) cadastre.push_back("BAK");
  SetRecord(parcel, "SOUTH", cadastre);

  // No: the record stays, nothing else changes.
  AttributeForm form = Loaded(parcel);
  ChooseGroup(form, ParcelLayerGroup::UnifiedAcquisition);
  ui.boxes.Queue(platform::Answer::No);
  SaveParcel(form);
  EXPECT_EQ(ui.boxes.shown.back().buttons, platform::Buttons::YesNo);
  EXPECT_NE(BoxTexts().back().find("第30至53项"), std::string::npos) << BoxTexts().back();
  EXPECT_EQ(AllItems(parcel).size(), 60u);
  EXPECT_EQ(parcel->Layer(), "1地籍");
  EXPECT_TRUE(All("AcDbHatch").empty());
  EXPECT_EQ(form.label2[1], parcel->Handle());

  // Yes: exactly the 统征 record, the parcel's own items 0 and 1 first.
  ui.boxes.Queue(platform::Answer::Yes);
  // The refused save left the form and its loaded parcel alone, so the same form can be saved
  // again without a new load.
  SaveParcel(form);
  const auto items = AllItems(parcel);
  ASSERT_EQ(items.size(), 19u);
  EXPECT_EQ(items[0], "SOUTH");
  EXPECT_EQ(items[1], "888888");
  EXPECT_EQ(parcel->Layer(), "1统征_1");
}

TEST_F(AttributeEditorTest, ARecordTheDrawingRefusesIsSaidAndNothingElseChanges) {
  auto parcel = Rectangle("1批次");
  SetRecord(parcel, "SOUTH", {"141101"});
  AttributeForm form = Loaded(parcel);
  // Locked only after the load, which itself has to change the parcel's width to mark it.
  doc->Layers().Item("1批次")->SetLock(true);
  form.boxes[4] = "批次号";
  SaveParcel(form);
  EXPECT_EQ(BoxTexts().back(), kNotWrittenText);
  EXPECT_EQ(AllItems(parcel), (std::vector<std::string>{"SOUTH", "141101"}));
  EXPECT_EQ(parcel->Layer(), "1批次");
  EXPECT_TRUE(All("AcDbHatch").empty());
  EXPECT_EQ(form.boxes[4], "批次号");
}

TEST_F(AttributeEditorTest, AParcelThatCannotBeHatchedIsSavedAndSaysSoWithoutRecolouringAnything) {
  auto open = Parcel("1供地", {0, 0, 10, 0, 10, 4}, false);
  // Drawn after the parcel, so it is the newest entity in the drawing. If the save coloured the
  // last entity without checking that a hatch had appeared, this text would turn 95.
  auto newest = ms->AddText("最新", {50, 50, 0}, 2);
  AttributeForm form = Loaded(open);
  SaveParcel(form);
  EXPECT_EQ(BoxTexts().back(), kNoHatchText);
  EXPECT_TRUE(All("AcDbHatch").empty());
  EXPECT_EQ(newest->Color(), 256);
  EXPECT_EQ(newest->Layer(), "0");
  EXPECT_EQ(AllItems(open).size(), 27u);
  EXPECT_EQ(open->Layer(), "1供地_1");
  EXPECT_EQ(form.label2[1], "");
}

TEST_F(AttributeEditorTest, TheMarkWidthIsTakenOffWhenAnotherParcelIsLoadedOrTheEditorLetsGo) {
  auto a = Rectangle("五边地");
  auto b = Rectangle("五边地", 100, 0);
  a->SetConstantWidth(0.4);
  AttributeForm form = Loaded(a);
  EXPECT_DOUBLE_EQ(a->ConstantWidth(), 1.0);
  // At this point the parcel's width is the mark, 1.0. Remembering that as its own width would
  // lose the 0.4 expected below.
  WillPick(a);  // the same parcel again keeps its own width to come back to
  LoadParcel(form);
  WillPick(b);
  LoadParcel(form);
  EXPECT_DOUBLE_EQ(a->ConstantWidth(), 0.4);
  EXPECT_DOUBLE_EQ(b->ConstantWidth(), 1.0);
  ReleaseParcel(form);
  EXPECT_DOUBLE_EQ(b->ConstantWidth(), 0.0);
  EXPECT_FALSE(form.loaded);
}

TEST_F(AttributeEditorTest, ARecordOfAnotherSizeFillsTheBoxesByItemNumber) {
  auto parcel = Rectangle("1地籍");
  // 1 + 10 + 1 + 6 = 18 strings, loaded under a group whose own record has 59. The notes are item
  // 12 here, seventh from the end, and must reach the notes box instead of box 12.
  std::vector<std::string> unified{"888888"};
  for (int i = 2; i <= 11; ++i) unified.push_back("u" + std::to_string(i));
  unified.push_back("记事");
  for (int i = 0; i < 6; ++i) unified.push_back("BAK");
  SetRecord(parcel, "Radoz", unified);
  AttributeForm form = Loaded(parcel);
  EXPECT_EQ(form.group, ParcelLayerGroup::Cadastre);
  EXPECT_EQ(form.label1[50], "长度");
  EXPECT_EQ(form.boxes[11], "u11");
  EXPECT_EQ(form.boxes[12], "");
  EXPECT_EQ(form.boxes[kNotesBox], "记事");
}

TEST_F(AttributeEditorTest, WithoutARunningCadTheEditorIsLeftAlone) {
  server.Stop();
  AttributeForm form = AttributeForm::Opening();
  form.boxes[3] = "typed";
  LoadParcel(form);
  SaveParcel(form);
  // One connection message for the load and one for the save; they are collected apart from the
  // editor's own boxes, which stay empty.
  EXPECT_EQ(connectBoxes.size(), 2u);
  EXPECT_EQ(form.boxes[3], "typed");
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
}  // namespace dravik::parcel_data
