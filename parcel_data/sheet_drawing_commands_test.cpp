/*
 * Runs the two sheet commands against a scripted session: each test queues points or picks, calls
 * the command, then judges it by the strings sent, the lines printed or the documents open. SetUp
 * writes the configuration and one drawing per folder, so that any other sheet is missing.
 * InsertPlanningSheets keeps asking until a point fails, so its queues end with WillEsc.
 */
#include "parcel_data/sheet_drawing_commands.h"

#include <gtest/gtest.h>

#include "parcel_data/parcel_points_testutil.h"
#include "platform/basic_text.h"

namespace dravik::parcel_data {
namespace {

class SheetTest : public testing::ParcelPointsTest {
 protected:
  void SetUp() override {
    ParcelPointsTest::SetUp();
    WriteFile("d:\\vu数据整理配置文件.ini", {"[规划地形图目录]", "E:\\规划 图\\", "[国土地形图目录]", "F:\\国土\\"});
    WriteFile("E:\\规划 图\\265-435.dwg", {"0", "EOF"});
    WriteFile("F:\\国土\\G49.dwg", {"0", "EOF"});
    // A value other than 0, so that a command leaving its own 0 behind is noticed through
    // Osmode().
    doc->SetVariable("OSMODE", std::int32_t{37});
  }
  int Osmode() const { return static_cast<int>(host::VarToDouble(doc->GetVariable("OSMODE"))); }
  int Missing() const {
    int n = 0;
    for (const auto& p : Printed()) n += p.find("无此图幅,或检查地形图目录是否正确") != std::string::npos;
    return n;
  }
};

TEST_F(SheetTest, PlanningSheetsByPointQuotedAndSnapsRestored) {
  // x 43567.8 gives 435 and y 26987.3 gives 265; the northing comes first in the file name, hence
  // 265-435.dwg.
  WillPoint(43567.8, 26987.3);
  WillPoint(43412, 26012);     // 260-430.dwg is not there
  WillPoint(143567, 26987.3);  // no three-digit key: no sheet
  WillEsc();
  InsertPlanningSheets();
  std::vector<std::string> inserts;
  for (const auto& s : Sent())
    if (s.rfind("-insert", 0) == 0) inserts.push_back(s);
  EXPECT_EQ(inserts, std::vector<std::string>{"-insert\r\"E:\\规划 图\\265-435.dwg\"\r0,0\r1\r1\r0\r"});
  EXPECT_EQ(Missing(), 2);
  EXPECT_EQ(Osmode(), 37);
}

TEST_F(SheetTest, APlanningFolderWithADoubleQuoteIsRefusedAndTheNextPointStillWorks) {
  // The folder and its sheet exist, but no command string can name them.
  WriteFile("d:\\vu数据整理配置文件.ini", {"[规划地形图目录]", "E:\\规\"划\\", "[国土地形图目录]", "F:\\国土\\"});
  // The sheet has to exist: the file check comes before the quoting check, and would print the
  // missing-sheet line instead.
  WriteFile("E:\\规\"划\\265-435.dwg", {"0", "EOF"});
  WillPoint(43567.8, 26987.3);
  WillPoint(43567.8, 26987.3);
  WillEsc();
  InsertPlanningSheets();
  for (const auto& s : Sent()) EXPECT_NE(s.rfind("-insert", 0), 0u) << s;
  int refused = 0;
  for (const auto& p : Printed())
    refused += p.find("图幅文件“E:\\规\"划\\265-435.dwg”的路径含有双引号或换行，不能插入！") != std::string::npos;
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(Missing(), 0);
  EXPECT_EQ(Osmode(), 37);
}

TEST_F(SheetTest, LandSurveySheetByNameAndRefusedNames) {
  WillPick(Text(" G49 ", 0, 0));
  OpenLandSurveySheet();
  EXPECT_EQ(session->Documents().Count(), 2);
  EXPECT_EQ(session->ActiveDocument()->Name(), "G49.dwg");
  // The opened sheet has become the active document, so the first drawing is made active again for
  // the next picks.
  doc->Activate();

  WillPick(Text("..\\国土\\G49", 0, 0));
  OpenLandSurveySheet();
  WillPick(Text("C:G49", 0, 0));
  OpenLandSurveySheet();
  WillEsc();
  OpenLandSurveySheet();
  EXPECT_EQ(session->Documents().Count(), 2);
  // Only the Esc counts here: the two refused names get a message of their own and return before
  // the folder is looked up.
  EXPECT_EQ(Missing(), 1);
}

}  // namespace
}  // namespace dravik::parcel_data
