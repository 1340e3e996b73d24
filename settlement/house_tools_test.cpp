#include "settlement/house_tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>

#include <fstream>
#include <iterator>

#include "platform/text_encoding.h"
#include "platform/text_file.h"
#include "settlement/settlement_testutil.h"
#include "shell/host/connect.h"

namespace dravik::settlement {
namespace {

using ::testing::ElementsAre;

class HouseToolsTest : public SettlementTest {};

TEST_F(HouseToolsTest, TypeLabelsAtTheirPointsAndTheProgramGoesOn) {
  auto shed = Lw("JMD", {3, 4, 20, 4, 20, 20});
  Code(shed, "Radoz", "141500");
  auto building = Text("JMD", "x", 40, 5);
  Code(building, "Radoz", "141300");
  auto simple = ms->AddLine({kX + 60, kY + 7, 2}, {kX + 70, kY + 7, 0});
  Code(simple, "Radoz", "141200");
  auto ruin = Old2d("JMD", {80, 1, 90, 1});
  Code(ruin, "SOUTH", "141400");
  host::Entities none;
  for (const char* code : {"141500-1", " 141500", "141101", ""}) {
    none.push_back(Lw("JMD", {100.0 + 10 * none.size(), 0, 105.0 + 10 * none.size(), 0}));
    if (*code) Code(none.back(), "Radoz", code);
  }
  host::Entities all{shed, building, simple, ruin};
  all.insert(all.end(), none.begin(), none.end());
  WillSelect(all);
  const int before = ms->Count();

  HouseTypeLabels();

  const auto labels = AddedSince(before);
  ASSERT_EQ(labels.size(), 4u);
  host::Point3 lo, hi;
  building->GetBoundingBox(lo, hi);
  const host::Point3 expected[] = {{kX + 3, kY + 4, 0}, {lo.x, lo.y, 0}, {kX + 60, kY + 7, 0}, {kX + 80, kY + 1, 0}};
  const char* texts[] = {"棚", "建", "简", "破"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(labels[i]->TextString(), texts[i]);
    EXPECT_EQ(labels[i]->InsertionPoint(), expected[i]) << i;
    EXPECT_DOUBLE_EQ(labels[i]->Height(), 1.0);
    EXPECT_EQ(labels[i]->Color(), 1);
    EXPECT_EQ(LayerOf(labels[i]), "TEMP");
  }
}

TEST_F(HouseToolsTest, LabellingLeavesTheWindowsOpen) {
  int argc = 1;
  char name[] = "settlement_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget toolbar;
  toolbar.show();
  user.Queue(cad::Answer::EscKey());
  const int before = ms->Count();
  HouseTypeLabels();
  EXPECT_EQ(ms->Count(), before);
  EXPECT_TRUE(HasLayer("Temp"));
  EXPECT_TRUE(toolbar.isVisible());  // ending the program would close it
}

TEST_F(HouseToolsTest, SettlementTextsAreFlaggedAndListed) {
  auto a = Text("JMD", "幸福村", 0, -30);
  auto b = Text("JMD", "砼3", 20, 5);
  WillSelect({a, b});
  const int before = ms->Count();
  MarkSettlementTexts();
  const auto flags = AddedSince(before);
  ASSERT_EQ(flags.size(), 2u);
  host::Point3 lo, hi;
  a->GetBoundingBox(lo, hi);
  EXPECT_THAT(flags[0]->Coordinates(), ElementsAre(lo.x, 0, 0, lo.x, lo.y, 0));  // below the axis: downward
  ASSERT_EQ(ui.launcher.texts.size(), 1u);
  EXPECT_EQ(ui.launcher.texts[0].text, "幸福村\r\n砼3\r\n");
  std::ifstream in(ui.Native("d:\\watch.txt"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, platform::EncodeGbk("幸福村") + "\r\n" + platform::EncodeGbk("砼3") + "\r\n");
}

TEST_F(HouseToolsTest, SettlementMarkingWithNothingPickedEmptiesTheReport) {
  { platform::WriteTextLines(ui.Native("d:\\watch.txt"), {"old"}); }
  user.Queue(cad::Answer::EnterKey());
  const int before = ms->Count();
  MarkSettlementTexts();
  EXPECT_EQ(ms->Count(), before);
  ASSERT_EQ(ui.launcher.texts.size(), 1u);
  EXPECT_EQ(ui.launcher.texts[0].text, "");
}

// The old report is never shown as if it were the new one.
TEST_F(HouseToolsTest, SettlementMarkingThatCannotWriteItsReportSaysSo) {
  std::filesystem::create_directories(ui.Native("d:\\watch.txt"));  // a folder in the file's place
  user.Queue(cad::Answer::EnterKey());
  MarkSettlementTexts();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_THAT(ui.boxes.shown[0].text, ::testing::StartsWith("无法写入报告文件:d:\\watch.txt"));
  EXPECT_TRUE(ui.launcher.texts.empty());
}

TEST_F(HouseToolsTest, DivisionLinesTakeTheirCode) {
  auto a = Lw("JMD", {0, 0, 10, 0});
  Code(a, "Radoz", "141101");
  auto other = Lw("JMD", {0, 5, 10, 5});
  Code(other, "GISID", "7");
  auto b = Old2d("DLDW", {0, 10, 10, 10});
  WillSelect({a, other, b});
  CodeDivisionLines();
  EXPECT_EQ(CodeOf(a), "141101-1");
  EXPECT_EQ(a->GetXData("Radoz").size(), 2u);
  EXPECT_EQ(other->GetXData("GISID").size(), 2u);  // other applications kept
  EXPECT_EQ(b->GetXData("SOUTH").size(), 2u);      // no record before: the CASS name
  EXPECT_THAT(Printed(), ::testing::Contains("处理中..."));
  EXPECT_EQ(Printed().back(), "已完成，共处理3个");
}

TEST_F(HouseToolsTest, DivisionLinesWithNothingPicked) {
  user.Queue(cad::Answer::EnterKey());
  CodeDivisionLines();
  const auto printed = Printed();
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed[printed.size() - 2], "处理中...");
  EXPECT_EQ(printed.back(), "已完成，共处理0个");
}

TEST_F(HouseToolsTest, ShortHouseLineButtonDoesNothing) {
  const int before = ms->Count();
  CheckShortHouseLines();
  EXPECT_EQ(ms->Count(), before);
  EXPECT_TRUE(user.Prompts().empty());
}

}  // namespace
}  // namespace dravik::settlement
