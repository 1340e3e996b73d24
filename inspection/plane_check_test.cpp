/*
 * Checks the plane statistics in two layers: the report, sheet-number and scratch-file functions
 * are called directly with literal values, then the three commands run against a scripted user. A
 * command test queues the answers in the order the prompts will come, runs the command, and reads
 * back the drawing, the report file, the boxes and the toolbar tag. That tag is the link between
 * the first two commands: step 1 puts the check line there, step 2 takes it from there or asks for
 * a line when it is empty. At(east, north) gives offsets from x 500000, y 2500000, so expected
 * report lines show north 2500000 first.
 */
#include "inspection/plane_check.h"

#include <gmock/gmock.h>

#include "inspection/inspection_steps.h"
#include "inspection/inspection_testutil.h"
#include "shell/toolbar_shared.h"
#include "testsupport/reproducible_date.h"

namespace dravik::inspection {
namespace {

using cad::Answer;
using ::testing::ElementsAre;

TEST(PlaneReportTest, NumbersOnlyPairsThatDifferAndMarksAtTheTolerance) {
  // check (x, y), map (x, y): drawing coordinates exactly representable.
  const std::vector<PlanePair> pairs = {
      {{10, 20, 0}, {10, 20, 0}},         // Enter in step 1: no line, no number
      {{10, 20, 0}, {10.5, 20, 0}},       // 50 cm: exactly the tolerance
      {{100, 200, 0}, {100, 200.25, 0}},  // 25 cm
  };
  const PlaneReport r = MakePlaneReport(pairs, 50);
  // A line holds the number, map north, map east, check north, check east and the difference. Map
  // (10.5, 20) therefore reads 20.000,10.500, and the half unit to the check point reads 50.0,
  // with the star joined on without a comma.
  EXPECT_THAT(r.lines, ElementsAre("1,20.000,10.500,20.000,10.000,50.0*", "2,200.250,100.000,200.000,100.000,25.0"));
  ASSERT_EQ(r.flagged.size(), 1u);
  // The flag belongs at the check point, x 10, not at the map point, x 10.5.
  EXPECT_EQ(r.flagged[0], (host::Point3{10, 20, 0}));

  // A tolerance of 0 or below marks every reported pair.
  for (float tolerance : {0.0f, -3.0f}) EXPECT_EQ(MakePlaneReport(pairs, tolerance).flagged.size(), 2u);
}

// The difference has to be rounded before it is compared. Near 2500000 neighbouring doubles lie
// about 5e-10 apart, so adding 0.10 and subtracting again does not give exactly 0.10, and
// comparing the raw value would make the mark depend on direction.
TEST(PlaneReportTest, MarksGoByTheDifferenceAsShown) {
  // Survey-sized coordinates, where the unrounded distance of a pair 10 cm
  // apart is a hair under or over 10 depending on the direction.
  struct Case {
    // Offset of the map point from the check point in drawing units: dx east, dy north.
    double dx, dy;
    // In centimetres, while the offsets are a hundred times larger units.
    float tolerance;
    // The last field of the report line, star included: 0.0996 is 9.96 cm and shows as 10.0,
    // 0.0994 is 9.94 cm and shows as 9.9.
    const char* shown;
    bool marked;
  } cases[] = {
      {0.10, 0, 10, "10.0*", true},    // east-west, exactly at the tolerance
      {0, 0.10, 10, "10.0*", true},    // north-south, exactly at the tolerance
      {0.0996, 0, 10, "10.0*", true},  // shown as 10.0
      {0.0994, 0, 10, "9.9", false},  {0.06, 0.08, 10, "10.0*", true}, {0.03, 0.04, 5, "5.0*", true},
  };
  for (const Case& c : cases) {
    const host::Point3 check = testsupport::At(0, 0);
    const host::Point3 map{check.x + c.dx, check.y + c.dy, 0};
    const PlaneReport r = MakePlaneReport({{check, map}}, c.tolerance);
    ASSERT_EQ(r.lines.size(), 1u);
    // The text after the last comma is the difference with its mark, so one comparison covers the
    // rounding and the star.
    EXPECT_EQ(r.lines[0].substr(r.lines[0].rfind(',') + 1), c.shown) << c.dx << " " << c.dy;
    EXPECT_EQ(r.flagged.size(), c.marked ? 1u : 0u) << c.dx << " " << c.dy;
  }
}

// A 3-4-5 triangle: offsets 0.03 and 0.04 give a distance of 0.05, which is 5 cm. The comparison
// needs a margin because none of these fractions is exact in binary.
TEST(PlaneReportTest, DifferenceIsCentimetresOfThePlaneDistance) {
  const PlanePair p{{0, 0, 0}, {0.03, 0.04, 0}};
  EXPECT_NEAR(PlaneDifference(p), 5.0, 1e-12);
  EXPECT_EQ(MakePlaneReport({p}, 10).lines.at(0), "1,0.040,0.030,0.000,0.000,5.0");
}

// Six values are three vertices: the first two make a pair and the third has no partner. Two
// values are a single vertex and make none.
TEST(PlaneReportTest, PairsLeaveAnOddLastVertexOut) {
  EXPECT_EQ(PlanePairs({1, 2, 3, 4, 5, 6}).size(), 1u);
  EXPECT_TRUE(PlanePairs({1, 2}).empty());
}

// A sheet is named by its lower left corner in thousands, north first. North 2500210.08 goes down
// to 2500200 and east 500260.06 to 500250, giving 2500.20-500.25. For -10 and -10 the corner is
// -200 and -250; the second minus sign follows the joining dash, hence the two dashes.
TEST(SheetNumberTest, TheFramesSheetsOf200NorthBy250East) {
  struct Case {
    double north, east;
    const char* sheet;
  } cases[] = {
      {123.456, 345.678, "0.00-0.25"},
      {2500210.08, 500260.06, "2500.20-500.25"},
      {2500123.4, 500399.9, "2500.00-500.25"},
      {2500200, 500250, "2500.20-500.25"},  // on a frame's corner: the sheet above and right
      {2500199.999, 500249.999, "2500.00-500.00"},
      {-10, -10, "-0.20--0.25"},  // rounded down, towards minus infinity
  };
  for (const Case& c : cases) EXPECT_EQ(SheetNumber(c.north, c.east), c.sheet) << c.north << " " << c.east;
}

TEST(SheetNumberTest, DataLineAndSpreadsheetRowAgree) {
  // Field 1 loses its blanks and the seventh field is dropped. Fields 4 to 6 pass through as text,
  // so letters are accepted there.
  EXPECT_EQ(SheetDataLine(" 7 ,2500123.4,500399.9,a,b,c,extra"), "2500.00-500.25,7,2500123.4,500399.9,a,b,c");
  EXPECT_EQ(SheetDataLine("1,2,3,4,5"), std::nullopt);
  EXPECT_EQ(SheetDataLine("1,x,3,4,5,6"), std::nullopt);
  // The same point in step 2's row and step 3's line: one sheet.
  const char* reportLine = "3,2500210.080,500260.060,2500210.000,500260.000,10.0*";
  // Fourteen characters is the length of this sheet number; the rest of the line is not of
  // interest here.
  EXPECT_EQ(SheetDataLine(reportLine)->substr(0, 14), "2500.20-500.25");
  using platform::CellValue;
  // The star is split from 10.0 into a cell of its own, so that the difference stays a number in
  // the spreadsheet.
  EXPECT_THAT(*PlaneSheetRow(reportLine),
              ElementsAre(CellValue(std::string("2500.20-500.25")), CellValue(2500210.08), CellValue(500260.06),
                          CellValue(2500210.0), CellValue(500260.0), CellValue(10.0), CellValue(std::string("*"))));
  // An unmarked line gives six cells, without an empty seventh one.
  EXPECT_THAT(*PlaneSheetRow("1,0.040,0.030,0.000,0.000,5.0"),
              ElementsAre(CellValue(std::string("0.00-0.00")), CellValue(0.04), CellValue(0.03), CellValue(0.0),
                          CellValue(0.0), CellValue(5.0)));
  EXPECT_EQ(PlaneSheetRow("1,2,3,4,5"), std::nullopt);
}

TEST(SheetNumberTest, DataFileLinesBlankSkippedBadNamed) {
  // Blank lines are dropped but still counted: the line starting with 2 is the fourth of the
  // input, after two blank ones, and is named 第4行, so the user finds it in the file.
  const SheetData data = SheetDataLines({"1,2500000,500000,a,b,c", "", "   ", "2,25000x0,500000,a,b,c",
                                         "3,2500000,500000,short", "4,2500210.08,500260.06,a,b,c", ""});
  EXPECT_THAT(data.lines,
              ElementsAre("2500.00-500.00,1,2500000,500000,a,b,c", "2500.20-500.25,4,2500210.08,500260.06,a,b,c"));
  EXPECT_THAT(data.bad, ElementsAre("第4行：2,25000x0,500000,a,b,c", "第5行：3,2500000,500000,short"));
}

// The values carry more decimals than a fixed six-digit format would keep. The second one lies
// only about two double steps above 2500000, so any shortening would show in the comparison.
TEST(ScratchFileTest, VerticesReadBackExactly) {
  const std::vector<double> xy = {500000.1234567891, 2500000.000000001, -0.1, 3};
  const auto lines = ScratchLines(xy);
  ASSERT_EQ(lines.size(), 4u);
  // The lines run y0, x0, y1, x1, so the last one is the x of the second vertex, -0.1. Reading
  // must swap each two back to restore the list.
  EXPECT_EQ(lines[3], "-0.1");  // y first, then x
  EXPECT_EQ(ReadScratchLines(lines), xy);
}

// Fixes the clock for each command test. Without it the expected title 平面统计 12-12 15.53.20 would
// hold only at that second.
class PlaneCheckTest : public InspectionTest {
 protected:
  const testsupport::ReproducibleDate date_;  // the sheets are named by the time
};

// std::to_string writes six decimals, so a typed point may differ from the original by up to half
// a millionth. Coordinates that came through it are compared with a margin of 1e-6.
std::string Typed(const host::Point3& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

TEST_F(PlaneCheckTest, StepOnePairsThePointsAndHandsTheLineToStepTwo) {
  auto line = Lw({{0, 0}, {50, 30}});
  // A recognisable snap setting, so that the check after the command can tell a restored value
  // from one that step 1 left behind.
  doc->SetVariable("osmode", std::int32_t{37});
  // The answers are the line, the map position of the first vertex, Enter for the second, the
  // go-ahead for step 2 and Enter for the tolerance. The blanks and the small letter in " y " must
  // not matter.
  user.Queue({Answer::Pick(line->Handle()), Answer::Typed(Typed(At(0.03, 0.04))), Answer::EnterKey(),
              Answer::Typed(" y "), Answer::EnterKey()});
  ui.spreadsheet.activeRow = 3;  // an earlier sheet's active cell: not written over
  ui.spreadsheet.activeColumn = 2;

  ProcessPlaneData();

  EXPECT_THAT(Prompts(), ElementsAre("请选择检测线:", "图面点位:", "图面点位:", "是否执行第2步的精度统计<Y/N>/[Y]:",
                                     "请输入限差值<厘米>]:"));
  // c1, m1, c2, m2 (Enter: the check point itself).
  const auto coords = Fresh(line)->Coordinates();
  // Two check vertices, each with its map point behind it, are four vertices of two values.
  ASSERT_EQ(coords.size(), 8u);
  EXPECT_NEAR(coords[2], At(0.03, 0).x, 1e-6);
  EXPECT_NEAR(coords[3], At(0, 0.04).y, 1e-6);
  // Enter copies the check point without passing through text, so exact equality holds. This pair
  // has no difference and is missing from the report below.
  EXPECT_EQ(coords[6], coords[4]);
  EXPECT_EQ(coords[7], coords[5]);
  EXPECT_EQ(host::VarToDouble(doc->GetVariable("osmode")), 37);  // the user's snaps come back
  EXPECT_TRUE(All("AcDbCircle").empty());                        // markers removed

  // Step 2: one line, the check line green, no mark under the tolerance.
  EXPECT_EQ(Bytes(kReportFile), GbkLines({"1,2500000.040,500000.030,2500000.000,500000.000,5.0"}));
  EXPECT_EQ(Fresh(line)->Color(), 3);
  // Flag lines are the 2d polylines of the drawing; 5.0 stays under the default tolerance, so
  // there are none.
  EXPECT_TRUE(All("AcDb2dPolyline").empty());
  // Step 2 empties the tag after use, so that its next run does not pick up this line again.
  EXPECT_EQ(shell::MaiFrmShared().Tag(), "");
  EXPECT_FALSE(Exists(kPlaneScratchFile));
  // Stops the test here when no box came, because back() on an empty list is undefined.
  ASSERT_FALSE(ui.boxes.shown.empty());
  EXPECT_EQ(ui.boxes.shown.back().text, "d:\\watch.txt");
  EXPECT_EQ(ui.boxes.shown.back().title, "");
  ASSERT_EQ(ui.launcher.texts.size(), 1u);
  EXPECT_EQ(ui.launcher.texts[0].file, ui.Native(kReportFile));
  // A sheet of its own, from A1: the sheet number, then numbers.
  const platform::Cells expected = {{{1, 1}, std::string("2500.00-500.00")},
                                    {{1, 2}, 2500000.04},
                                    {{1, 3}, 500000.03},
                                    {{1, 4}, 2500000.0},
                                    {{1, 5}, 500000.0},
                                    {{1, 6}, 5.0}};
  // Comparing the whole cell map also shows that nothing was written at row 3, column 2, where the
  // earlier sheet's active cell was.
  EXPECT_EQ(ui.spreadsheet.cells, expected);
  EXPECT_THAT(ui.spreadsheet.sheetTitles, ElementsAre("平面统计 12-12 15.53.20"));
  EXPECT_THAT(Printed(), ::testing::Contains("输出格式：\r\n序号，原测x，原测y，检测x，检测y，差值\r\n"));
}

TEST_F(PlaneCheckTest, StepOneReplacesASavedViewWindowInTheTag) {
  auto line = Lw({{0, 0}, {5, 5}});
  // Text of another kind in the tag, four numbers of a view window. Step 1 has to overwrite it, or
  // step 2 would find no line handle.
  shell::MaiFrmShared().SetTag("499990,2499990,500010,2500010");
  // The third Enter-type answer is the tolerance; the one before it accepts the offered Y.
  user.Queue({Answer::Pick(line->Handle()), Answer::Typed(Typed(At(0, 0.5))), Answer::EnterKey(), Answer::EnterKey(),
              Answer::EnterKey()});
  ProcessPlaneData();
  // Half a unit is 50 cm and is marked here, while 5.0 was not marked in the test before, so the
  // default tolerance lies above 5 and at most at 50.
  EXPECT_EQ(Bytes(kReportFile), GbkLines({"1,2500000.500,500000.000,2500000.000,500000.000,50.0*"}));
  EXPECT_EQ(shell::MaiFrmShared().Tag(), "");
}

TEST_F(PlaneCheckTest, StepOneEscLeavesThePairsMadeAndTheMarker) {
  auto line = Lw({{0, 0}, {50, 30}, {80, 10}});
  // Esc comes at the second of three vertices, after one map point has been inserted.
  user.Queue({Answer::Pick(line->Handle()), Answer::Typed(Typed(At(1, 1))), Answer::EscKey()});
  ProcessPlaneData();
  EXPECT_EQ(Fresh(line)->Coordinates().size(), 8u);  // three vertices and one map point
  // One circle and not two: the first vertex's marker went when its point was given, the second's
  // is still there when Esc ends the command.
  EXPECT_EQ(All("AcDbCircle").size(), 1u);
  EXPECT_FALSE(Exists(kReportFile));
  EXPECT_EQ(shell::MaiFrmShared().Tag(), "");
}

TEST_F(PlaneCheckTest, StepOneAnsweredNoKeepsThePairedLineOnly) {
  auto line = Lw({{0, 0}, {5, 5}});
  // The refusal comes after the pairing, so the line already has its four vertices, and the tag is
  // not left holding a handle.
  user.Queue({Answer::Pick(line->Handle()), Answer::Typed(Typed(At(1, 1))), Answer::EnterKey(), Answer::Typed("n")});
  ProcessPlaneData();
  EXPECT_EQ(Fresh(line)->Coordinates().size(), 8u);
  EXPECT_FALSE(Exists(kReportFile));
  EXPECT_EQ(shell::MaiFrmShared().Tag(), "");
}

// With no line to work on, the command ends after the first prompt, and the snap setting must not
// be left at 1.
TEST_F(PlaneCheckTest, StepOneWithoutAPolylineChangesNothing) {
  auto text = Text("0", "x", 0, 0);
  user.Queue({Answer::Pick(text->Handle())});
  ProcessPlaneData();
  EXPECT_THAT(Prompts(), ElementsAre("请选择检测线:"));
  EXPECT_NE(host::VarToDouble(doc->GetVariable("osmode")), 1);
}

TEST_F(PlaneCheckTest, OddVertexCountWarnsLabelsAndReportsCompletePairs) {
  // check, map, check, map, lone check
  auto line = Lw({{0, 0}, {0, 0.2}, {10, 10}, {10.3, 10}, {20, 20}});
  // The tolerance is asked for before the line, and the line is asked for only because the tag is
  // empty.
  user.Queue({Answer::Typed("20"), Answer::Pick(line->Handle())});
  PlaneStatistics();

  ASSERT_GE(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "两点数据不一致或目录选择错误！");
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Exclamation);
  std::vector<std::pair<std::string, int>> labels;
  // Both points of a pair carry the number of its check vertex, counted from 1: vertices 1 and 2
  // read " 1", 3 and 4 read " 3". The check point is colour 1, the map point colour 7, and the
  // lone fifth vertex gets only its own label.
  for (const auto& t : All("AcDbText")) labels.emplace_back(t->TextString(), t->Color());
  EXPECT_THAT(labels, ElementsAre(std::pair<std::string, int>{" 1", 1}, std::pair<std::string, int>{" 1", 7},
                                  std::pair<std::string, int>{" 3", 1}, std::pair<std::string, int>{" 3", 7},
                                  std::pair<std::string, int>{" 5", 1}));
  // 20.0 reaches the tolerance, 30.0 passes it: both marked.
  EXPECT_EQ(Bytes(kReportFile), GbkLines({"1,2500000.200,500000.000,2500000.000,500000.000,20.0*",
                                          "2,2500010.000,500010.300,2500010.000,500010.000,30.0*"}));
  const auto flags = All("AcDb2dPolyline");
  ASSERT_EQ(flags.size(), 2u);
  // The flag of the second pair runs from y 0 straight up to the check point. Each vertex of this
  // polyline type has three values, z included.
  EXPECT_THAT(flags[1]->Coordinates(), ElementsAre(At(10, 0).x, 0, 0, At(10, 0).x, At(0, 10).y, 0));
}

TEST_F(PlaneCheckTest, TagTextThatIsNoHandleSaysStepOneComesFirst) {
  auto line = Lw({{0, 0}, {1, 1}});
  shell::MaiFrmShared().SetTag("499990,2499990,500010,2500010");
  // Only the tolerance is answered: with text in the tag, step 2 reports the problem instead of
  // asking for a line.
  user.Queue({Answer::EnterKey()});
  PlaneStatistics();
  EXPECT_THAT(Prompts(), ElementsAre("请输入限差值<厘米>]:"));  // no line asked for
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "工具栏中没有第1步交来的检测线，请先执行“1处理平面数据”。");
  EXPECT_EQ(shell::MaiFrmShared().Tag(), "499990,2499990,500010,2500010");
  EXPECT_FALSE(Exists(kReportFile));
  // Colour 256 is ByLayer, so the line was not turned green.
  EXPECT_EQ(Fresh(line)->Color(), 256);
}

TEST_F(PlaneCheckTest, EscAtTheToleranceEndsWithoutOutput) {
  auto line = Lw({{0, 0}, {1, 1}});
  // The line stays queued behind Esc: a command that carried on would find its answer and write a
  // report.
  user.Queue({Answer::EscKey(), Answer::Pick(line->Handle())});
  PlaneStatistics();
  EXPECT_FALSE(Exists(kReportFile));
  EXPECT_EQ(Fresh(line)->Color(), 256);
}

TEST_F(PlaneCheckTest, WithoutSpreadsheetTheReportIsStillShown) {
  // Both vertices coincide, so the only pair has no difference.
  auto line = Lw({{0, 0}, {0, 0}});
  ui.spreadsheet.running = false;
  user.Queue({Answer::EnterKey(), Answer::Pick(line->Handle())});
  PlaneStatistics();
  EXPECT_EQ(Bytes(kReportFile), "");  // every pair zero: no line, no row
  EXPECT_TRUE(ui.spreadsheet.cells.empty());
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
}

TEST_F(PlaneCheckTest, StepThreeWritesSheetNumbers) {
  // The input has the form of step 2's own report lines. The star stays on field 6, which is
  // copied as text and not read as a number.
  WriteFile("D:\\data\\平面.txt", {"1,2500000.040,500000.030,2500000.000,500000.000,5.0",
                                   "2,2500210.000,500260.000,2500210.1,500260.0,10.0*"});
  ui.files.QueueOpen({"D:\\data\\平面.txt"});
  SheetDataStatistics();
  EXPECT_EQ(ui.files.openRequests.at(0).title, "选择文件");
  EXPECT_EQ(Bytes(kReportFile), GbkLines({"2500.00-500.00,1,2500000.040,500000.030,2500000.000,500000.000,5.0",
                                          "2500.20-500.25,2,2500210.000,500260.000,2500210.1,500260.0,10.0*"}));
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
  EXPECT_EQ(ui.boxes.shown.back().text, "请在Word中进行排序，以便区分图幅。");
}

TEST_F(PlaneCheckTest, StepThreeNamesBadLinesAndReportsTheRest) {
  // The third line has letters O in place of zeros in 5OO260, so its east value is not a number
  // although it looks like one.
  WriteFile("D:\\data\\bad.txt", {"1,2500000,500000,a,b,c", "2,2500000,500000,short", "3,2500210.08,5OO260,a,b,c",
                                  "4,2500210.08,500260.06,a,b,c", ""});
  ui.files.QueueOpen({"D:\\data\\bad.txt"});
  SheetDataStatistics();
  EXPECT_EQ(Bytes(kReportFile),
            GbkLines({"2500.00-500.00,1,2500000,500000,a,b,c", "2500.20-500.25,4,2500210.08,500260.06,a,b,c"}));
  // The box with the bad lines comes first, then the closing hint about sorting, which appears
  // even when some lines were left out.
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_EQ(
      ui.boxes.shown[0].text,
      "以下数据行不足6项或坐标不是数字，未统计：\r\n第2行：2,2500000,500000,short\r\n第3行：3,2500210.08,5OO260,a,b,c");
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[1].text, "请在Word中进行排序，以便区分图幅。");

  ui.files.QueueOpenCancel();
  SheetDataStatistics();  // cancel: nothing more
  EXPECT_EQ(ui.boxes.shown.size(), 2u);
}

TEST_F(PlaneCheckTest, StepThreeWithoutADataLineLeavesTheReportAlone) {
  // An earlier report must survive, so the command has to find at least one data line before it
  // writes the file.
  WriteFile(kReportFile, {"earlier"});
  WriteFile("D:\\data\\blank.txt", {"", "  "});
  ui.files.QueueOpen({"D:\\data\\blank.txt"});
  SheetDataStatistics();
  EXPECT_EQ(Bytes(kReportFile), GbkLines({"earlier"}));
  EXPECT_TRUE(ui.launcher.texts.empty());
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "数据文件中没有可统计的数据行：D:\\data\\blank.txt");
}

}  // namespace
}  // namespace dravik::inspection
