/*
 * Checks the owner-to-code lookup at two levels: CodesFor against a table built in memory, and
 * both commands run on parcels in a test drawing. The fixture writes the table to where the
 * commands look for it and gives its parcels old codes, so that a rewritten item can be told from
 * one left alone. The command tests draw their parcels, run a command, then compare records,
 * colours and the report.
 */
#include "parcel_geometry/owner_codes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "parcel_geometry/parcel_commands_testutil.h"
#include "platform/text_file.h"

namespace dravik::parcel_geometry {
namespace {

using cad::Answer;

TEST(CodeTableLookup, BothVersionsFindTheirCodes) {
  // Blanks around a code, an empty line, a third field, a repeated name, a name containing the
  // separator and a line without a code each exercise one rule in the cases below.
  const CodeTable table = CodeTable::FromLines({
      "甲村经济合作社, 441302001001 ",
      "",
      "乙村,44130200201,备注",
      "丙,12345",
      "丁,67890",
      "丙,11111",
      "甲/乙,999",
      "无代码",
  });
  struct Case {
    std::string owners;
    bool whole;
    std::optional<std::string> codes;
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {" 甲村经济合作社 ", true, "441302001001", {}},
      {"丙", true, "11111", {}},   // the last matching line counts
      {"甲/乙", true, "999", {}},  // the whole text is one name
      {"甲村经济合作社 / 乙村", false, "441302001001/44130200201", {}},
      {"丙/丁", false, "12345/11111/67890", {}},  // both lines of a name, in line order
      {"丙/某", false, std::nullopt, {"某"}},     // one name without a code: no codes
      {"某", true, std::nullopt, {"某"}},
      {"无代码", true, std::nullopt, {"无代码"}},  // a line without a second field
      {"", false, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> missing;
    EXPECT_EQ(CodesFor(table, c.owners, c.whole, &missing), c.codes) << c.owners;
    EXPECT_EQ(missing, c.missing) << c.owners;
  }
}

class OwnerCodesTest : public testing::ParcelDrawingTest {
 protected:
  // Puts the table at the native counterpart of the commands' Windows path, making its folders
  // first. A failed assertion leaves only this helper, not the calling test.
  void WriteTable(const std::vector<std::string>& lines) {
    const auto file = ui.Native(kOrganisationCodeTable);
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(platform::WriteTextLines(file, lines));
  }
  // A 10 by 10 parcel with its left edge at x and old values in items 1, 20 and 21, the three
  // items a command rewrites.
  host::EntityPtr Square(double x, const std::string& layer, const std::string& owner) {
    return Parcel({x, 0, x + 10, 0, x + 10, 10, x, 10}, layer, Items(owner, {{1, "旧码"}, {20, "旧6"}, {21, "旧9"}}));
  }
};

TEST_F(OwnerCodesTest, FirstVersionCodesSingleOwnerParcelsAndKeepsTheirLayer) {
  WriteTable({"甲村经济合作社, 441302001001 ", "甲/乙,999", "丙,12345"});
  auto a = Square(0, "独有宗地", "甲村经济合作社");
  // The slash is part of one name here, so the text has to match a table line in full and gets
  // 999.
  auto ab = Square(20, "独有宗地", "甲/乙");
  auto unknown = Square(40, "独有宗地", "某村");
  // 丙 is in the table, so only its layer can keep this parcel from being coded.
  auto joint = Square(60, "共有宗地", "丙");
  OwnerNamesToCodes();

  EXPECT_EQ(Item(a, 1), "441302001001");
  EXPECT_EQ(Item(a, 20), "441302");
  EXPECT_EQ(Item(a, 21), "441302001");
  EXPECT_EQ(a->Layer(), "独有宗地");
  EXPECT_EQ(a->Color(), 1);
  EXPECT_EQ(Item(ab, 1), "999");
  // Not in the table: unchanged, and listed.
  EXPECT_EQ(Item(unknown, 1), "旧码");
  EXPECT_EQ(Item(unknown, 21), "旧9");
  EXPECT_EQ(unknown->Color(), host::kColorByLayer);
  EXPECT_EQ(Item(joint, 1), "旧码");  // a joint parcel is not the first version's
  const auto report = ReportLines();
  // The heading and the one parcel that was not found.
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[1], "宗地 " + unknown->Handle() + "  权利人：某村  对照表中没有：某村");
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
}

TEST_F(OwnerCodesTest, SecondVersionJoinsTheCodesOfEveryOwner) {
  WriteTable({"甲,44130200101", "乙,44130200202", "丙,12345", "丁,67890", "丁,11111"});
  auto ab = Square(0, "共有宗地", "甲 / 乙");
  // Five-character codes, and two lines for 丁, make the cut at nine characters run across a
  // separator.
  auto short5 = Square(20, "争议宗地", "丙/丁");
  auto partly = Square(40, "独有宗地", "甲/某");
  // 甲 has a code, so old values left here show that the layer is not selected.
  auto state = Square(60, "国有宗地", "甲");
  // This parcel has no record at all, so there is no owner item to read.
  auto bare = Parcel({80, 0, 90, 0, 90, 10}, "独有宗地");
  OwnerNamesToCodes2();

  EXPECT_EQ(Item(ab, 1), "44130200101/44130200202");
  EXPECT_EQ(Item(ab, 20), "441302");
  EXPECT_EQ(Item(ab, 21), "441302001");
  EXPECT_EQ(ab->Layer(), "共有宗地");
  EXPECT_EQ(ab->Color(), 1);
  EXPECT_EQ(Item(short5, 1), "12345/67890/11111");
  EXPECT_EQ(Item(short5, 21), "12345/678");
  // One owner without a code: the parcel keeps its codes and is listed.
  EXPECT_EQ(Item(partly, 1), "旧码");
  EXPECT_EQ(Item(partly, 20), "旧6");
  EXPECT_EQ(partly->Layer(), "独有宗地");
  EXPECT_EQ(Item(state, 1), "旧码");
  EXPECT_EQ(state->Color(), host::kColorByLayer);
  // A parcel that gets no code is not given a record either, not even an empty one.
  EXPECT_EQ(bare->GetXData("").types.size(), 0u);
  const auto report = ReportLines();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[1], "宗地 " + partly->Handle() + "  权利人：甲/某  对照表中没有：某");
  EXPECT_EQ(report[2], "宗地 " + bare->Handle() + "  权利人：  没有权利人名称");
}

// No table is written in this test, so reading it fails.
TEST_F(OwnerCodesTest, AnUnreadableTableChangesNoCode) {
  auto a = Square(0, "独有宗地", "甲");
  auto b = Square(20, "共有宗地", "乙/丙");
  // The second version runs first, so the report left after the loop is the first version's:
  // failure, reason, heading and one parcel, four lines.
  for (auto run : {OwnerNamesToCodes2, OwnerNamesToCodes}) {
    run();
    EXPECT_EQ(Item(a, 1), "旧码");
    EXPECT_EQ(Item(b, 1), "旧码");
    EXPECT_EQ(Item(b, 21), "旧9");
    EXPECT_EQ(a->Color(), host::kColorByLayer);
    EXPECT_EQ(b->Color(), host::kColorByLayer);
    const auto report = ReportLines();
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[0], std::string("无法读取经济组织代码对照表：") + kOrganisationCodeTable);
    // A search with rfind from position 0 matches only at the start, so the last line has to be a
    // parcel entry.
    EXPECT_EQ(report.back().rfind("宗地 ", 0), 0u);
  }
  // The second version lists both parcels, the first its single-owner one.
  EXPECT_EQ(ReportLines().size(), 4u);
}

}  // namespace
}  // namespace dravik::parcel_geometry
