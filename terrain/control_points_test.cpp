#include "terrain/control_points.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "platform/text_file.h"
#include "terrain/terrain_testutil.h"

namespace dravik::terrain {
namespace {

using cad::Answer;
using ::testing::ElementsAre;

TEST(ControlPointRules, FieldsFilterAndRecords) {
  EXPECT_THAT(ControlPointFields("K1   100.125 200.250 12.3", 1), ElementsAre("K1", "100.125", "200.250", "12.3"));
  EXPECT_THAT(ControlPointFields("K1, 100 ,200", 2), ElementsAre("K1", "100", "200", ""));
  EXPECT_TRUE(PassesNameFilter("K1", "k"));
  EXPECT_TRUE(PassesNameFilter("k2", " K "));
  EXPECT_FALSE(PassesNameFilter("JK1", "k"));
  EXPECT_FALSE(PassesNameFilter("K", "K1")) << "a name shorter than the prefix never passes";
  EXPECT_TRUE(PassesNameFilter("JK1", "所有"));
  EXPECT_FALSE(PassesNameFilter("JK1", " 所有")) << "with a blank it is a prefix like any other";
  EXPECT_TRUE(PassesNameFilter("所有点", " 所有"));
  EXPECT_THAT(*PlottingRecord({"K1", "100.125", "200.250", "12.3"}, "131500"),
              ElementsAre("DD", "131500", "200.250,100.125", "12.3", "K1"));
  EXPECT_THAT(*PlottingRecord({"K 1", "1", "2", "(command)"}, "131300"),
              ElementsAre("DD", "131300", "2,1", "\"(command)\"", "\"K 1\""));
  EXPECT_THAT(*PlottingRecord({"K\"1", "1", "2", "3"}, "131300"), ElementsAre("DD", "131300", "2,1", "3", "K\"1"));
  EXPECT_FALSE(PlottingRecord({"K \"1", "1", "2", "3"}, "131300"));
  EXPECT_FALSE(PlottingRecord({"\"K1", "1", "2", "3"}, "131300"));
  EXPECT_EQ(ControlPointLine("K12", 200.5, -100.25, "35.6"), "K12,200.500,-100.250,35.6");
  EXPECT_EQ(ControlPointCode(3), "131700");
  EXPECT_FALSE(ControlPointCode(4));
}

class PlottingScriptTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    std::filesystem::remove(Script());
  }
  void TearDown() override {
    std::filesystem::remove(Script());
    TerrainTest::TearDown();
  }
  static std::filesystem::path Script() { return platform::ProgramFolder() / kPlottingScript; }
  static std::string ScriptBytes() {
    std::ifstream in(Script(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Answers(const std::string& file, const std::string& filter, const std::string& format) {
    ui.files.QueueSave(file);
    ui.inputs.Type(filter);
    ui.inputs.Type(format);
  }
};

TEST_F(PlottingScriptTest, ListedPointsBecomeDdRecords) {
  WriteFile("d:\\kzd.txt", {"K1 100.125 200.250 12.3", "k2  101   201 13", "JK1 1 2 3"});
  Answers("d:\\kzd.txt", "k", "1");
  WritePlottingScript(1);
  EXPECT_EQ(ScriptBytes(),
            GbkLines({"DD", "131500", "200.250,100.125", "12.3", "K1", "DD", "131500", "201,101", "13", "k2"}));
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "CASS功能");
  EXPECT_EQ(ui.boxes.shown[0].text,
            "已经生成在本程序目录下的[Zd.scr]"
            "展点文件！\r请在CASS系统下命令行下用Script命令调用该文件。\r同时需预先设定绘图比例尺。");
  EXPECT_EQ(ui.inputs.asked[0].title, "符号标识");
  EXPECT_EQ(ui.inputs.asked[0].defaultText, "所有");
  EXPECT_EQ(ui.inputs.asked[1].title, "选择格式1-3");

  // The script plots the points in the CAD with CASS's DD.
  doc->SendCommand("script\r" + Script().string() + "\r");
  const auto points = All("AcDbBlockReference");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0]->InsertionPoint(), (host::Point3{200.25, 100.125, 12.3}));
}

// A name with a double quote is written so the CAD reads it back intact;
// one that cannot be written is listed, never dropped silently.
TEST_F(PlottingScriptTest, NamesWithDoubleQuotesArePlottedOrListed) {
  WriteFile("d:\\kzd.txt", {"K\"1, 100, 200, 12", "K \"2, 101, 201, 13", "K3, 102, 202, 14"});
  Answers("d:\\kzd.txt", "所有", "2");
  WritePlottingScript(1);
  EXPECT_EQ(ScriptBytes(), GbkLines({"DD", "131500", "200,100", "12", "K\"1", "DD", "131500", "202,102", "14", "K3"}));
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_NE(ui.boxes.shown[0].text.find("已跳过：K \"2"), std::string::npos) << ui.boxes.shown[0].text;
  doc->SendCommand("script\r" + Script().string() + "\r");
  EXPECT_EQ(All("AcDbBlockReference").size(), 2u);
}

TEST_F(PlottingScriptTest, CommaAndTabFormats) {
  WriteFile("d:\\kzd.txt", {"K 1, 100, 200, 12", "K2,5"});
  Answers("d:\\kzd.txt", "所有", "2");
  WritePlottingScript(0);
  EXPECT_EQ(ScriptBytes(), GbkLines({"DD", "131300", "200,100", "12", "\"K 1\"", "DD", "131300", ",5", "", "K2"}));

  WriteFile("d:\\tab.txt", {"T1\t10\t20"});
  Answers("d:\\tab.txt", "所有", "3");
  WritePlottingScript(3);
  EXPECT_EQ(ScriptBytes(), GbkLines({"DD", "131700", "20,10", "", "T1"}));
  EXPECT_EQ(ui.boxes.shown[1].text, "指定的字符串没有第 4个！");
}

TEST_F(PlottingScriptTest, CancelledQuestionsLeaveTheOldScript) {
  WriteFile("d:\\kzd.txt", {"K1 1 2 3"});
  ui.files.QueueSaveCancel();
  WritePlottingScript(0);
  EXPECT_EQ(ui.boxes.shown.back().text, "任务取消！");
  ASSERT_TRUE(platform::WriteTextLines(Script(), {"old"}));
  ui.files.QueueSave("d:\\kzd.txt");
  ui.inputs.Cancel();
  WritePlottingScript(0);
  ui.files.QueueSave("d:\\kzd.txt");
  ui.inputs.Type("所有");
  ui.inputs.Type("4");
  WritePlottingScript(0);
  EXPECT_EQ(ui.boxes.shown.back().text, "文件格式只能是1、2或3！");
  EXPECT_EQ(ScriptBytes(), GbkLines({"old"}));
}

class ControlPointListTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    DefineBlock("gc209");
  }
  std::string Report() const { return Bytes("d:\\watch.txt"); }
};

TEST_F(ControlPointListTest, AutomaticListTakesTheTwoTextsInsideTheWindow) {
  auto k12 = Insert("gc209", "KZD", 0, 0);
  auto name = Text("KZD", "K12", 2, 1);
  auto height = Text("KZD", " 35.6", 2, -2);
  auto zero = Insert("gc209", "KZD", 100, 0);
  auto zeroName = Text("KZD", "K13", 102, 1);
  auto zeroHeight = Text("KZD", "0.000", 102, -2);
  auto three = Insert("gc209", "KZD", 200, 0);
  std::vector<host::EntityPtr> threeTexts = {Text("KZD", "K14", 202, 1), Text("KZD", "1.5", 202, -2),
                                             Text("KZD", "x", 195, 0)};
  auto edge = Insert("gc209", "KZD", 300, 0);
  Text("KZD", "K15", 302, 1);
  Text("KZD", "9.9", 302, -2);
  Text("KZD", "far reaching text", 310, 0, 2);  // over the window's edge
  auto minus = Insert("gc209", "KZD", 400, 0);
  Text("KZD", "K16", 402, 1);
  Text("KZD", "-12.5", 402, -2);
  WillSelect({k12, zero, three, edge, minus});

  ListControlPointsAutomatically();

  EXPECT_EQ(Report(), GbkLines({"K12,500000.000,2500000.000,35.6", "K15,500300.000,2500000.000,9.9"}));
  EXPECT_EQ(Fresh(name)->Color(), 4);
  EXPECT_EQ(Fresh(height)->Color(), 4);
  EXPECT_EQ(Fresh(zeroName)->Color(), 4) << "two texts turn cyan even without a line";
  EXPECT_EQ(Fresh(zeroHeight)->Color(), 4);
  for (const auto& t : threeTexts) EXPECT_EQ(Fresh(t)->Color(), host::kColorByLayer);
  ASSERT_EQ(ui.launcher.texts.size(), 1u);
  EXPECT_THROW(doc->SelectionSets().Item("text1"), host::HostError);
}

TEST_F(ControlPointListTest, EmptySelectionEmptiesTheReport) {
  WriteFile("d:\\watch.txt", {"old"});
  user.Queue(Answer::EscKey());
  ListControlPointsAutomatically();
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
}

TEST_F(ControlPointListTest, ManualListTakesPickedPositionsAndTexts) {
  auto n1 = Text("KZD", "K1 ", 2, 1);
  auto h1 = Text("KZD", " 12.5", 2, -2);
  auto n2 = Text("KZD", "K2", 52, 1);
  auto h2 = Text("KZD", "13", 52, -2);
  auto n3 = Text("KZD", "K3", 102, 1);
  user.Queue({Answer::AtPoint(At(0, 0)), Answer::Pick(n1->Handle()), Answer::Pick(h1->Handle())});
  user.Queue({Answer::AtPoint(At(50, 0.25)), Answer::Pick(n2->Handle()), Answer::Pick(h2->Handle())});
  user.Queue({Answer::AtPoint(At(100, 0)), Answer::EscKey()});
  doc->SetVariable("OSMODE", std::int32_t{37});

  ListControlPointsByPicks();

  EXPECT_EQ(Report(), GbkLines({"K1,500000.000,2500000.000, 12.5", "K2,500050.000,2500000.250,13"}));
  for (const auto& t : {n1, h1, n2, h2}) EXPECT_EQ(Fresh(t)->Color(), 2);
  EXPECT_EQ(Fresh(n3)->Color(), host::kColorByLayer);
  EXPECT_EQ(host::VarToString(doc->GetVariable("OSMODE")), "37");  // the user's snaps, after Esc too
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
}

TEST_F(ControlPointListTest, ManualListWithoutCadShowsAnEmptyReport) {
  server.Stop();
  ListControlPointsByPicks();
  EXPECT_EQ(Report(), "");
  EXPECT_TRUE(ui.boxes.shown.empty());
  EXPECT_EQ(ui.launcher.texts.size(), 1u);
}

}  // namespace
}  // namespace dravik::terrain
