/*
 * Runs the shared command steps against a scripted CAD and checks what they return and what they
 * leave in the drawing, the message boxes and the text viewer. Most tests open a drawing, draw
 * short polylines, queue the user's answers and then call a step. An answer has to be queued
 * before the step that asks for it, because the step takes it while it runs. The tests of the
 * application names and of the progress walk need no CAD and stand outside the fixture.
 */
#include "shell/command_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "cad/host/host_session.h"
#include "platform/scripted.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "testsupport/cad_session.h"

namespace dravik::shell {
namespace {

using host::Variant;

// Our CAD, not started until a test opens a drawing, over the scripted
// platform; the connect step's boxes are kept apart.
class CommandStepsTest : public testsupport::SessionTestWith<{.startCad = false, .recordConnectBoxes = true}> {
 protected:
  host::DocumentPtr OpenDrawing() {
    // The fixture leaves the CAD stopped, so without this call the connect step would find none
    // and return nullptr.
    StartCad();
    return ConnectedDocument();
  }
  host::EntityPtr Line(const host::DocumentPtr& doc, double x) {
    // The line runs from (x, 0) to (x + 1, 1), so its bounding box is known beforehand: x = 10
    // gives min.x = 10 and max.y = 1.
    return doc->ModelSpace()->AddLightWeightPolyline({x, 0, x + 1, 1});
  }
  static host::XDataArrays Record(std::initializer_list<std::string> items) {
    host::XDataArrays r;
    bool first = true;
    for (const auto& s : items) {
      // Only the first item gets code 1001, the application name; the rest are 1000 strings.
      // {"SOUTH", "141101"} becomes 1001 SOUTH, 1000 141101.
      r.push(first ? 1001 : 1000, s);
      first = false;
    }
    return r;
  }
  static int Records(const host::XDataArrays& data) {
    // A record opens with one 1001 item, so counting those counts the applications' records,
    // however many items follow in each.
    return static_cast<int>(std::count(data.types.begin(), data.types.end(), 1001));
  }
  static std::vector<std::string> Texts(const host::XDataArrays& data) {
    std::vector<std::string> out;
    for (const auto& v : data.values) out.push_back(host::VarToString(v));
    return out;
  }
};

TEST_F(CommandStepsTest, NoDrawingEndsTheCommandAndTheNoticeFormSaysSo) {
  EXPECT_EQ(ConnectedDocument(), nullptr);  // no CAD: the connect box
  EXPECT_EQ(connectBoxes.size(), 1u);
  // A form without the connect box says nothing of the drawing either.
  EXPECT_EQ(ConnectedDocumentOrNotice(kQuietConnect), nullptr);
  // The count is still the 1 left by the default form above: the quiet form added no connect box.
  EXPECT_EQ(connectBoxes.size(), 1u);
  EXPECT_TRUE(ui.boxes.shown.empty());
  // From here a CAD runs with no drawing open, so the connect step succeeds and only the search
  // for a drawing fails.
  server.Start();
  EXPECT_EQ(ConnectedDocument(), nullptr);
  EXPECT_TRUE(ui.boxes.shown.empty());
  EXPECT_EQ(ConnectedDocumentOrNotice(), nullptr);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "没有打开的图形！");
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
  // The quiet form drops only the box about a missing CAD. With a CAD running, the missing drawing
  // is still told, which makes the second box.
  EXPECT_EQ(ConnectedDocumentOrNotice(kQuietConnect), nullptr);
  EXPECT_EQ(ui.boxes.shown.size(), 2u);
  // The CAD found before and closed since: as none ran.
  StopCad();
  EXPECT_EQ(ConnectedDocumentOrNotice(kQuietConnect), nullptr);
  EXPECT_EQ(ui.boxes.shown.size(), 2u);
}

TEST_F(CommandStepsTest, SelectionsOnScreenAndOfTheWholeDrawing) {
  auto doc = OpenDrawing();
  ASSERT_NE(doc, nullptr);
  auto a = Line(doc, 0), b = Line(doc, 10);
  doc->Layers().Add("JMD");
  b->SetLayer("JMD");

  // Selection answers name entities by handle; this one stands for the user picking both lines.
  user.Queue(cad::Answer::HandleSel({a->Handle(), b->Handle()}));
  EXPECT_EQ(SelectOnScreen("SS1").size(), 2u);
  user.Queue(cad::Answer::EscKey());
  EXPECT_TRUE(SelectOnScreen("SS1").empty());
  user.Queue(cad::Answer::EscKey());
  auto set = SelectOnScreenSet("SS1");
  ASSERT_NE(set, nullptr);  // the set stays, empty
  EXPECT_EQ(shell::CountOf(set), 0);

  const auto onLayer = SelectAll("SS2", Filter(8, std::string("JMD")));
  ASSERT_EQ(onLayer.size(), 1u);
  EXPECT_EQ(onLayer[0]->Handle(), b->Handle());
  // Code 0 filters by entity type, so both lines pass although they lie on different layers.
  EXPECT_EQ(shell::CountOf(SelectAllSet("SS2", Filter({Variant(0), Variant(std::string("LWPOLYLINE"))}))), 2);
  EXPECT_EQ(doc->SelectionSets().Count(), 2);  // recreated, never added twice

  // A layer name taken from the drawing matches only itself.
  doc->Layers().Add("T.1");
  doc->Layers().Add("T-1");
  a->SetLayer("T-1");
  // In a CAD filter pattern "." stands for a character that is neither letter nor digit, so an
  // unescaped "T.1" would also find the line on "T-1". A count of 0 shows that the name was taken
  // literally.
  EXPECT_EQ(shell::CountOf(SelectLayer("SS2", "T.1")), 0);
  EXPECT_EQ(shell::CountOf(SelectLayer("SS2", "T-1")), 1);
}

TEST_F(CommandStepsTest, StepsOnNoDrawingGiveNothing) {
  // No CAD has been started in this test, so the steps that look up the active drawing themselves
  // find none; the others are handed a null pointer.
  EXPECT_EQ(RecreateSelectionSet("text"), nullptr);
  EXPECT_TRUE(Items(nullptr).empty());
  EXPECT_TRUE(SelectOnScreen("text").empty());
  EXPECT_EQ(SelectAllSet("text"), nullptr);
  EXPECT_EQ(PickEntity(nullptr, "选择"), nullptr);
  EXPECT_FALSE(Send(nullptr, "REGEN "));
  EXPECT_FALSE(Ask(nullptr, "?").has_value());
  EXPECT_EQ(AddFlagLine(nullptr, 1, 2), nullptr);
  EXPECT_FALSE(FeatureCode(host::EntityPtr{}).has_value());
}

TEST_F(CommandStepsTest, PicksAndQuestions) {
  auto doc = OpenDrawing();
  auto a = Line(doc, 0);
  doc->Layers().Add("GCD");
  a->SetLayer("GCD");
  user.Queue(cad::Answer::Pick(a->Handle()));
  EXPECT_EQ(PickedLayer(doc, "选择实体"), "GCD");
  user.Queue(cad::Answer::EscKey());
  EXPECT_FALSE(PickedLayer(doc, "选择实体").has_value());
  user.Queue(cad::Answer::Typed("141101"));
  EXPECT_EQ(Ask(doc, "编码:"), "141101");
  user.Queue(cad::Answer::EscKey());
  // Esc must give nullopt rather than "", since "" is the answer of a user who pressed Enter
  // alone.
  EXPECT_FALSE(Ask(doc, "编码:").has_value());
}

TEST_F(CommandStepsTest, FlagLinesRunBetweenThePositionAndTheAxis) {
  auto doc = OpenDrawing();
  struct Case {
    FlagForm form;
    std::string kind;
    std::vector<double> coords;
  } cases[] = {
      {FlagForm::Upward, "AcDb2dPolyline", {5, 0, 0, 5, 7, 0}},
      {FlagForm::Downward, "AcDb2dPolyline", {5, 7, 0, 5, 0, 0}},
      {FlagForm::DownwardLightweight, "AcDbPolyline", {5, 7, 5, 0}},
  };
  for (const auto& c : cases) {
    auto flag = AddFlagLine(doc, 5, 7, c.form);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->ObjectName(), c.kind);
    // Order matters here, as it is what tells Upward from Downward. Old-style vertices carry x, y,
    // z, lightweight ones x and y only, hence six numbers against four.
    EXPECT_EQ(flag->Coordinates(), c.coords);
    // No layer was given, so the flag stays on the drawing's current layer, "0".
    EXPECT_EQ(flag->Layer(), "0");
  }
  doc->Layers().Add("FLAG");
  EXPECT_EQ(AddFlagLine(doc, 1, 1, FlagForm::Downward, "FLAG")->Layer(), "FLAG");
}

TEST_F(CommandStepsTest, ProbePolygonHasTwelveVerticesAtTheRadius) {
  auto doc = OpenDrawing();
  // The centre has z = 9 on purpose: the vertices must come out with z = 0, not with the height of
  // the centre.
  const auto probe = ProbePolygon(doc->Utility(), {100, 200, 9}, 3);
  ASSERT_EQ(probe.size(), 36u);
  for (std::size_t i = 0; i < 36; i += 3) {
    // Only the distance is checked, because the inexact degree factor shifts the angles slightly
    // but not the radius.
    EXPECT_NEAR(std::hypot(probe[i] - 100, probe[i + 1] - 200), 3, 1e-9);
    EXPECT_EQ(probe[i + 2], 0);
  }
  // The first vertex lies at angle 0, where the factor has no effect: 100 + 3 = 103.
  EXPECT_NEAR(probe[0], 103, 1e-9);
}

TEST_F(CommandStepsTest, ZoomToEntityGivesTheBoxAndNothingForAnEntityWithout) {
  auto doc = OpenDrawing();
  auto a = Line(doc, 10);
  const auto box = ZoomToEntity(a, 20);
  ASSERT_TRUE(box.has_value());
  // The box returned is the entity's own, not the widened view: min.x is 10, not 10 - 20 = -10.
  EXPECT_EQ(box->min.x, 10);
  EXPECT_EQ(box->max.y, 1);
  EXPECT_FALSE(ZoomToEntity(host::EntityPtr{}, 20).has_value());
}

TEST_F(CommandStepsTest, VariablesSetThroughTheGuardComeBackOnEveryPathOut) {
  auto doc = OpenDrawing();
  ASSERT_NE(doc, nullptr);
  doc->SetVariable("OSMODE", std::int32_t{37});
  doc->SetVariable("CLAYER", std::string("0"));
  doc->Layers().Add("tk");
  // Going through double reads the value whatever integer type the host returns it in.
  const auto osmode = [&] { return static_cast<int>(host::VarToDouble(doc->GetVariable("OSMODE"))); };
  {
    // The inner block ends the guard's life, so the checks after it see the variables as its
    // destructor left them.
    VariableGuard guard(doc);
    // The two spellings name one variable. Were they remembered separately, 512 would be saved as
    // an old value too and might be put back instead of 37.
    guard.Set("osmode", std::int32_t{512});
    guard.Set("OSMODE", std::int32_t{8});  // set twice: the first value is the one kept
    guard.Set("CLAYER", std::string("tk"));
    EXPECT_EQ(osmode(), 8);
    EXPECT_EQ(host::VarToString(doc->GetVariable("CLAYER")), "tk");
  }
  EXPECT_EQ(osmode(), 37);
  EXPECT_EQ(host::VarToString(doc->GetVariable("CLAYER")), "0");
  try {  // a failure leaving the command
    // The guard lives inside the try block, so unwinding destroys it before the handler runs and
    // OSMODE is 37 again by the check below.
    VariableGuard guard(doc);
    guard.Set("OSMODE", std::int32_t{0});
    throw host::HostError(host::kUserCancelled, "Esc");
  } catch (const host::HostError&) {}
  EXPECT_EQ(osmode(), 37);
  VariableGuard none(nullptr);
  none.Set("OSMODE", std::int32_t{1});  // no drawing: nothing happens
}

TEST_F(CommandStepsTest, AWriteBlockKeepsWhatItWroteAndUndoesNothingElse) {
  auto doc = OpenDrawing();
  ASSERT_NE(doc, nullptr);
  // The handle is kept as text because the write takes the entity out of the drawing for a moment;
  // it is looked up afresh afterwards.
  const std::string a = Line(doc, 0)->Handle();
  auto b = Line(doc, 10);
  const std::string hb = b->Handle();
  // This erase is the step before the write, so one undo too many would bring the line back, and
  // the checks on its handle would show it.
  b->Delete();  // the user's own erase, just before
  // A handle may fail to resolve or resolve to an erased object; both count as not in the drawing.
  const auto holds = [&](const std::string& h) {
    try {
      auto e = doc->HandleToObject(h);
      return e && !e->Erased();
    } catch (const host::HostError&) {
      return false;
    }
  };
  // Each \r is an Enter: the file name, an empty block name, then the base point. The object
  // selection that follows is answered from the queue.
  const std::string write = "-wblock d:\\kept.dwg\r\r0,0,0\r";
  // Nothing selected: nothing written, nothing undone.
  user.Queue(cad::Answer::EscKey());
  EXPECT_TRUE(SendWriteBlock(doc, write));
  EXPECT_FALSE(holds(hb));
  // The write takes the line into the file and the drawing keeps it.
  user.Queue(cad::Answer::HandleSel({a}));
  EXPECT_TRUE(SendWriteBlock(doc, write));
  EXPECT_TRUE(std::filesystem::exists(platform::NativePath("d:\\kept.dwg")));
  EXPECT_TRUE(holds(a));
  EXPECT_FALSE(holds(hb));
  // The write sets "filedia" to 0 for its own duration, so it must be back at 1 here.
  EXPECT_EQ(host::VarToDouble(doc->GetVariable("filedia")), 1);
}

TEST_F(CommandStepsTest, NotepadReportWritesTheFileAndShowsIt) {
  EXPECT_TRUE(NotepadReport({"第一行", "2"}));
  EXPECT_EQ(platform::ReadTextLines(ui.Native(kReportFile)), (std::vector<std::string>{"第一行", "2"}));
  ASSERT_EQ(ui.launcher.texts.size(), 1u);
  // The three characters take three bytes each in UTF-8, so nine bytes cover the whole first line.
  EXPECT_EQ(ui.launcher.texts[0].text.substr(0, 9), "第一行");
}

TEST_F(CommandStepsTest, AReportThatCannotBeWrittenIsSaidAndNothingIsShown) {
  std::filesystem::create_directories(ui.Native(kReportFile));  // a folder in the file's place
  EXPECT_FALSE(NotepadReport({"x"}));
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "错误");
  // Searching backwards from position 0 tests for a prefix; the reason that follows depends on the
  // system and is not compared.
  EXPECT_EQ(ui.boxes.shown[0].text.rfind("无法写入报告文件:d:\\watch.txt", 0), 0u);
  EXPECT_TRUE(ui.launcher.texts.empty());
  // The quiet form leaves the telling to its command, and gives the reason.
  std::string why;
  EXPECT_FALSE(WriteReportQuietly({"x"}, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(ui.boxes.shown.size(), 1u);
}

// The feature-code application under each of its names: what a drawing
// carries before a code is written, which record the code lands in, and
// which records must stay as they were.
TEST_F(CommandStepsTest, AFeatureCodeIsWrittenIntoTheRecordTheEntityCarries) {
  auto doc = OpenDrawing();
  struct Case {
    std::string what;
    std::vector<host::XDataArrays> before;
    std::string writtenApp;                  // the 1001 name of the record written
    std::vector<std::string> untouchedApps;  // records that keep their items
  } cases[] = {
      {"no record", {}, "SOUTH", {}},
      {"a CASS record", {Record({"SOUTH", "141101"})}, "SOUTH", {}},
      {"a lower-case record", {Record({"south", "141101"})}, "south", {}},
      {"an old record", {Record({"Radoz", "141101"})}, "Radoz", {}},
      {"both names", {Record({"Radoz", "140001"}), Record({"SOUTH", "141101"})}, "SOUTH", {"Radoz"}},
      {"a class record first", {Record({"GISID", "30910000"}), Record({"SOUTH", "141101"})}, "SOUTH", {"GISID"}},
      {"a class record alone", {Record({"GISID", "30910000"})}, "SOUTH", {"GISID"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = Line(doc, 0);
    // Setting a record replaces only that application's data, so the records of one case gather on
    // the entity.
    for (const auto& r : c.before) e->SetXData(r);
    // An empty application name reads the records of all applications together.
    const auto before = e->GetXData("");

    ASSERT_TRUE(SetFeatureCode(e, "141111"));

    EXPECT_EQ(FeatureCode(e), "141111");  // every later reader sees the new code
    const auto record = ReadFeatureRecord(e);
    EXPECT_EQ(Texts(record), (std::vector<std::string>{c.writtenApp, "141111"}));
    bool hadFeatureRecord = false;
    for (const auto& r : c.before) {
      const std::string app = host::VarToString(r.values[0]);
      hadFeatureRecord = hadFeatureRecord || IsFeatureApp(app);
      if (std::find(c.untouchedApps.begin(), c.untouchedApps.end(), app) != c.untouchedApps.end()) {
        EXPECT_EQ(Texts(e->GetXData(app)), Texts(r)) << app;
      }
    }
    // One record of the application is written, never a second beside it.
    EXPECT_EQ(Records(e->GetXData("")), Records(before) + (hadFeatureRecord ? 0 : 1));
  }
}

TEST_F(CommandStepsTest, AFeatureRecordReadsAsItsOwnListAndWritesBackInPlace) {
  auto doc = OpenDrawing();
  auto parcel = Line(doc, 0);
  parcel->SetXData(Record({"GISID", "30910000"}));
  // The empty third item must survive reading and writing back, or the items after it would move
  // up one place.
  parcel->SetXData(Record({"south", "141101", "", "张三", "0.5"}));
  host::XDataArrays other;
  other.push(1001, std::string("MYAPP"));
  // A real and an integer show that values other than strings keep both type and value when a
  // neighbouring record is rewritten.
  other.push(1040, 2.5);
  other.push(1070, std::int32_t{7});
  parcel->SetXData(other);

  auto record = ReadFeatureRecord(parcel);
  EXPECT_EQ(Texts(record), (std::vector<std::string>{"south", "141101", "", "张三", "0.5"}));
  record.values[3] = std::string("李四");
  record.values[0] = std::string("SOUTH");  // the name is the entity's, whatever the caller writes
  ASSERT_TRUE(WriteFeatureRecord(parcel, record));

  EXPECT_EQ(Texts(parcel->GetXData("south")), (std::vector<std::string>{"south", "141101", "", "李四", "0.5"}));
  EXPECT_EQ(Texts(parcel->GetXData("GISID")), (std::vector<std::string>{"GISID", "30910000"}));
  const auto kept = parcel->GetXData("MYAPP");
  EXPECT_EQ(kept.types, other.types);
  EXPECT_EQ(kept.values, other.values);
  EXPECT_EQ(FeatureCode(parcel), "141101");

  EXPECT_FALSE(WriteFeatureRecord(parcel, {}));
  EXPECT_TRUE(ReadFeatureRecord(Line(doc, 5)).empty());
}

TEST(FeatureApp, TheThreeNamesAreOneApplication) {
  for (const char* name : {"SOUTH", "south", "Radoz", "RADOZ"}) EXPECT_TRUE(IsFeatureApp(name)) << name;
  // "SOUTH1" and "Rado" show that the whole name is compared, not a prefix.
  for (const char* name : {"GISID", "SOUTH1", "", "Rado"}) EXPECT_FALSE(IsFeatureApp(name)) << name;
}

// A walk shows on the linked display once a percent and empties it at its
// end, however it ends; a display that went away meanwhile is left alone.
TEST(LoopProgress, ShowsOnceAPercentAndEmptiesTheDisplayAtTheEnd) {
  struct Display : ProgressDisplay {
    std::vector<std::pair<int, int>> shown;
    int cleared = 0;
    void ShowProgress(int done, int total) override { shown.emplace_back(done, total); }
    void ClearProgress() override { ++cleared; }
  } display;
  // The display is a local object, so it has to be unlinked before the test returns; the second
  // walk does that.
  SetProgressDisplay(&display);
  try {
    LoopProgress progress(400);
    for (int i = 0; i < 10; ++i) progress.Step();
    throw std::runtime_error("a failing step");
  } catch (const std::runtime_error&) {}
  // One percent of 400 is 4 items, so ten steps show 4 and 8, after the 0 shown at the start.
  EXPECT_EQ(display.shown, (std::vector<std::pair<int, int>>{{0, 400}, {4, 400}, {8, 400}}));
  EXPECT_EQ(display.cleared, 1);
  {
    LoopProgress progress(2);
    progress.Step();
    SetProgressDisplay(nullptr);  // the dialog closed during the walk
    progress.Step();
  }
  // The first of two steps is 50 percent and is shown; the second comes after the unlinking and
  // must not reach the display.
  EXPECT_EQ(display.shown.back(), std::make_pair(1, 2));
  EXPECT_EQ(display.cleared, 1);
  { LoopProgress nothing(0); }
  EXPECT_EQ(display.cleared, 1);
}

}  // namespace
}  // namespace dravik::shell
