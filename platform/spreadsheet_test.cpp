#include <gtest/gtest.h>

#include "platform/scripted.h"
#include "platform/spreadsheet.h"
#include "platform/xlsx_spreadsheet.h"
#include "testsupport/files.h"

namespace dravik::platform {
namespace {

using testsupport::RunProgram;
using testsupport::TempDir;

// openpyxl reads the workbook back: the oracle for what a spreadsheet
// program finds in it.  One line per cell: coordinate, type, value.
std::string ReadBack(const std::filesystem::path& file) {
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
  cells[{3, 6}] = std::string("2530.457");
  ASSERT_TRUE(WriteXlsx(file, cells));
  EXPECT_EQ(ReadBack(file),
            "Sheet1\n"
            "A1 str 镇隆村民小组\n"
            "B1 float 12.3456\n"
            "E3 str 0.00-0.20\n"
            "F3 str 2530.457\n");
}

TEST(WriteXlsx, AFolderThatIsMissingIsReportedAndNothingIsLeft) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteXlsx(dir / "no" / "x.xlsx", {{{1, 1}, 1.0}}, &error));
  EXPECT_FALSE(error.empty());
}

TEST(XlsxSpreadsheet, FinishWritesTheWorkbookAndOpensIt) {
  TempDir dir;
  Transcript transcript;
  PathMap paths(dir.path());
  auto launcher = std::make_shared<ScriptedLauncher>(transcript, paths);
  XlsxSpreadsheet spreadsheet(dir / "D" / "Dravik表格.xlsx", launcher);
  std::filesystem::create_directories(dir / "D");
  auto sheet = spreadsheet.ActiveSheet(false);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->ActiveRow(), 1);
  EXPECT_EQ(sheet->ActiveColumn(), 1);
  sheet->SetCell(2, 1, std::string("甲"));
  sheet->SetCell(2, 1, std::string("乙"));  // overwritten, as a cell is
  ASSERT_TRUE(sheet->Finish());
  EXPECT_EQ(ReadBack(dir / "D" / "Dravik表格.xlsx"), "Sheet1\nA2 str 乙\n");
  EXPECT_EQ(transcript.Lines().back(), "[Document] D:\\Dravik表格.xlsx");
}

}  // namespace
}  // namespace dravik::platform
