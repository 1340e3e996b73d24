/*
 * Runs both list commands against a test drawing with queued answers, files and boxes. Each test
 * queues its picks, typed answers and file choice in the order the command asks for them, runs the
 * command, then looks at the entities drawn, the boxes shown or the report written to
 * d:\watch.txt. The refusal tests also check that no polyline was drawn, since a list must be
 * refused whole.
 */
#include "parcel_data/coordinate_list_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cad/db/drawing.h"
#include "cad/dxf/dxf_io.h"
#include "parcel_data/boundary_point_commands.h"
#include "parcel_data/parcel_points_testutil.h"
#include "testsupport/files.h"

namespace dravik::parcel_data {
namespace {

class JoinListTest : public testing::ParcelPointsTest {
 protected:
  // Queues the path the command's file dialog will return; it must be called before
  // JoinCoordinateList.
  void Choose(const std::string& file) { ui.files.QueueSave(file); }
};

// The list written by the coordinate output is drawn on the very vertices
// it was written from, names and symbols placed.
TEST_F(JoinListTest, CoordinateOutputRoundTrip) {
  // No coordinate has more than three decimals, so the ".000" list text loses nothing and the
  // vertices can be compared exactly below.
  WillSelect({Lw({500000.125, 2500000.5, 500030, 2500010, 500030, 2500040.25})});
  BoundaryPointSettings s;
  // Side lengths add a fourth field to each line, which the list parser must leave unread.
  s.sideLengths = true;
  SideLists lists;
  OutputCoordinates(s, lists);
  // The texts go before the join, so that the three counted below are the ones it placed.
  for (auto& t : All("AcDbText")) t->Delete();

  DefineBlock(kPointSymbolBlock);
  Choose("d:\\watch.txt");
  WillEnter();      // names: yes
  WillType("2.5");  // height
  WillEnter();      // symbols: yes
  JoinCoordinateList();
  const auto lines = All("AcDb2dPolyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Coordinates(),
            (std::vector<double>{500000.125, 2500000.5, 0, 500030, 2500010, 0, 500030, 2500040.25, 0}));
  EXPECT_FALSE(lines[0]->Closed());
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1]->TextString(), "0002");
  EXPECT_DOUBLE_EQ(texts[1]->Height(), 2.5);
  EXPECT_EQ(texts[1]->InsertionPoint(), (host::Point3{500030, 2500010, 0}));
  EXPECT_EQ(All("AcDbBlockReference").size(), 3u);
  EXPECT_EQ(Printed().back(), "<线未闭合>已完成绘图！");

  // What the saved drawing holds, as ezdxf reads it.
  const testsupport::TempDir dir("dravik-join");
  SaveDxf(dir / "joined.dxf");
  int status = -1;
  const std::string dump = testsupport::RunOracle(DRAVIK_TEST_DATA_DIR "/parcel_oracle.py",
                                                  {"dump", (dir / "joined.dxf").string()}, &status, true);
  ASSERT_EQ(status, 0) << dump;
  // The order matters too: the polyline first, then each point's name followed by its symbol.
  EXPECT_EQ(dump,
            "POLYLINE 500000.125 2500000.500 500030.000 2500010.000 500030.000 2500040.250\n"
            "TEXT 0001 500000.125 2500000.500 2.500\n"
            "INSERT 点位符号 500000.125 2500000.500\n"
            "TEXT 0002 500030.000 2500010.000 2.500\n"
            "INSERT 点位符号 500030.000 2500010.000\n"
            "TEXT 0003 500030.000 2500040.250 2.500\n"
            "INSERT 点位符号 500030.000 2500040.250\n");
}

// The symbol block the drawing lacks comes from its drawing file in the
// CAD's search folders.
TEST_F(JoinListTest, SymbolFromItsDrawingFile) {
  const auto folder = ui.Native("d:\\符号");
  std::filesystem::create_directories(folder);
  // An empty drawing is enough, since only the block's name and place are checked.
  cad::writeDxfFile(cad::Drawing(), (folder / "点位符号.dwg").string());
  session->searchFolders = {"d:\\符号"};
  WriteFile("d:\\list.txt", {"A,10,20", "B,30,40"});
  Choose("d:\\list.txt");
  // Three empty answers: names yes, default height, symbols yes.
  WillEnter();
  WillEnter();
  WillEnter();
  JoinCoordinateList();
  const auto symbols = All("AcDbBlockReference");
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[1]->Name(), kPointSymbolBlock);
  EXPECT_EQ(symbols[1]->InsertionPoint(), (host::Point3{40, 30, 0}));
}

TEST_F(JoinListTest, BadLinesRefusedInOneBoxNothingDrawn) {
  // The empty second line is skipped but still counted, so the bad lines are 3 (north is no
  // number) and 4 (only two fields).
  WriteFile("d:\\list.txt", {"A,10,20", "", "B,x,30", "C,40", "D,50,60"});
  Choose("d:\\list.txt");
  JoinCoordinateList();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "第3、4行不是“点名,北坐标,东坐标”格式，未绘图。");
  EXPECT_TRUE(All("AcDb2dPolyline").empty());
}

// A list of 200,000 bad lines: one short box naming the first ten and the
// count, nothing drawn.
TEST_F(JoinListTest, ManyBadLinesGiveAShortBox) {
  std::vector<std::string> lines = {"A,10,20"};
  // The bad lines run from 2 to 200001; the box names 2 to 11 and gives the total for the rest.
  lines.insert(lines.end(), 200000, "B,x,30");
  WriteFile("d:\\list.txt", lines);
  Choose("d:\\list.txt");
  JoinCoordinateList();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text,
            "第2、3、4、5、6、7、8、9、10、11行等共200000行不是“点名,北坐标,东坐标”格式，未绘图。");
  EXPECT_TRUE(All("AcDb2dPolyline").empty());
}

// A file far beyond any list is refused, saying why, before it is read
// (a sparse file: its bytes, all zero, would be no list at all).
TEST_F(JoinListTest, AFileOverOneHundredMegabytesIsRefusedUnread) {
  WriteFile("d:\\huge.txt", {"A,10,20"});
  // One byte over the limit, as a file of exactly 100 MB still passes the size check. Rounded to
  // one decimal, the size in the box reads 100.0MB.
  std::filesystem::resize_file(ui.Native("d:\\huge.txt"), (std::uintmax_t{100} << 20) + 1);
  Choose("d:\\huge.txt");
  JoinCoordinateList();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "文件 d:\\huge.txt 有 100.0MB，坐标文件不应超过 100MB，未读取。");
  EXPECT_EQ(ui.boxes.shown[0].title, "错误");
  EXPECT_TRUE(All("AcDb2dPolyline").empty());
}

// A Tab list with a short line gives one box naming it, not one box per
// missing field.
TEST_F(JoinListTest, TabListShortLineOneBox) {
  // The first line makes Tab the separator, and the second then has two fields instead of three.
  WriteFile("d:\\list.txt", {"A\t10\t20", "B\t30"});
  Choose("d:\\list.txt");
  JoinCoordinateList();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "第2行不是“点名,北坐标,东坐标”格式，未绘图。");
}

TEST_F(JoinListTest, BlankListAnswerNoAndCancel) {
  // A run of blanks separates like a single one, and the last line, blanks only, is skipped rather
  // than refused.
  WriteFile("d:\\list.txt", {"A  10   20", "B 30 40", "   "});
  Choose("d:\\list.txt");
  // No to the names ends the questions, so no height or symbol answer is queued.
  WillType("n");
  JoinCoordinateList();
  const auto lines = All("AcDb2dPolyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Coordinates(), (std::vector<double>{20, 10, 0, 40, 30, 0}));
  EXPECT_TRUE(All("AcDbText").empty());

  ui.files.QueueSaveCancel();
  JoinCoordinateList();
  EXPECT_EQ(ui.boxes.shown.back().text, "任务取消！");

  // A semicolon is not among the separators, so the first line already rules the file out.
  WriteFile("d:\\bad.txt", {"A;1;2"});
  Choose("d:\\bad.txt");
  JoinCoordinateList();
  EXPECT_EQ(ui.boxes.shown.back().text, "数据格式不正确！");
  // The one polyline is from the first run; neither the cancelled nor the refused run added
  // another.
  EXPECT_EQ(All("AcDb2dPolyline").size(), 1u);
}

class AnnotationListTest : public testing::ParcelPointsTest {};

TEST_F(AnnotationListTest, NamesFromTheOneTextNearEachVertex) {
  // The ring is closed without a repeated vertex, so the report has four lines, not five.
  auto boundary = Lw({500.5, 20.25, 600, 20, 600, 120, 500, 120}, true);
  auto j12 = Text("J12", 501, 21);
  auto j13 = Text("J13", 599, 19);
  Text("X", 601.5, 121);  // two texts at the third vertex
  Text("Y", 599, 119);
  WillPick(boundary, {550, 20, 0});
  WillEnter();  // search size 2
  AnnotationToCoordinates();
  // The third vertex has two texts in reach and the fourth none; both come out as 无法确认.
  EXPECT_EQ(*Lines("d:\\watch.txt"),
            (std::vector<std::string>{"J12,500.500,20.250", "J13,600.000,20.000", "无法确认,600.000,120.000",
                                      "无法确认,500.000,120.000"}));
  EXPECT_EQ(j12->Color(), 4);
  EXPECT_EQ(j13->Color(), 4);
  const auto squares = All("AcDb2dPolyline");
  ASSERT_EQ(squares.size(), 2u);
  // The square about (600, 120) reaches 2 each way and repeats its first corner, which closes the
  // outline.
  EXPECT_EQ(squares[0]->Coordinates(),
            (std::vector<double>{598, 118, 0, 602, 118, 0, 602, 122, 0, 598, 122, 0, 598, 118, 0}));
  EXPECT_EQ(ui.boxes.shown[0].text, "AutoCAD图面中只显示界址线及点号，其余的图层关闭。");
}

TEST_F(AnnotationListTest, SearchSizeTypedAndMissedPick) {
  auto boundary = Lw({0, 0, 100, 0, 100, 100}, false);
  // At 4 from the vertex on each axis, the text lies beyond the default reach of 2 but within the
  // 5 typed below.
  Text("P1", 4, 4);
  WillPick(boundary, {50, 0, 0});
  WillType("5");
  AnnotationToCoordinates();
  EXPECT_EQ((*Lines("d:\\watch.txt"))[0], "P1,0.000,0.000");

  WriteFile("d:\\watch.txt", {"kept"});
  // With no boundary picked the command returns before it writes a report, so the earlier file
  // must survive.
  WillEsc();
  AnnotationToCoordinates();
  EXPECT_EQ(*Lines("d:\\watch.txt"), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace dravik::parcel_data
