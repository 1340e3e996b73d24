/*
 * Checks the workbooks the program writes by reading them back with openpyxl or the test support's
 * reader, not with the code under test. The cases go from a workbook of one sheet, through sheet
 * names and sheets added to existing files, to the refusals, where the message is checked as well
 * as that nothing was changed or left behind. The last test runs the whole path: a sheet takes
 * cells, Finish writes the workbook, and a scripted launcher records that it was opened.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/scripted.h"
#include "platform/spreadsheet.h"
#include "platform/xlsx_spreadsheet.h"
#include "testsupport/files.h"
#include "testsupport/reproducible_date.h"

namespace dravik::platform {
namespace {

using testsupport::RunProgram;
using testsupport::TempDir;

// openpyxl reads the workbook back: the oracle for what a spreadsheet
// program finds in it.  One line per cell: coordinate, type, value.
std::string ReadBack(const std::filesystem::path& file) {
  // The script gets the file as its first argument and prints the active sheet's title, then its
  // filled cells row by row. Output is collected in out, which also serves as the failure message
  // when Python ends with an error.
  std::string out;
  const int rc = RunProgram({DRAVIK_ORACLE_PYTHON, "-c",
                             "import sys, openpyxl\n"
                             "wb = openpyxl.load_workbook(sys.argv[1])\n"
                             "ws = wb.active\n"
                             "print(ws.title)\n"
                             "for row in ws.iter_rows():\n"
                             "    for c in row:\n"
                             "        if c.value is not None:\n"
                             "            print(c.coordinate, type(c.value).__name__, c.value)\n",
                             file.string()},
                            &out);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

TEST(WriteXlsx, TextAndNumbersWhereTheCommandPutThem) {
  TempDir dir;
  const auto file = dir / "表格.xlsx";
  Cells cells;
  cells[{1, 1}] = std::string("镇隆村民小组");
  cells[{1, 2}] = 12.3456;
  cells[{3, 5}] = std::string("0.00-0.20");
  // Text that looks like a number must stay text: it reads back as "F3 str", while the double
  // above is a float.
  cells[{3, 6}] = std::string("2530.457");
  ASSERT_TRUE(WriteXlsx(file, cells));
  EXPECT_EQ(ReadBack(file),
            "Sheet1\n"
            "A1 str 镇隆村民小组\n"
            "B1 float 12.3456\n"
            "E3 str 0.00-0.20\n"
            "F3 str 2530.457\n");
}

TEST(SheetTitle, CommandAndTimeInWhatASheetNameMayHold) {
  // The fields run from seconds upwards: 20 s, 53 min, 15 h, day 12, month 11 counted from 0
  // (December), and 126 years after 1900.
  const std::tm when{20, 53, 15, 12, 11, 126};
  struct Case {
    const char *command, *title;
  } cases[] = {
      {"平面统计", "平面统计 12-12 15.53.20"},
      {"a:b/c\\d?e*f[g]h", "a_b_c_d_e_f_g_h 12-12 15.53.20"},
      {"'引号", "引号 12-12 15.53.20"},
      {"", "Dravik 12-12 15.53.20"},
      // 31 characters at most: the command's part gives way.
      {"一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四五六 12-12 15.53.20"},
  };
  // The time with its leading blank takes 15 characters, which leaves 16 of the 31 for the
  // command; the name of twenty characters is cut after its sixteenth. Forbidden characters turn
  // into "_", a leading apostrophe is dropped, and an empty command is replaced by "Dravik".
  for (const Case& c : cases) EXPECT_EQ(SheetTitle(c.command, when), c.title) << c.command;
}

TEST(AddXlsxSheet, EachRunAddsASheetAndKeepsTheEarlierOnes) {
  TempDir dir;
  const auto file = dir / "表格.xlsx";
  ASSERT_TRUE(
      AddXlsxSheet(file, "平面统计 12-12 15.53.20", {{{1, 1}, std::string("2500.20-500.25")}, {{1, 2}, 2500210.08}}));
  // Column 28 is AB (26 + 2), which checks column names past Z. The text holds characters that
  // have a meaning in XML and must come back unchanged.
  ASSERT_TRUE(AddXlsxSheet(file, "高程统计 12-12 15.53.21",
                           {{{1, 1}, 12.35}, {{1, 2}, std::string("a<&>\"b")}, {{3, 28}, -0.5}}));
  // The same title as the sheet before, as two runs within one second would give; the new sheet
  // takes " (2)" and the earlier one keeps its cells.
  ASSERT_TRUE(AddXlsxSheet(file, "高程统计 12-12 15.53.21", {{{2, 2}, 7.0}}));
  EXPECT_EQ(testsupport::ReadWorkbook(file),
            "[平面统计 12-12 15.53.20]\nA1 str 2500.20-500.25\nB1 float 2500210.08\n"
            "[高程统计 12-12 15.53.21]\nA1 float 12.35\nB1 str a<&>\"b\nAB3 float -0.5\n"
            "[高程统计 12-12 15.53.21 (2)]\nB2 float 7.0\n");
}

TEST(AddXlsxSheet, AWorkbookOfAnotherProgramKeepsWhatItHolds) {
  // openpyxl writes the workbook (compressed parts, its own layout), with a
  // style and a formula that must survive.
  TempDir dir;
  const auto file = dir / "用户.xlsx";
  std::string out;
  ASSERT_EQ(RunProgram({DRAVIK_ORACLE_PYTHON, "-c",
                        "import sys, openpyxl\n"
                        "from openpyxl.styles import Font\n"
                        "wb = openpyxl.Workbook()\n"
                        "ws = wb.active\n"
                        "ws.title = 'Sheet'\n"
                        "ws['A1'] = 3.5\n"
                        "ws['A1'].font = Font(bold=True)\n"
                        "ws['A2'] = '=A1*2'\n"
                        "wb.create_sheet('平面统计 12-12 15.53.20')\n"
                        "wb.save(sys.argv[1])\n",
                        file.string()},
                       &out),
            0)
      << out;
  // The title is already taken by the empty sheet openpyxl made, so the number goes to a second
  // sheet with " (2)" and the empty one stays empty.
  ASSERT_TRUE(AddXlsxSheet(file, "平面统计 12-12 15.53.20", {{{1, 1}, 1.25}}));
  EXPECT_EQ(
      testsupport::ReadWorkbook(file),
      "[Sheet]\nA1 float 3.5\nA2 str =A1*2\n[平面统计 12-12 15.53.20]\n[平面统计 12-12 15.53.20 (2)]\nA1 float 1.25\n");
  // The listing above shows only values, so the bold font is asked for separately.
  ASSERT_EQ(RunProgram({DRAVIK_ORACLE_PYTHON, "-c",
                        "import sys, openpyxl\n"
                        "print(openpyxl.load_workbook(sys.argv[1])['Sheet']['A1'].font.b)\n",
                        file.string()},
                       &out),
            0);
  EXPECT_EQ(out, "True\n");
}

TEST(AddXlsxSheet, AFileThatIsNoWorkbookIsLeftAsItWas) {
  TempDir dir;
  const auto file = dir / "记录.xlsx";
  testsupport::WriteBytes(file, "这不是工作簿\r\n");
  // Taken before the call, so that the comparison at the end covers every byte of the file.
  const std::string before = testsupport::ReadBytes(file);
  std::string error;
  EXPECT_FALSE(AddXlsxSheet(file, "平面统计", {{{1, 1}, 1.0}}, &error));
  EXPECT_NE(error.find("文件未改动"), std::string::npos) << error;
  EXPECT_EQ(testsupport::ReadBytes(file), before);
}

// A folder where the workbook should be is refused as such: not read as an
// empty file, nor a failure of the library reading it.
TEST(AddXlsxSheet, AFolderInTheWorkbooksPlaceIsRefusedAndLeftAlone) {
  TempDir dir;
  const auto folder = dir / "Dravik表格.xlsx";
  // The folder is not empty, so the last check also shows that its contents were left in place.
  std::filesystem::create_directories(folder / "inside");
  std::string added, written;
  EXPECT_FALSE(AddXlsxSheet(folder, "平面统计", {{{1, 1}, 1.0}}, &added));
  EXPECT_FALSE(WriteXlsx(folder, {{{1, 1}, 1.0}}, &written));
  EXPECT_EQ(added, "无法在表格文件 " + folder.string() + " 中添加工作表：这是一个文件夹，不是文件");
  EXPECT_EQ(written, "无法写入表格文件 " + folder.string() + "：这是一个文件夹，不是文件");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
}

// A workbook in a folder that is missing is refused with the reason, and
// neither the folder nor a file of the writing (the workbook, its lock, a
// half-written copy) is left behind.
TEST(WriteXlsx, AFolderThatIsMissingIsReportedAndNothingIsLeft) {
  TempDir dir;
  const auto file = dir / "no" / "x.xlsx";
  std::string written, added;
  // Both functions are tried on the same path before the folder is listed, so the listing covers
  // what either might leave.
  EXPECT_FALSE(WriteXlsx(file, {{{1, 1}, 1.0}}, &written));
  EXPECT_FALSE(AddXlsxSheet(file, "平面统计", {{{1, 1}, 1.0}}, &added));
  EXPECT_EQ(written, "无法写入表格文件 " + file.string() + "：文件夹或文件不存在");
  EXPECT_EQ(added, "无法在表格文件 " + file.string() + " 中添加工作表：文件夹或文件不存在");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    left.push_back(e.path().lexically_relative(dir.path()).string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST(XlsxSpreadsheet, FinishWritesTheWorkbookAndOpensIt) {
  TempDir dir;
  Transcript transcript;
  // The temporary folder stands for the root of the drives, so a file under its "D" folder appears
  // in the transcript as "D:\...".
  PathMap paths(dir.path());
  auto launcher = std::make_shared<ScriptedLauncher>(transcript, paths);
  // Must outlive the AddSheet call below, whose sheet name comes from the clock.
  const testsupport::ReproducibleDate date(1772639600);  // 2026-03-04 15:53:20
  XlsxSpreadsheet spreadsheet(dir / "D" / "Dravik表格.xlsx", launcher, std::make_shared<SystemClock>());
  // Finish needs this folder: a workbook in a missing folder is refused, not given one.
  std::filesystem::create_directories(dir / "D");
  auto sheet = spreadsheet.ActiveSheet(false);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->ActiveRow(), 1);
  EXPECT_EQ(sheet->ActiveColumn(), 1);
  // Nothing is written to row 1, so the workbook read back must start at A2, with no cell made up
  // for the active one.
  sheet->SetCell(2, 1, std::string("甲"));
  sheet->SetCell(2, 1, std::string("乙"));  // overwritten, as a cell is
  ASSERT_TRUE(sheet->Finish());
  EXPECT_EQ(ReadBack(dir / "D" / "Dravik表格.xlsx"), "Sheet1\nA2 str 乙\n");
  // The launcher only records the request, so the last line of the transcript shows that Finish
  // asked for the workbook to be opened, under its drive path.
  EXPECT_EQ(transcript.Lines().back(), "[Document] D:\\Dravik表格.xlsx");

  // An added sheet goes beside the one there, named after the command and
  // the time by the clock it was given, standing where SOURCE_DATE_EPOCH says.
  auto added = spreadsheet.AddSheet(false, "高程统计");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->ActiveRow(), 1);
  added->SetCell(1, 1, 7.5);
  ASSERT_TRUE(added->Finish());
  const std::string sheets = testsupport::ReadWorkbook(dir / "D" / "Dravik表格.xlsx");
  // The first sheet is still there after the second Finish, so adding a sheet extends the file
  // rather than replacing it.
  EXPECT_EQ(sheets, "[Sheet1]\nA2 str 乙\n[高程统计 03-04 15.53.20]\nA1 float 7.5\n");
}

}  // namespace
}  // namespace dravik::platform
