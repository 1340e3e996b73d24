// The feature catalogue, its table file and the search of the dialog CASSDM.
#include "cass_aids/feature_codes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "cass_aids/cass_aids_testutil.h"
#include "cass_aids/feature_search_commands.h"
#include "platform/text_file.h"

namespace dravik::cass_aids {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Table() { return {FeatureRows().begin(), FeatureRows().end()}; }

TEST(FeatureRows, ShapeOfTheCatalogue) {
  const auto rows = Table();
  ASSERT_EQ(rows.size(), 1120u);
  std::map<std::string, int> suffixes;
  int features = 0;
  const std::regex row(R"(([^, ]+),(\d{6})(-[1-4])?)");
  for (const auto& r : rows) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r, m, row)) << r;
    if (m[3].matched)
      ++suffixes[m[3]];
    else
      ++features;
  }
  EXPECT_EQ(features, 810);
  EXPECT_EQ(suffixes, (std::map<std::string, int>{{"-1", 212}, {"-2", 73}, {"-3", 23}, {"-4", 2}}));
}

TEST(FeatureRows, GroupsStartWhereTheCatalogueSaysInTableOrder) {
  const auto rows = Table();
  const std::map<int, std::string> starts = {
      {0, "三角点,131100"},          {32, "天文点高程注记,134100-1"},
      {33, "单位名称标记点,140000"}, {125, "钻孔,151100"},
      {322, "道路中心线,160000"},    {514, "地面上的输电线骨架线,171101"},
      {601, "常年河水涯线,181101"},  {731, "国界,191101"},
      {749, "等高线首曲线,201101"},  {834, "稻田边界,211100"},
      {989, "内图廓,121110"},        {1017, "宗地,300000"},
      {1040, "上水井盖,340101"},     {1119, "单元网格,340000"},
  };
  for (const auto& [index, value] : starts) EXPECT_EQ(rows[index], value) << index;
}

// ---- search --------------------------------------------------------------------------

TEST(SearchFeatureRows, AllListsEveryRowInTableOrder) {
  for (const char* text : {"all", "All", " ALL "}) {
    const auto found = SearchFeatureRows(text, Table());
    ASSERT_TRUE(found) << text;
    EXPECT_EQ(*found, Table()) << text;
  }
}

TEST(SearchFeatureRows, EmptyTextLeavesTheList) {
  EXPECT_EQ(SearchFeatureRows("", Table()), std::nullopt);
  EXPECT_EQ(SearchFeatureRows("   ", Table()), std::nullopt);
}

TEST(SearchFeatureRows, ByNameOrInitialsFeaturesOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> rows;
  };
  const std::vector<std::string> triangulation = {"三角点,131100", "土堆上的三角点,131200", "小三角点,131300",
                                                  "土堆上的小三角点,131400"};
  const Case cases[] = {
      {"sjd", triangulation},
      {"三角点", triangulation},
      {"SJD", triangulation},
      {"131100", {}},  // codes are not searched
      {"2000", {"1:2000传送带骨架线,152340", "1:2000里程碑,165611"}},
      {"gps", {"GPS控制点,133000"}},
      {"GPS", {"GPS控制点,133000"}},
      {"smffsc", {"水磨房.水车,153300"}},  // the dot repeats the letter before it
  };
  for (const Case& c : cases) EXPECT_EQ(SearchFeatureRows(c.text, Table()), c.rows) << c.text;
}

TEST(SearchFeatureRows, ARowStandsOnceForEachPositionThatMatches) {
  const auto found = SearchFeatureRows("d", Table());
  ASSERT_TRUE(found);
  // 土堆上的三角点: initials T D S D S J D hold D three times, the name none.
  const auto at = std::find(found->begin(), found->end(), "土堆上的三角点,131200");
  ASSERT_NE(at, found->end());
  ASSERT_GE(found->end() - at, 4);
  EXPECT_EQ(at[1], *at);
  EXPECT_EQ(at[2], *at);
  EXPECT_NE(at[3], *at);
  EXPECT_EQ(std::count(found->begin(), found->end(), "土堆上的三角点,131200"), 3);
  // A position where the name and the initials both match counts once.
  EXPECT_THAT(*SearchFeatureRows("G", {"GPS控制点,133000"}), ElementsAre("GPS控制点,133000"));
}

TEST(SearchFeatureRows, LinesWithoutACodeAreNeverFound) {
  const std::vector<std::string> rows = {"三角点", "三角点,", "三角点,131100"};
  EXPECT_THAT(*SearchFeatureRows("sjd", rows), ElementsAre("三角点,131100"));
  EXPECT_EQ(*SearchFeatureRows("all", rows), rows);
}

TEST(RowCodeAndDdCommand, CodeIsOneAnswer) {
  EXPECT_EQ(RowCode("三角点,131100"), "131100");
  EXPECT_EQ(RowCode(" 三角点 , 131100-1 "), "131100-1");
  EXPECT_EQ(RowCode("三角点"), "");
  EXPECT_EQ(DdCommand("131100"), "dd 131100\r");
  EXPECT_EQ(DdCommand(""), "dd \r");
  EXPECT_EQ(DdCommand("131 100"), std::nullopt);
  EXPECT_EQ(DdCommand("(command \"erase\")"), std::nullopt);
  EXPECT_EQ(DdCommand("131100\rerase"), std::nullopt);
}

// ---- the table file and the draw-by-code command --------------------------------------

class TableFileTest : public CassAidsTest {};

TEST_F(TableFileTest, LoadWritesTheCatalogueAsGbkLines) {
  WriteTableAtLoad();
  EXPECT_EQ(Bytes(kFeatureTableFile), GbkLines(Table()));
}

TEST_F(TableFileTest, SearchesReadTheFileAsItStandsNow) {
  WriteTableAtLoad();
  auto rows = Table();
  rows[0] = "三角测量标志,131100";
  ASSERT_TRUE(platform::WriteTextLines(ui.Native(kFeatureTableFile), rows));
  EXPECT_THAT(*SearchTableFile("sjc"), ElementsAre("三角测量标志,131100"));
  // The next load writes the built-in catalogue again.
  WriteTableAtLoad();
  EXPECT_THAT(*SearchTableFile("sjc"), IsEmpty());
  EXPECT_EQ(SearchTableFile(" "), std::nullopt);
}

TEST_F(TableFileTest, WithoutTheFileTheBuiltInCatalogueAnswers) {
  std::filesystem::remove(ui.Native(kFeatureTableFile));
  EXPECT_EQ(SearchTableFile("GPS"), (std::vector<std::string>{"GPS控制点,133000"}));
}

TEST_F(TableFileTest, DoubleClickSendsTheCodeToDd) {
  user.Queue(cad::Answer::AtPoint(testsupport::At(0, 0)));  // the add-on's dd asks where
  DrawByCode("三角点,131100");
  EXPECT_THAT(Sent(), ElementsAre("dd 131100\r"));
  EXPECT_EQ(session->WindowState(), 3);
  DrawByCode("三角点");  // no code: the command with an empty code
  EXPECT_THAT(Sent(), ElementsAre("dd 131100\r", "dd \r"));
}

TEST_F(TableFileTest, DoubleClickWithoutCadShowsTheConnectBoxAndSendsNothing) {
  StopCad();
  DrawByCode("三角点,131100");
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Critical);
  EXPECT_THAT(Sent(), IsEmpty());
}

}  // namespace
}  // namespace dravik::cass_aids
