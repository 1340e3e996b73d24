/*
 * Runs the automatic and the manual elevation statistics on small test drawings and compares the
 * report file byte for byte, along with flags, sheet rows and colours. Texts on "gcd1" are the
 * check values, those on "gcd" the map values, placed by offsets from 500000/2500000. Box answers
 * and drawing answers wait in separate queues and are used up in order, so a test must queue them
 * in the sequence in which the command asks. The matching and line-formatting functions are tested
 * without a drawing, ahead of the commands that use them.
 */
#include <gmock/gmock.h>

#include "inspection/elevation_auto.h"
#include "inspection/elevation_manual.h"
#include "inspection/inspection_steps.h"
#include "inspection/inspection_testutil.h"
#include "inspection/plane_check.h"
#include "platform/basic_text.h"
#include "testsupport/reproducible_date.h"

namespace dravik::inspection {
namespace {

using cad::Answer;
using ::testing::ElementsAre;

// ---------------------------------------------------------------------------
// Automatic
// ---------------------------------------------------------------------------

TEST(ElevationMatchTest, ClosestFirstAndStrictMark) {
  // 13.00 is off by 0.70 and leads at first, then 12.35 replaces it with 0.05. A later text must
  // be strictly closer to take over, so the order of this list matters.
  const std::vector<MapElevation> maps = {{"13.00", {1, 2, 0}}, {"12.35", {3, 4, 0}}, {"12.25", {5, 6, 0}}};
  const auto m = BestMatch(12.3, maps);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->map.text, "12.35");  // 12.25 is as close, but comes later
  EXPECT_EQ(ElevationReportLine(1, 12.3, *m), "1 原测,12.35,检测,12.3,差,5");

  // The limit is strict: 1000 differs from 0 by exactly 1000 and does not match.
  EXPECT_FALSE(BestMatch(0, {{"1000", {}}, {"2000", {}}}));

  // The mark goes by the whole centimetres shown: 31 is not marked
  // whatever the rounding noise of the difference, 32 is.
  struct Case {
    const char* map;
    double check;
    const char* line;
  } cases[] = {
      {"12.31", 12.0, "2 原测,12.31,检测,12,差,31"},  // 0.31000000000000050
      {"20.31", 20.0, "2 原测,20.31,检测,20,差,31"},  // 0.30999999999999872
      {"0.31", 0, "2 原测,0.31,检测,0,差,31"},
      {"15.62", 15.3, "2*原测,15.62,检测,15.3,差,32,位置,512.7,254.4"},
      {"12.00", 12.32, "2*原测,12.00,检测,12.32,差,32,位置,512.7,254.4"},
  };
  // Compared unrounded, 31.00000000000005 would be marked and 30.99999999999987 not, though both
  // are shown as 31. The position 512.74, 254.36 appears with one decimal, and on marked lines
  // alone.
  for (const Case& c : cases) {
    const auto match = BestMatch(c.check, {{c.map, {512.74, 254.36, 0}}});
    ASSERT_TRUE(match) << c.map;
    EXPECT_EQ(ElevationReportLine(2, c.check, *match), c.line);
    // The mark is the second character because the number 2 has one digit.
    EXPECT_EQ(ElevationMarked(match->difference), c.line[1] == '*') << c.map;
  }
}

class ElevationTest : public InspectionTest {
 protected:
  const testsupport::ReproducibleDate date_;  // the sheets are named by the time
  // This just queues the answer; the texts are chosen when the command asks for its selection.
  void Select(const host::Entities& texts) {
    std::vector<std::string> handles;
    for (const auto& t : texts) handles.push_back(t->Handle());
    user.Queue(Answer::HandleSel(handles));
  }
};

TEST_F(ElevationTest, AutomaticMatchesNearestValuesAndNumbersComparedTextsOnly) {
  // Matches by value: 12.35 is off by 0.05 and 13.00 by 0.70, so the line shows 5 and carries no
  // mark.
  auto c1 = Text("gcd1", "12.30", 0, 0);
  Text("gcd", "13.00", -3, 2);
  Text("gcd", "12.35", 3, 0);
  // 15.62 is off by 0.42, 16.5 by 1.3. 42 is above 31, so this text gets a mark, a position and a
  // flag.
  auto c2 = Text("gcd1", "15.2", 100, 0);
  Text("gcd", "16.5", 98, 0);
  Text("gcd", "15.62", 102, 1);
  auto c3 = Text("gcd1", "20", 200, 0);  // one map text only: compared with it
  Text("gcd", "20.1", 201, 0);
  auto c4 = Text("gcd1", "高程", 300, 0);  // reads 0
  Text("gcd", "0.5", 301, 0);
  Text("gcd", "3", 299, 0);
  Text("gcd", "9", 330, 0);  // outside the 10 m square

  ui.boxes.Queue(platform::Answer::Ok);
  Select({c1, c2, c3, c4});
  // Enter at the range question keeps 10 m, so for the check text at 300 the square runs from 290
  // to 310.
  user.Queue(Answer::EnterKey());
  // The active row is moved away from the first so that rows placed by it would not land at A1.
  ui.spreadsheet.activeRow = 2;
  AutomaticElevationStatistics();

  EXPECT_EQ(ui.boxes.shown.at(0).text, "注意：\r1.检测的高程点图层应为Gcd1\r2.检测、原测高程点必须打散且不编组。");
  // The map text is copied as it stands, while the check value is printed from its number: "12.30"
  // becomes 12.3.
  EXPECT_EQ(Bytes(kReportFile),
            GbkLines({"1 原测,12.35,检测,12.3,差,5", "2*原测,15.62,检测,15.2,差,42,位置,500102.0,2500001.0",
                      "3 原测,20.1,检测,20,差,10", "4*原测,0.5,检测,0,差,50,位置,500301.0,2500000.0"}));
  const auto flags = All("AcDb2dPolyline");
  ASSERT_EQ(flags.size(), 2u);
  // A flag runs straight up from y = 0 of the drawing, not from At(0, 0), to the insertion point
  // of the map text.
  EXPECT_THAT(flags[0]->Coordinates(), ElementsAre(At(102, 0).x, 0, 0, At(102, 0).x, At(0, 1).y, 0));
  // A sheet of its own, from A1, numbers as numbers.
  const platform::Cells expected = {{{1, 1}, 12.35}, {{1, 2}, 12.3}, {{2, 1}, 15.62}, {{2, 2}, 15.2},
                                    {{3, 1}, 20.1},  {{3, 2}, 20.0}, {{4, 1}, 0.5},   {{4, 2}, 0.0}};
  EXPECT_EQ(ui.spreadsheet.cells, expected);
  EXPECT_THAT(ui.spreadsheet.sheetTitles, ElementsAre("高程统计 12-12 15.53.20"));
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
}

TEST_F(ElevationTest, AutomaticRowsAreNumbersInANewSheetEachRun) {
  auto c = Text("gcd1", "7.00", 0, 0);
  Text("gcd", "7.05", 1, 0);
  Text("gcd", "8", 2, 0);
  auto plane = Lw({{10, 10}, {10, 10.2}});
  // With a workbook file set, the sheets of several runs can be read back together.
  ui.spreadsheet.workbookFile = ui.Native("D:\\book.xlsx");
  std::filesystem::create_directories(ui.spreadsheet.workbookFile.parent_path());
  // The plane statistics first, then the elevation statistics twice: each
  // run a sheet of its own beside the earlier ones.
  user.Queue({Answer::EnterKey(), Answer::Pick(plane->Handle())});
  PlaneStatistics();
  for (int run = 0; run < 2; ++run) {
    ui.boxes.Queue(platform::Answer::Ok);
    // The selection and the box answer are used up by a run, so both are queued again inside the
    // loop.
    Select({c});
    user.Queue(Answer::EnterKey());
    AutomaticElevationStatistics();
  }
  // The fixed clock gives both elevation runs the same title, and the second sheet is told apart
  // by " (2)". The map value stands in column A, the check value in B.
  EXPECT_EQ(testsupport::ReadWorkbook(ui.spreadsheet.workbookFile),
            "[平面统计 12-12 15.53.20]\n"
            "A1 str 2500.00-500.00\nB1 float 2500010.2\nC1 float 500010.0\nD1 float 2500010.0\nE1 float 500010.0\n"
            "F1 float 20.0\nG1 str *\n"
            "[高程统计 12-12 15.53.20]\nA1 float 7.05\nB1 float 7.0\n"
            "[高程统计 12-12 15.53.20 (2)]\nA1 float 7.05\nB1 float 7.0\n");
}

// The map texts lie 20 m and 15 m away, so the default 10 m would catch neither. With 25 both are
// caught, and 9.1 wins by value: 0.1 m, shown as 10.
TEST_F(ElevationTest, AutomaticWiderRangeReachesFartherTexts) {
  auto c = Text("gcd1", "9", 320, 0);
  Text("gcd", "8", 300, 0);
  Text("gcd", "9.1", 335, 0);
  ui.boxes.Queue(platform::Answer::Ok);
  Select({c});
  user.Queue(Answer::Typed("25"));
  AutomaticElevationStatistics();
  EXPECT_EQ(Bytes(kReportFile), GbkLines({"1 原测,9.1,检测,9,差,10"}));
}

TEST_F(ElevationTest, AutomaticEndsEarly) {
  // Cancel at the notice: nothing asked, nothing written.
  ui.boxes.Queue(platform::Answer::Cancel);
  AutomaticElevationStatistics();
  EXPECT_TRUE(Prompts().empty());

  // No check text: the command-line message, no report.
  ui.boxes.Queue(platform::Answer::Ok);
  // Esc at the selection leaves it empty, and the command stops before the range question and
  // before the report is written.
  user.Queue(Answer::EscKey());
  AutomaticElevationStatistics();
  EXPECT_THAT(Printed(), ::testing::Contains("错误!,GCD1图层中无实体或其它错误."));
  EXPECT_FALSE(Exists(kReportFile));

  // Esc during the comparison: the lines so far, no spreadsheet, no Notepad.
  auto c1 = Text("gcd1", "1", 0, 0);
  Text("gcd", "1.1", 1, 0);
  Text("gcd", "1.2", 2, 0);
  auto c2 = Text("gcd1", "1", 50, 0);
  ui.boxes.Queue(platform::Answer::Ok);
  Select({c1, c2});
  user.Queue(Answer::EnterKey());
  // Esc is polled once at the top of the loop for a check text. The second poll ends the run
  // before c2, and the line of c1 is still written because the report is saved before the abort is
  // considered.
  ui.keys.PressEscAtPoll(2);
  AutomaticElevationStatistics();
  EXPECT_EQ(Bytes(kReportFile), GbkLines({"1 原测,1.1,检测,1,差,10"}));
  EXPECT_TRUE(ui.launcher.texts.empty());
  EXPECT_TRUE(ui.spreadsheet.cells.empty());
}

// ---------------------------------------------------------------------------
// Manual
// ---------------------------------------------------------------------------

TEST(ElevationLineTest, HillyAndFlatGroundForms) {
  // The difference comes from the rounded map elevation: 45.32 less 45.2 gives 12.0, where 45.316
  // would give 11.6.
  EXPECT_EQ(HillyGroundLine("45.2", 45.316), "山地->检测高程：45.2 图面高程：45.32 差值：12.0");
  EXPECT_EQ(FlatGroundLine("12.3", "12.5"), " 平地高程->原图 12.5 实测 12.3 差值:20.0");
  // A map note that reads as zero, or a text that does not begin with a number, yields no line
  // instead of a huge difference.
  EXPECT_FALSE(FlatGroundLine("12.3", "0.00"));
  EXPECT_FALSE(FlatGroundLine("12.3", "高程"));
  EXPECT_FALSE(FlatGroundLine("约12", "12.5"));
}

TEST_F(ElevationTest, ManualFlatGroundReusesThePreviousNoteOnAMissedPick) {
  auto c1 = Text("gcd1", "12.3", 0, 0);
  auto c2 = Text("gcd1", "12.6", 30, 0);
  auto c3 = Text("gcd1", "7", 60, 0);
  // Colour 5 differs from 256, colour by layer, which c3 has; putting the same colour back on both
  // would fail below.
  c1->SetColor(5);
  doc->SetVariable("OSMODE", std::int32_t{37});
  auto note = Text("gcd", "12.5", 1, 1);
  auto zero = Text("gcd", "0.00", 61, 1);
  ui.boxes.Queue(platform::Answer::Ok);
  Select({c1, c2, c3});
  // The three answers serve c1, c2 and c3. The Enter misses, so c2 is compared with the 12.5
  // picked for c1: 12.6 less 12.5 gives 10.0. The note "0.00" gives c3 no line.
  user.Queue({Answer::Pick(note->Handle()), Answer::EnterKey(), Answer::Pick(zero->Handle())});
  ManualElevationStatistics();

  EXPECT_EQ(ui.boxes.shown.at(0).text, "检测的高程点图层应为Gcd1，是否确定？");
  EXPECT_EQ(Bytes(kReportFile),
            GbkLines({" 平地高程->原图 12.5 实测 12.3 差值:20.0", " 平地高程->原图 12.5 实测 12.6 差值:10.0"}));
  EXPECT_THAT(Printed(), ::testing::Contains(" 平地高程->原图 12.5 实测 12.3 差值:20.0"));
  EXPECT_EQ(Fresh(c1)->Color(), 5);  // colours given back
  EXPECT_EQ(Fresh(c3)->Color(), 256);
  EXPECT_EQ(host::VarToDouble(doc->GetVariable("OSMODE")), 37);  // the user's snaps come back
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
}

TEST_F(ElevationTest, ManualHillyGroundInterpolatesBetweenContours) {
  // The contours are 10 m apart and 1 m different in height, so the click at 3.16 reads 45 + 3.16
  // / 10 = 45.316.
  auto low = Lw({{-10, 0}, {10, 0}});
  low->SetElevation(45);
  auto high = Lw({{-10, 10}, {10, 10}});
  high->SetElevation(46);
  auto check = Text("gcd1", "45.2", 0, 5);
  doc->SetVariable("OSMODE", std::int32_t{37});
  ui.boxes.Queue(platform::Answer::Ok);
  Select({check});
  // Picking a contour where a note is asked for leads to the hilly-ground prompts. The next three
  // answers are the two contour points and the point between them, and the Enter ends the pause.
  user.Queue({Answer::Pick(low->Handle()), Answer::AtPoint(At(0, 0)), Answer::AtPoint(At(0, 10)),
              Answer::AtPoint(At(0, 3.16)), Answer::EnterKey()});
  ManualElevationStatistics();

  EXPECT_THAT(
      Prompts(),
      ElementsAre("选择对象:", "高程注记:", "选择等高线:", "选择相邻等高线:", "在线段间点一下:", "  暂停！右键继续"));
  EXPECT_EQ(Bytes(kReportFile), GbkLines({"山地->检测高程：45.2 图面高程：45.32 差值：12.0"}));
  EXPECT_THAT(Printed(), ::testing::Contains("\r\n山地->检测高程：45.2 图面高程：45.32 差值：12.0"));
  // The line drawn between the contour points is a help for the last click and must not stay in
  // the user's drawing.
  EXPECT_TRUE(All("AcDbLine").empty());  // the temporary line is gone
  EXPECT_EQ(host::VarToDouble(doc->GetVariable("OSMODE")), 37);
}

TEST_F(ElevationTest, ManualMissedContourPointWritesNoLine) {
  auto check = Text("gcd1", "45.2", 0, 5);
  doc->SetVariable("OSMODE", std::int32_t{37});
  ui.boxes.Queue(platform::Answer::Ok);
  Select({check});
  // A miss on the very first text leads to the contour prompts.
  user.Queue({Answer::EnterKey(), Answer::EnterKey(), Answer::EnterKey(), Answer::EnterKey(), Answer::EnterKey()});
  ManualElevationStatistics();
  EXPECT_THAT(
      Prompts(),
      ElementsAre("选择对象:", "高程注记:", "选择等高线:", "选择相邻等高线:", "在线段间点一下:", "  暂停！右键继续"));
  // The report is still written and shown, with nothing in it.
  EXPECT_EQ(Bytes(kReportFile), "");
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
}

TEST_F(ElevationTest, ManualCancelAndEsc) {
  ui.boxes.Queue(platform::Answer::Cancel);
  ManualElevationStatistics();
  EXPECT_TRUE(Prompts().empty());
  EXPECT_FALSE(Exists(kReportFile));

  auto c1 = Text("gcd1", "12.3", 0, 0);
  auto c2 = Text("gcd1", "12.6", 30, 0);
  auto note = Text("gcd", "12.5", 1, 1);
  ui.boxes.Queue(platform::Answer::Ok);
  Select({c1, c2});
  // One pick is enough, since the Esc at the second poll stops the run before c2 asks for its
  // note.
  user.Queue({Answer::Pick(note->Handle())});
  ui.keys.PressEscAtPoll(2);
  ManualElevationStatistics();
  EXPECT_EQ(Bytes(kReportFile), GbkLines({" 平地高程->原图 12.5 实测 12.3 差值:20.0"}));
  EXPECT_TRUE(ui.launcher.texts.empty());
  // An aborted run, too, must leave the check texts in their own colours.
  EXPECT_EQ(Fresh(c2)->Color(), 256);
}

}  // namespace
}  // namespace dravik::inspection
