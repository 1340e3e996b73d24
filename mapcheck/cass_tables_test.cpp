// The code tables of the CASS installation: scans and the skeleton report.
#include "mapcheck/cass_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace dravik::mapcheck {
namespace {

using ::testing::ElementsAre;

struct ScanCase {
  const char* name;
  std::vector<std::string> lines;
  const char* code;
  const char* layer;
  bool misplaced;
};

// An entity is out of place only when its code stands in the table and no
// line of that code names its layer, wherever those lines stand.
TEST(CodeLayerTable, Scans) {
  const ScanCase cases[] = {
      {"its own layer", {"141101,JMD,一般房屋"}, "141101", "jmd", false},
      {"another layer", {"141101,JMD,一般房屋"}, "141101", "DLSS", true},
      {"code in no line", {"141101,JMD"}, "999999", "DLSS", false},
      {"own layer first of two", {"141101,JMD", "141101,DLSS"}, "141101", "JMD", false},
      {"own layer second of two", {"141101,DLSS", "141101,JMD"}, "141101", "JMD", false},
      {"neither of two", {"141101,DLSS", "141101,GXYZ"}, "141101", "JMD", true},
      {"fields trimmed, layers without case", {" 141101 , sxss ,x"}, "141101", "SXSS", false},
      {"codes without case", {"abc1,JMD"}, "ABC1", "jmd", false},
      {"a line without a layer gives none", {"141101"}, "141101", "JMD", false},
      {"blank lines passed over", {"", "141101,JMD", ""}, "141101", "DLSS", true},
      {"the entity's code as it stands", {"141101,JMD"}, " 141101", "DLSS", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CodeLayerTable::FromLines(c.lines).Misplaced(c.code, c.layer), c.misplaced) << c.name;
}

TEST(CodeLayerTable, ReadsPastTheOldLineLimit) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1500; ++i) lines.push_back(std::to_string(300000 + i) + ",DMTZ");
  lines.push_back("141101,JMD");
  const auto table = CodeLayerTable::FromLines(lines);
  EXPECT_TRUE(table.Misplaced("141101", "DLSS"));
  EXPECT_FALSE(table.Misplaced("141101", "JMD"));
}

TEST(CodeLayerTable, MarkerLayer) {
  EXPECT_EQ(MarkerLayer("jmd"), "JMD_1");
  EXPECT_EQ(MarkerLayer("Dlss"), "DLSS_1");
}

TEST(CommaField, FieldsAndMissingOnes) {
  EXPECT_EQ(CommaField(" a , b ,c", 2), "b");
  EXPECT_EQ(CommaField("a,,c", 2), "");
  EXPECT_EQ(CommaField("a,b", 3), std::nullopt);
  EXPECT_EQ(CommaField("", 1), std::nullopt);
}

// ---- the skeleton layer check ------------------------------------------------

const std::vector<std::string> kIndex = {"141101,一般房屋,1,房屋", "141102,简单房屋,1,房屋", "211300,植被边界,2,植被",
                                         "211300,重复的行,9,别类", "213201,稻田边界,2, 植被 "};

TEST(SkeletonTally, ClassesUnlistedAndUncoded) {
  const IndexTable index = IndexTable::FromLines(kIndex);
  SkeletonTally tally(index);
  EXPECT_TRUE(tally.Note("141101"));
  EXPECT_TRUE(tally.Note("141102"));    // same class: no second entry
  EXPECT_TRUE(tally.Note(" 211300 "));  // compared trimmed; the first line decides
  EXPECT_TRUE(tally.Note("213201"));    // class " 植被 " is 植被
  EXPECT_FALSE(tally.Note("999999"));
  EXPECT_FALSE(tally.Note("999999 "));
  EXPECT_FALSE(tally.Note("141101-1"));
  EXPECT_FALSE(tally.Note(std::nullopt));
  EXPECT_FALSE(tally.Note(std::nullopt));
  ASSERT_EQ(tally.Classes().size(), 2u);
  EXPECT_EQ(tally.Classes()[0].klass, "房屋");
  EXPECT_EQ(tally.Classes()[0].code, "141101");
  EXPECT_EQ(tally.Classes()[1].klass, "植被");
  EXPECT_EQ(tally.Classes()[1].code, "211300");
  EXPECT_THAT(tally.Unlisted(), ElementsAre("999999", "141101-1"));
  EXPECT_EQ(tally.WithoutCode(), 2);
}

TEST(SkeletonReport, AllSections) {
  const IndexTable index = IndexTable::FromLines(kIndex);
  SkeletonTally tally(index);
  tally.Note("141101");
  tally.Note("999999");
  tally.Note(std::nullopt);
  const std::vector<std::string> workDef = {"141101,JMD,1,a,b,一般房屋", "141101-1,JMD,1,a,b,房屋附属",
                                            "211300,ZBTZ,2,a,b,植被边界", "141101,JMD"};
  EXPECT_THAT(SkeletonReport(tally, workDef),
              ElementsAre("1.文档的Assist图层中存在如下属性的地物（如下出现异常代码，请检查图形）：", "----房屋141101",
                          "2.文档中存在如下不符合CASS属性要求的地物：", "----999999",
                          "3.*********图形中存在无属性地物个数：1", "*********图形属性与图层不匹配(实际情况可不处理)：",
                          "141101  一般房屋", "141101-1  房屋附属", "141101  ",  // the last line of the file takes part
                          "*********异常地物存放入0图层中。"));
}

TEST(SkeletonReport, NothingPicked) {
  const IndexTable index = IndexTable::FromLines(kIndex);
  SkeletonTally tally(index);
  EXPECT_THAT(SkeletonReport(tally, {"141101,JMD,1,a,b,一般房屋"}),
              ElementsAre("1.文档的Assist图层中存在如下属性的地物（如下出现异常代码，请检查图形）：",
                          "*********图形属性与图层不匹配(实际情况可不处理)：", "*********异常地物存放入0图层中。"));
}

}  // namespace
}  // namespace dravik::mapcheck
