/*
 * Checks the owner totals first on plain records and then through the whole command, with a
 * drawing, a queued selection and a real workbook that is read back. The figures of the first two
 * tests match on purpose: the same areas appear once as numbers and once as rectangles, so both
 * must reach 0.4834. The remaining tests cover the ways the command ends without a table and a
 * parcel that refuses its colour.
 */
#include "parcel_geometry/area_per_owner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "parcel_geometry/parcel_commands_testutil.h"
#include "testsupport/files.h"
#include "testsupport/reproducible_date.h"

namespace dravik::parcel_geometry {
namespace {

using cad::Answer;

TEST(AreaTotals, OwnersByTrimmedTextAreasToFourDecimals) {
  const AreaTotals t = TotalAreas({
      {" 甲经济合作社", 1234.4},
      {"甲经济合作社 ", 1000},
      {"甲经济合作社", 0.4},
      {"乙经济合作社/丙经济合作社", 2000},
      {"", 500},
      {std::nullopt, 100},
  });
  ASSERT_EQ(t.owners.size(), 2u);
  // The first text met gives the name, so its leading blank stays although the grouping ignores
  // it.
  EXPECT_EQ(t.owners[0].name, " 甲");
  // 0.1234 + 0.1 + 0: the parcel of 0.4 square metres rounds away to nothing.
  EXPECT_NEAR(t.owners[0].hectares, 0.2234, 1e-12);
  EXPECT_EQ(t.owners[1].name, "乙/丙");
  EXPECT_NEAR(t.owners[1].hectares, 0.2, 1e-12);
  // Adds to the two owners 0.05 for the empty owner text and 0.01 for the missing one.
  EXPECT_NEAR(t.total, 0.4834, 1e-12);
  EXPECT_EQ(TotalText(t.total), "总面积：0.4834公顷。");
  EXPECT_EQ(TotalText(12.5), "总面积：12.5公顷。");
}

class AreaPerOwnerTest : public testing::ParcelDrawingTest {
 protected:
  // Draws a parcel of width w and height h standing on y = 0, so its area is w times h; the owner
  // goes into its record.
  host::EntityPtr Rect(double x, double w, double h, const std::string& layer, const std::string& owner) {
    return Parcel({x, 0, x + w, 0, x + w, h, x, h}, layer, Items(owner));
  }
};

TEST_F(AreaPerOwnerTest, RowsGoToANewSheetAndAreReadBackByOpenpyxl) {
  const testsupport::ReproducibleDate date;  // the sheet is named by the time
  const auto book = ui.Native("d:\\面积.xlsx");
  std::filesystem::create_directories(book.parent_path());
  ui.spreadsheet.workbookFile = book;
  // The read-back below must find an owner's name in A1 and not this value.
  ui.spreadsheet.cells[{1, 1}] = std::string("earlier");
  std::vector<std::string> handles;
  // 61.72 by 20 is 1234.4 square metres, the first figure of the plain test above.
  handles.push_back(Rect(0, 61.72, 20, "独有宗地", " 甲经济合作社")->Handle());
  handles.push_back(Rect(100, 50, 20, "共有宗地", "甲经济合作社 ")->Handle());
  handles.push_back(Rect(200, 40, 50, "争议宗地", "乙经济合作社/丙经济合作社")->Handle());
  handles.push_back(Rect(300, 25, 20, "林权宗地", "")->Handle());
  handles.push_back(Rect(400, 10, 10, "国有宗地", "丁")->Handle());
  // Selected with the others but on layer "0", which the parcel filter does not let through: its
  // 100 square metres are missing from the total and its colour stays as it was.
  auto other = Rect(500, 10, 10, "0", "戊");
  handles.push_back(other->Handle());
  user.Queue(Answer::HandleSel(handles));
  AreaPerOwner();

  EXPECT_EQ(commandLine->Sent().front(), "JJJD\r2\r0.01\r");
  EXPECT_EQ(ui.spreadsheet.sheetsAdded, 1);
  // The parcel with an empty owner has no row, though its 0.05 hectares are in the total shown by
  // the box.
  EXPECT_EQ(testsupport::ReadWorkbook(book),
            "[面积统计 12-12 15.53.20]\n"
            "A1 str  甲\n"
            "B1 float 0.2234\n"
            "A2 str 乙/丙\n"
            "B2 float 0.2\n"
            "A3 str 丁\n"
            "B3 float 0.01\n");
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "总面积：0.4834公顷。");
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
  EXPECT_EQ(doc->HandleToObject(handles[0])->Color(), 1);
  EXPECT_EQ(other->Color(), host::kColorByLayer);
}

TEST_F(AreaPerOwnerTest, SaysSoWhenNothingIsWritten) {
  auto a = Rect(0, 100, 100, "独有宗地", "甲");
  ui.spreadsheet.hasWorkbook = false;
  user.Queue(Answer::HandleSel({a->Handle()}));
  AreaPerOwner();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "总面积：1公顷。\r\n没有打开的Excel工作簿，各权利人面积未写入表格。");
  EXPECT_EQ(ui.spreadsheet.finished, 0);

  // A workbook is open this time, so the missing owner alone is what stops the table.
  ui.spreadsheet.hasWorkbook = true;
  auto none = Rect(200, 10, 10, "独有宗地", "");
  user.Queue(Answer::HandleSel({none->Handle()}));
  AreaPerOwner();
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_EQ(ui.boxes.shown[1].text, "总面积：0.01公顷。\r\n没有可写入表格的权利人面积，表格未写入。");
  EXPECT_EQ(ui.spreadsheet.finished, 0);
}

// A parcel on a locked layer cannot be coloured; it is still counted, its
// owner read and its area measured.
TEST_F(AreaPerOwnerTest, AParcelOnALockedLayerIsCountedThoughItCannotBeColoured) {
  auto free = Rect(0, 100, 100, "独有宗地", "甲");
  auto locked = Rect(200, 100, 100, "共有宗地", "甲");
  doc->Layers().Item("共有宗地")->SetLock(true);
  ui.spreadsheet.hasWorkbook = false;
  user.Queue(Answer::HandleSel({free->Handle(), locked->Handle()}));
  AreaPerOwner();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  // Both parcels measure 1 hectare; a total of 2 shows that the locked one was not dropped.
  EXPECT_EQ(ui.boxes.shown[0].text, "总面积：2公顷。\r\n没有打开的Excel工作簿，各权利人面积未写入表格。");
  EXPECT_EQ(free->Color(), 1);
  EXPECT_EQ(locked->Color(), host::kColorByLayer);
}

}  // namespace
}  // namespace dravik::parcel_geometry
