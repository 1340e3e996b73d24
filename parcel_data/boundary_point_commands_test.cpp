/*
 * Runs the boundary-point commands against a test drawing and checks what each one leaves behind.
 * A test queues the user's selection or pick with WillSelect, WillPick or WillEsc, calls the
 * command, then reads the report, the vertex file, the label texts, the boxes and the reports
 * shown. The queue has to be filled before the command runs, because the command asks for its
 * input while it runs. The three fixtures follow the three drawing commands: coordinate listing,
 * ring labelling and the approval file. Coordinates are given as x, y but appear in the files as
 * north, east, so expected rows look swapped.
 */
#include "parcel_data/boundary_point_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "parcel_data/parcel_points_testutil.h"
#include "platform/basic_text.h"
#include "shell/host/error.h"
#include "testsupport/files.h"
#include "testsupport/reproducible_date.h"

namespace dravik::parcel_data {
namespace {

using testing::ParcelPointsTest;

// The script reads a saved drawing back independently of the code under test. The path is joined
// by literal concatenation, so DRAVIK_TEST_DATA_DIR has to be defined as a string literal.
const char* const kOracle = DRAVIK_TEST_DATA_DIR "/parcel_oracle.py";

// The worked example has sides of 5 (3 east, 4 north) and 0, so one polyline covers a normal side
// and a repeated point.
class CoordinateOutputTest : public ParcelPointsTest {
 protected:
  // The open polyline of the worked example, with its repeated last point.
  host::EntityPtr Example() { return Lw({100, 200, 103, 204, 103, 204}); }
  // Starts from empty lists on each call, so the rows returned come from this run alone, including
  // those added before an Esc.
  SideLists Run(const BoundaryPointSettings& s) {
    SideLists lists;
    OutputCoordinates(s, lists);
    return lists;
  }
};

// Follows one run through all its outputs. With side lengths on, a fourth field gives the side
// leading to the point: 3 and 4 make 5.00 for point 2, while the first point and the repeated
// point show ***.
TEST_F(CoordinateOutputTest, ListVertexFileLabelsAndPrompt) {
  auto pl = Example();
  WillSelect({pl});
  BoundaryPointSettings s;
  s.sideLengths = true;
  Run(s);
  EXPECT_EQ(*Lines("d:\\watch.txt"), (std::vector<std::string>{"0001,200.000,100.000,***", "0002,204.000,103.000,5.00",
                                                               "0003,204.000,103.000,***"}));
  // The vertex file has one number to a line, north before east, each with a space on both sides
  // and a CRLF ending. Two lines make one vertex, and the comparison is by bytes because labelling
  // reads this same file back.
  EXPECT_EQ(Bytes("d:\\bak1.txt"), " 200 \r\n 100 \r\n 204 \r\n 103 \r\n 204 \r\n 103 \r\n");
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 3u);
  // Labels stand 2 units east of their vertex at the same north: vertex 100, 200 gives 102, 200.
  // The repeated vertex gets its own label on the same spot.
  const double at[3][2] = {{102, 200}, {105, 204}, {105, 204}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(texts[i]->TextString(), "000" + std::to_string(i + 1));
    EXPECT_EQ(texts[i]->InsertionPoint(), (host::Point3{at[i][0], at[i][1], 0}));
    EXPECT_DOUBLE_EQ(texts[i]->Height(), 4.0);
    EXPECT_EQ(texts[i]->Color(), 3);
    EXPECT_EQ(texts[i]->Alignment(), host::Alignment::Left);
  }
  EXPECT_EQ(pl->Color(), 3);
  EXPECT_EQ(Shown(), std::vector<std::string>{"D:\\watch.txt"});
  EXPECT_NE(Printed().back().find("已完成工作！界址点的坐标记录在Watch.txt文件中。"), std::string::npos);
}

// Every-other numbering steps the number by two but skips no vertex: three vertices become 1, 3
// and 5. The blanks around the prefix are dropped, and with side lengths off the row ends after
// the east value.
TEST_F(CoordinateOutputTest, EveryOtherNumberWithoutSideField) {
  WillSelect({Example()});
  BoundaryPointSettings s;
  s.everyOther = true;
  s.prefix = " J ";
  Run(s);
  EXPECT_EQ(*Lines("d:\\watch.txt"),
            (std::vector<std::string>{"J0001,200.000,100.000", "J0003,204.000,103.000", "J0005,204.000,103.000"}));
  std::vector<std::string> labels;
  for (const auto& t : All("AcDbText")) labels.push_back(t->TextString());
  EXPECT_EQ(labels, (std::vector<std::string>{"J0001", "J0003", "J0005"}));
}

// The first point has no side and enters neither list; a repeated point
// (side 0) still marks itself in the short-side list.
TEST_F(CoordinateOutputTest, SideListsByThreshold) {
  struct Case {
    const char* longSide;
    const char* shortSide;
    std::vector<std::string> list1, list2;
  };
  // The example's sides are 5 and 0. Thresholds 5 and 5 put the side of 5 in both lists, so both
  // comparisons include equality. Zero switches a list off, even for the side of 0. With 5.01 and
  // 4.99 the side of 5 misses both lists and only the repeated point remains.
  const Case cases[] = {
      {"5", "5", {"0002,204.000,103.000, S:5.00"}, {"0002,204.000,103.000, S:5.00", "0003,204.000,103.000, S:***"}},
      {"0", "0", {}, {}},
      {"5.01", "4.99", {}, {"0003,204.000,103.000, S:***"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.longSide) + "/" + c.shortSide);
    WillSelect({Example()});
    BoundaryPointSettings s;
    s.longSide = c.longSide;
    s.shortSide = c.shortSide;
    const SideLists lists = Run(s);
    EXPECT_EQ(lists.longSides, c.list1);
    EXPECT_EQ(lists.shortSides, c.list2);
  }
}

// An empty pick ends the command: the vertex file of an earlier run is not
// labelled again, and the report stays as it was.
TEST_F(CoordinateOutputTest, EmptySelectionEndsWithoutLabellingOldVertices) {
  // Two lines form one complete old vertex, so a command that went on to labelling would place a
  // text here and fail the test.
  WriteFile("d:\\bak1.txt", {" 1 ", " 2 "});
  WriteFile("d:\\watch.txt", {"earlier"});
  WillSelect({});
  Run({});
  EXPECT_TRUE(All("AcDbText").empty());
  EXPECT_EQ(*Lines("d:\\watch.txt"), std::vector<std::string>{"earlier"});
  EXPECT_TRUE(Shown().empty());
}

// Of a mixed selection only the polyline is listed and turned green.
TEST_F(CoordinateOutputTest, OnlyThePolylineIsTakenAndRecoloured) {
  auto line = ms->AddLine({0, 0, 0}, {5, 5, 0});
  auto pl = Lw({0, 0, 10, 0, 10, 10}, true);
  WillSelect({line, pl});
  Run({});
  // Colour 256 is ByLayer, the value an entity has when no colour of its own was set, so the line
  // was left alone.
  EXPECT_EQ(line->Color(), 256);
  EXPECT_EQ(pl->Color(), 3);
  EXPECT_EQ(Lines("d:\\watch.txt")->size(), 3u);  // the closing side has no line of its own
}

// Erasing has to come before labelling, or the new labels would be wiped as well: three texts
// remain and none is the old one. The 26-character block name has to survive uncut, since the
// insert is looked up by it. Symbols sit on the vertex itself, unlike the shifted labels.
TEST_F(CoordinateOutputTest, EraseTextsFirstAndSymbolsOfLongBlockNames) {
  Text("unrelated", 50, 50);
  const std::string longName = "界址点符号_ABCDEFGHIJKLMNOPQRST";  // longer than 20 characters
  DefineBlock(longName);
  WillSelect({Example()});
  BoundaryPointSettings s;
  s.eraseTexts = true;
  s.insertSymbol = true;
  s.blockName = longName;
  Run(s);
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 3u);
  for (const auto& t : texts) EXPECT_NE(t->TextString(), "unrelated");
  const auto symbols = All("AcDbBlockReference");
  ASSERT_EQ(symbols.size(), 3u);
  EXPECT_EQ(symbols[0]->Name(), longName);
  EXPECT_EQ(symbols[0]->InsertionPoint(), (host::Point3{100, 200, 0}));
}

TEST_F(CoordinateOutputTest, EscDuringListingClosesFilesAndPlacesNothing) {
  WillSelect({Example()});
  // The second poll comes when one point has been listed, hence one report row and two vertex-file
  // lines, the north and east of that point. Labelling is a later step and does not start.
  ui.keys.PressEscAtPoll(2);
  const SideLists lists = Run({});
  EXPECT_EQ(*Lines("d:\\watch.txt"), std::vector<std::string>{"0001,200.000,100.000"});
  EXPECT_EQ(Lines("d:\\bak1.txt")->size(), 2u);
  EXPECT_TRUE(All("AcDbText").empty());
  EXPECT_TRUE(Shown().empty());
}

// A vertex file or report that cannot be written ends the command with a
// box: labelling would otherwise place an earlier run's vertices, and the
// report shown would be an earlier run's.
TEST_F(CoordinateOutputTest, UnwritableFilesEndWithABoxAndNoLabels) {
  for (const char* file : {"d:\\bak1.txt", "d:\\watch.txt"}) {
    SCOPED_TRACE(file);
    // A directory under the file's name makes opening it for writing fail. It is removed at the
    // end of each pass, so the second pass blocks the report alone.
    std::filesystem::create_directories(ui.Native(file));
    WillSelect({Example()});
    Run({});
    ASSERT_FALSE(ui.boxes.shown.empty());
    EXPECT_EQ(ui.boxes.shown.back().title, "错误");
    // The comparison goes through std::string to compare the text; two plain literals would
    // compare by address.
    EXPECT_NE(ui.boxes.shown.back().text.find(file == std::string("d:\\bak1.txt") ? "bak1.txt" : "watch.txt"),
              std::string::npos);
    EXPECT_TRUE(All("AcDbText").empty());
    EXPECT_TRUE(Shown().empty());
    std::filesystem::remove_all(ui.Native(file));
  }
}

// These tests pick a single ring instead of making a selection, and their labels are pushed
// outwards instead of to the east.
class BoundaryDrawingTest : public ParcelPointsTest {};

// The ring runs clockwise. The offset is the label height times the multiple, 4.0 * 1.5 = 6, taken
// along the corner's diagonal, so each axis moves 6 / sqrt(2) = 4.243. For the corner at 0, 0
// outside means both values are negative.
TEST_F(BoundaryDrawingTest, SquareLabelsOutsideAndReport) {
  auto square = Lw({0, 0, 0, 10, 10, 10, 10, 0}, true);
  WillPick(square);
  DrawBoundaryPoints({});
  EXPECT_EQ(*Lines("d:\\watch.txt"), (std::vector<std::string>{"0001,0.000,0.000", "0002,10.000,0.000",
                                                               "0003,10.000,10.000", "0004,0.000,10.000"}));
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0]->Alignment(), host::Alignment::MiddleCenter);
  const host::Point3 p = texts[0]->TextAlignmentPoint();
  EXPECT_NEAR(p.x, -4.243, 1e-3);
  EXPECT_NEAR(p.y, -4.243, 1e-3);
  EXPECT_EQ(Shown(), std::vector<std::string>{"D:\\watch.txt"});
}

// Five stored vertices describe four corners. The box only informs: the command drops the repeated
// end and goes on, giving the same four rows and labels as the closed square.
TEST_F(BoundaryDrawingTest, RepeatedClosingVertexGivesOneBoxAndTheSameLabels) {
  WillPick(Lw({0, 0, 0, 10, 10, 10, 10, 0, 0, 0}));
  DrawBoundaryPoints({});
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "线段首、尾点重合！");
  EXPECT_EQ(ui.boxes.shown[0].title, "检查");
  EXPECT_EQ(Lines("d:\\watch.txt")->size(), 4u);
  EXPECT_EQ(All("AcDbText").size(), 4u);
}

// A pick of the wrong kind and an Esc end alike, each with one printed message, and before the
// report is created.
TEST_F(BoundaryDrawingTest, WrongPickEndsWithThePrompt) {
  auto line = ms->AddLine({0, 0, 0}, {5, 5, 0});
  WillPick(line);
  DrawBoundaryPoints({});
  WillEsc();
  DrawBoundaryPoints({});
  int errors = 0;
  for (const auto& p : Printed()) errors += p.find("选择错误!") != std::string::npos;
  EXPECT_EQ(errors, 2);
  EXPECT_FALSE(Exists("d:\\watch.txt"));
  EXPECT_TRUE(All("AcDbText").empty());
}

// Esc while the points are drawn: the report holds the lines written so
// far, the labels placed so far stay, and no report is shown.
TEST_F(BoundaryDrawingTest, EscKeepsWhatIsDrawnAndShowsNoReport) {
  WillPick(Lw({0, 0, 0, 10, 10, 10, 10, 0}, true));
  // Two points are complete when the third poll comes, so the rows and the labels stop at the same
  // count.
  ui.keys.PressEscAtPoll(3);
  DrawBoundaryPoints({});
  EXPECT_EQ(*Lines("d:\\watch.txt"), (std::vector<std::string>{"0001,0.000,0.000", "0002,10.000,0.000"}));
  EXPECT_EQ(All("AcDbText").size(), 2u);
  EXPECT_TRUE(Shown().empty());
}

// A start number that is no number is refused before anything is picked.
TEST_F(BoundaryDrawingTest, StartNumberThatIsNoNumberIsRefused) {
  // An empty text and trailing letters both count as no number. Two start texts through two
  // commands make the four boxes expected below, and the empty prompt list shows that the check
  // precedes the pick.
  for (const char* start : {"", "5a"}) {
    BoundaryPointSettings s;
    s.startNumber = start;
    DrawBoundaryPoints(s);
    OutputApprovalParcel(s);
  }
  EXPECT_EQ(ui.boxes.shown.size(), 4u);
  EXPECT_EQ(ui.boxes.shown[0].text, "界址点开始号码必须是数字！");
  EXPECT_FALSE(Exists("d:\\watch.txt"));
  EXPECT_TRUE(user.Prompts().empty());
}

// The start number is trimmed and padded to the digit count, so " 7 " with 2 digits gives 07. A
// zero multiple is accepted and leaves the label exactly on its vertex, which allows an exact
// comparison.
TEST_F(BoundaryDrawingTest, SymbolsAndZeroOffset) {
  DefineBlock("JZD");
  WillPick(Lw({0, 0, 0, 10, 10, 10, 10, 0}, true));
  BoundaryPointSettings s;
  s.insertSymbol = true;
  s.blockName = "JZD";
  s.offsetMultiple = "0";
  s.startNumber = " 7 ";
  s.digitCount = "2";
  DrawBoundaryPoints(s);
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0]->TextString(), "07");
  EXPECT_EQ(texts[0]->TextAlignmentPoint(), (host::Point3{0, 0, 0}));
  EXPECT_EQ(All("AcDbBlockReference").size(), 4u);
}

// Labels of an L-shaped parcel, read back from the saved drawing by ezdxf
// and checked by GDAL: each lies outside the parcel, at the offset distance
// from its vertex (nearer the parcel only at the re-entrant corner).
TEST_F(BoundaryDrawingTest, LabelsLieOutsideAnLShapeByGdal) {
  // This ring runs anticlockwise, the opposite of the square above, so the outward side is tested
  // for both directions. The fourth vertex, 10, 10, is the re-entrant corner.
  const std::vector<double> xy = {0, 0, 40, 0, 40, 10, 10, 10, 10, 30, 0, 30};
  auto parcel = Lw(xy, true);
  WillPick(parcel);
  DrawBoundaryPoints({});
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 6u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // This measures from label to vertex and gives 6 at all corners. The script below measures
    // from label to parcel, which is why only its fourth row differs.
    const host::Point3 p = texts[i]->TextAlignmentPoint();
    EXPECT_NEAR(std::hypot(p.x - xy[2 * i], p.y - xy[2 * i + 1]), 6.0, 1e-9);
  }

  const testsupport::TempDir dir("dravik-labels");
  SaveDxf(dir / "labels.dxf");
  // Starting from a failing value means a script that never ran cannot pass for a success.
  int status = -1;
  const std::string out =
      testsupport::RunOracle(kOracle, {"labels", (dir / "labels.dxf").string(), parcel->Handle()}, &status, true);
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "0001 outside 6.000\n"
            "0002 outside 6.000\n"
            "0003 outside 6.000\n"
            "0004 outside 4.243\n"  // the re-entrant corner: 6 along its diagonal
            "0005 outside 6.000\n"
            "0006 outside 6.000\n");
}

// The approval file goes to the same path as the coordinate list, so these tests also read
// watch.txt.
class ApprovalParcelTest : public ParcelPointsTest {};

// The ring is flagged closed and also repeats its first vertex, yet just three points are written
// after 12 header lines and one parcel row. The triangle's area is 100 * 100 / 2 = 5000 square
// metres, written as 0.5000 hectares. The prefix j comes out in upper case, and the 39 matches the
// leading digits of the east values.
TEST_F(ApprovalParcelTest, ClosedRingWrittenOnceWithTodayAndSetting) {
  ui.settings.Write("ZBXT=", "西安80");
  const testsupport::ReproducibleDate date(1930392000);  // 2031-03-04 12:00 UTC
  WillPick(Lw({39500000, 2500000, 39500100, 2500000, 39500100, 2500100, 39500000, 2500000}, true));
  BoundaryPointSettings s;
  s.prefix = "j";
  OutputApprovalParcel(s);
  const auto lines = *Lines("d:\\watch.txt");
  ASSERT_EQ(lines.size(), 12u + 4u);
  EXPECT_EQ(lines[4], "坐标系=西安80");
  EXPECT_EQ(lines[8], "带号=39");
  EXPECT_EQ(lines[3], "数据产生日期= 2031-03-04");  // the day SOURCE_DATE_EPOCH names
  EXPECT_EQ(lines[12], "3,0.5000,J,地块J,面,F50-??,公路城市道路,,@");
  EXPECT_EQ(lines[15], "J0003,1,2500100.000,39500100.000");
  EXPECT_EQ(Shown(), std::vector<std::string>{"D:\\watch.txt"});
}

// Without SOURCE_DATE_EPOCH the file carries the day it was written, by the
// system's clock (the day read before and after, should midnight pass).
TEST_F(ApprovalParcelTest, WithoutASourceDateTheFileCarriesToday) {
  const auto today = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string("数据产生日期= ") + text;
  };
  // Clears the source date and sets a zone eight hours east of UTC; POSIX zone strings count
  // westward, hence the minus. It has to stand before the first call of today(), so that the test
  // and the command reckon the day in the same zone.
  const testsupport::ReproducibleDate date(std::nullopt, "CST-8");
  const std::string before = today();
  WillPick(Lw({39500000, 2500000, 39500100, 2500000, 39500100, 2500100, 39500000, 2500000}, true));
  OutputApprovalParcel(BoundaryPointSettings{});
  const auto lines = *Lines("d:\\watch.txt");
  ASSERT_GT(lines.size(), 3u);
  EXPECT_TRUE(lines[3] == before || lines[3] == today()) << lines[3];
}

// The comma separates the file's fields and @ ends a parcel row, so a prefix holding either would
// break the format. Refused prefixes, a wrong pick and an Esc all leave the earlier report in
// place, so the file may be opened only after a valid pick.
TEST_F(ApprovalParcelTest, RefusedPrefixAndMissedPickLeaveTheFile) {
  WriteFile("d:\\watch.txt", {"earlier"});
  for (const char* prefix : {"A,B", "A@"}) {
    BoundaryPointSettings s;
    s.prefix = prefix;
    OutputApprovalParcel(s);
  }
  EXPECT_EQ(ui.boxes.shown.size(), 2u);
  WillPick(ms->AddLine({0, 0, 0}, {1, 1, 0}));
  OutputApprovalParcel({});
  WillEsc();
  OutputApprovalParcel({});
  EXPECT_EQ(*Lines("d:\\watch.txt"), std::vector<std::string>{"earlier"});
  EXPECT_TRUE(Shown().empty());
}

TEST_F(ApprovalParcelTest, BlockPickAndListZoom) {
  DefineBlock("JZD");
  auto ref = ms->InsertBlock({5, 5, 0}, "JZD", 1, 1, 1, 0);
  WillPick(ref);
  EXPECT_EQ(PickBlockName(), "JZD");
  WillPick(ms->AddLine({0, 0, 0}, {1, 1, 0}));
  EXPECT_FALSE(PickBlockName());

  // The row holds north then east, so the view centre takes its x from the third field and its y
  // from the second. The side length after them plays no part.
  ZoomToListRow("J0003,530.457,812.679, S:12.35");
  const auto state = session->ActiveState();
  EXPECT_NEAR(state->viewCenter.x, 812.679, 1e-9);
  EXPECT_NEAR(state->viewCenter.y, 530.457, 1e-9);
  EXPECT_NEAR(state->viewHeight, 40, 1e-9);
  ZoomToListRow("");  // no row: nothing happens
  EXPECT_NEAR(state->viewCenter.x, 812.679, 1e-9);
}

}  // namespace
}  // namespace dravik::parcel_data
