// Rule-file classification: the rule lines, the two passes, and what a
// match writes on a text.
#include "annotation/rule_classification.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "annotation/annotation_testutil.h"
#include "platform/text_encoding.h"

namespace dravik::annotation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<ClassRule> Rules(const std::vector<std::string>& lines) {
  std::vector<ClassRule> rules;
  for (const auto& l : lines) rules.push_back(ParseClassRule(l));
  return rules;
}

TEST(ParseClassRule, FieldsTrimmedOfBlanksOnly) {
  EXPECT_THAT(ParseClassRule(" 东江 , 20900100 ,sxss").fields, ElementsAre("东江", "20900100", "sxss"));
  EXPECT_THAT(ParseClassRule("").fields, IsEmpty());
  EXPECT_THAT(ParseClassRule("   ").fields, ElementsAre(""));
  EXPECT_THAT(ParseClassRule(",80900100,zbtz").fields, ElementsAre("", "80900100", "zbtz"));
  EXPECT_THAT(ParseClassRule("\t路,1,a,b").fields, ElementsAre("\t路", "1", "a", "b"));
  EXPECT_EQ(ParseClassRule("路,40900103").layer(), nullptr);
}

TEST(FindClassRule, WholeStringBeforeEndingFirstLineWins) {
  const auto rules = Rules({"东江,20900100,sxss", "路,40900103,dlss", "人民路,40900102,dlss", "路,1,x", "ROAD,2,y"});
  struct Case {
    const char* s;
    std::optional<std::size_t> line;
    RuleMatch match;
  };
  for (const Case& c :
       {Case{"东江", 0, RuleMatch::WholeString}, Case{"人民路", 2, RuleMatch::WholeString},
        Case{"中山路", 1, RuleMatch::Ending}, Case{"路", 1, RuleMatch::WholeString}, Case{"东江桥", std::nullopt, {}},
        Case{"road", std::nullopt, {}}, Case{"江", std::nullopt, {}}}) {
    const auto found = FindClassRule(rules, c.s);
    ASSERT_EQ(found.has_value(), c.line.has_value()) << c.s;
    if (!found) continue;
    EXPECT_EQ(found->line, *c.line) << c.s;
    EXPECT_EQ(found->match, c.match) << c.s;
  }
}

TEST(FindClassRule, EmptyKeysAndEmptyLines) {
  const auto rules = Rules({"", "路,40900103,dlss", "", ",80900100,zbtz"});
  EXPECT_EQ(FindClassRule(rules, "果园")->line, 3u);
  EXPECT_EQ(FindClassRule(rules, "果园")->match, RuleMatch::Ending);
  EXPECT_EQ(FindClassRule(rules, "")->match, RuleMatch::WholeString);
  EXPECT_EQ(FindClassRule(Rules({"", ""}), "x"), std::nullopt);
}

class RuleClassificationTest : public AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    AddLayers({"sxss", "dlss", "zbtz"});
  }
  void RuleFile(const std::vector<std::string>& lines) { WriteFile(kClassRuleFile, lines); }
};

TEST_F(RuleClassificationTest, WholeStringRedEndingCyanNoMatchUnchanged) {
  RuleFile({"东江,20900100,sxss", "路,40900103,dlss"});
  auto river = Text("0", " 东江 ", 0, 0);
  auto road = Text("0", "人民路", 10, 0);
  auto bridge = Text("0", "东江桥", 20, 0);
  WillSelect({river, road, bridge});
  ClassifyByRuleFile();
  EXPECT_THAT(Record(river, "GISID"), ElementsAre("20900100"));
  EXPECT_EQ(river->Layer(), "sxss");
  EXPECT_EQ(river->Color(), 1);
  EXPECT_THAT(Record(road, "GISID"), ElementsAre("40900103"));
  EXPECT_EQ(road->Layer(), "dlss");
  EXPECT_EQ(road->Color(), 4);
  EXPECT_TRUE(bridge->GetXData("").empty());
  EXPECT_EQ(bridge->Layer(), "0");
  EXPECT_EQ(bridge->Color(), host::kColorByLayer);
  EXPECT_THAT(Printed(), IsEmpty());
}

TEST_F(RuleClassificationTest, ALineWithoutLayerKeepsTheLayer) {
  RuleFile({"人民路,40900102"});
  auto road = Text("0", "人民路", 0, 0);
  WillSelect({road});
  ClassifyByRuleFile();
  EXPECT_THAT(Record(road, "GISID"), ElementsAre("40900102"));
  EXPECT_EQ(road->Layer(), "0");
  EXPECT_EQ(road->Color(), 1);
  EXPECT_TRUE(ui.boxes.shown.empty());
}

// Lines that are no rules are skipped and listed with their numbers; a
// line of blanks alone does not match every remaining text.
TEST_F(RuleClassificationTest, BadLinesAreReportedAndSkipped) {
  RuleFile({"人民路,40900102,dlss", "   ", "", "东江", "东江,,sxss", "东江,2090A100,sxss"});
  auto road = Text("0", "人民路", 0, 0);
  auto other = Text("zj", "果园", 10, 0);
  auto river = Text("0", "东江", 20, 0);
  WillSelect({road, other, river});
  ClassifyByRuleFile();
  EXPECT_EQ(road->Layer(), "dlss");
  EXPECT_TRUE(other->GetXData("").empty());
  EXPECT_EQ(other->Layer(), "zj");
  EXPECT_EQ(other->Color(), host::kColorByLayer);
  EXPECT_TRUE(river->GetXData("").empty());
  EXPECT_EQ(river->Color(), host::kColorByLayer);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text,
            "规则文件中以下行不是有效的规则，已跳过：\r\n第2行（空行）\r\n第3行（空行）"
            "\r\n第4行（没有类别代码）\r\n第5行（没有类别代码）\r\n第6行（类别代码不是数字）");
}

// A line that begins with a comma is the catch-all: every text that no
// line equals and no line above it ends classes by it, in cyan; a line
// below it is never reached by ending, but still by the whole string.
TEST_F(RuleClassificationTest, ALineBeginningWithACommaClassesEveryTextTheOthersMissed) {
  RuleFile({"东江,20900100,sxss", "路,40900103,dlss", ",80900100,zbtz", "桥,40900200,dlss", "大桥,40900201,dlss"});
  auto river = Text("0", "东江", 0, 0);
  auto road = Text("0", "人民路", 10, 0);
  auto orchard = Text("zj", "果园", 20, 0);
  auto bridge = Text("0", "东江桥", 30, 0);
  auto whole = Text("0", "大桥", 40, 0);
  WillSelect({river, road, orchard, bridge, whole});
  ClassifyByRuleFile();
  EXPECT_THAT(Record(river, "GISID"), ElementsAre("20900100"));
  EXPECT_EQ(river->Color(), 1);
  EXPECT_THAT(Record(road, "GISID"), ElementsAre("40900103"));
  for (const auto& caught : {orchard, bridge}) {
    EXPECT_THAT(Record(caught, "GISID"), ElementsAre("80900100")) << caught->TextString();
    EXPECT_EQ(caught->Layer(), "zbtz");
    EXPECT_EQ(caught->Color(), 4);
  }
  EXPECT_THAT(Record(whole, "GISID"), ElementsAre("40900201"));
  EXPECT_EQ(whole->Color(), 1);
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(RuleClassificationTest, MissingLayerIsSkippedTheRestWritten) {
  RuleFile({"路,40900103,nolayer"});
  auto road = Text("0", "中山路");
  WillSelect({road});
  ClassifyByRuleFile();
  EXPECT_THAT(Record(road, "GISID"), ElementsAre("40900103"));
  EXPECT_EQ(road->Layer(), "0");
  EXPECT_EQ(road->Color(), 4);
  EXPECT_FALSE(HasLayer("nolayer"));
}

// Files written by hand may be GBK or UTF-8, with or without a byte-order
// mark, and short: "路" in GBK is C2 B7, which is also valid UTF-8 ("·").
TEST_F(RuleClassificationTest, GbkOrUtf8ShortFilesMatch) {
  const std::string line = "路,40900103,dlss\r\n";
  const std::string kinds[] = {platform::EncodeGbk(line), line, "\xEF\xBB\xBF" + line};
  std::filesystem::create_directories(ui.Native(kClassRuleFile).parent_path());
  for (const std::string& bytes : kinds) {
    auto road = Text("0", "中山路");
    std::ofstream(ui.Native(kClassRuleFile), std::ios::binary) << bytes;
    WillSelect({road});
    ClassifyByRuleFile();
    EXPECT_EQ(road->Layer(), "dlss");
    EXPECT_EQ(road->Color(), 4);
  }
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(RuleClassificationTest, AMissingOrEmptyRuleFileIsSaidAndChangesNothing) {
  auto road = Text("0", "人民路");
  WillSelect({road});
  ClassifyByRuleFile();
  EXPECT_TRUE(road->GetXData("").empty());
  EXPECT_EQ(road->Color(), host::kColorByLayer);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text.rfind("无法读取规则文件", 0), 0u) << ui.boxes.shown[0].text;

  RuleFile({"", "  "});
  WillSelect({road});
  ClassifyByRuleFile();
  EXPECT_EQ(road->Color(), host::kColorByLayer);
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_EQ(ui.boxes.shown[1].text, std::string("规则文件中没有可用的规则：") + kClassRuleFile);
}

}  // namespace
}  // namespace dravik::annotation
