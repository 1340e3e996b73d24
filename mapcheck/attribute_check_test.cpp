// The attribute data check and the skeleton layer check on small drawings.
#include "mapcheck/attribute_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mapcheck/mapcheck_testutil.h"
#include "mapcheck/window_link.h"

namespace dravik::mapcheck {
namespace {

// The dialog as the commands see it.
struct FakeWindow : MapcheckWindow {
  void ShowProgress(int done, int total) override { shown.emplace_back(done, total); }
  void ClearProgress() override { ++cleared; }
  void BringToFront() override { ++fronts; }
  std::vector<std::pair<int, int>> shown;
  int cleared = 0;
  int fronts = 0;
};

class AttributeCheckTest : public MapcheckTest {
 protected:
  void SetUp() override {
    MapcheckTest::SetUp();
    SetOpenWindow(&window);
  }
  void TearDown() override {
    SetOpenWindow(nullptr);
    MapcheckTest::TearDown();
  }
  host::EntityPtr Coded(const std::string& layer, const std::string& code, double dx = 0) {
    auto e = Polyline(layer, dx);
    Code(e, "SOUTH", code);
    return e;
  }
  const platform::MessageBox& LastBox() const { return ui.boxes.shown.back(); }
  FakeWindow window;
};

const char* const kDone = "程序已处理完成！\r请注意检查图层中后带_1的地物属性数据是否正确。";

TEST_F(AttributeCheckTest, MovesOnlyMisplacedCodesOfTheStandardLayers) {
  std::vector<std::string> workDef = {"141101,JMD,一般房屋", "141101,DLSS,房屋(道路层)"};
  for (int i = 0; i < 1200; ++i) workDef.push_back(std::to_string(300000 + i) + ",DMTZ,x");
  workDef.push_back("204201,DMTZ,陡坎");  // beyond any line limit
  CassFiles(workDef, {});
  auto house = Coded("jmd", "141101");
  auto houseOnRoads = Coded("DLSS", "141101", 10);
  auto houseOnWater = Coded("sxss", "141101", 20);
  auto scarp = Coded("JMD", "204201", 30);
  auto unknown = Coded("JMD", "999999", 40);
  auto bare = Polyline("JMD", 50);
  auto elsewhere = Coded("0", "204201", 60);

  AttributeDataCheck();

  EXPECT_EQ(LayerOf(house), "JMD");
  EXPECT_EQ(LayerOf(houseOnRoads), "DLSS");
  EXPECT_EQ(LayerOf(houseOnWater), "SXSS_1");
  EXPECT_EQ(LayerOf(scarp), "JMD_1");
  EXPECT_EQ(LayerOf(unknown), "JMD");
  EXPECT_EQ(LayerOf(bare), "JMD");
  EXPECT_EQ(LayerOf(elsewhere), "0");
  EXPECT_FALSE(HasLayer("DLSS_1"));
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBox().text, kDone);
  EXPECT_EQ(LastBox().title, "提示");
  EXPECT_EQ(LastBox().icon, platform::Icon::Exclamation);
  // The dialog came to the front and showed the entities done of the six
  // on the standard layers.
  EXPECT_EQ(window.fronts, 1);
  ASSERT_FALSE(window.shown.empty());
  EXPECT_EQ(window.shown.front(), std::make_pair(0, 6));
  EXPECT_EQ(window.shown.back(), std::make_pair(6, 6));
  EXPECT_EQ(window.cleared, 1);
}

TEST_F(AttributeCheckTest, MissingCodeTableEndsWithTheSettingBox) {
  ui.settings.Write("casspath=", "D:\\CASS70");
  auto e = Coded("DLSS", "141101");
  AttributeDataCheck();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(
      LastBox().text.rfind(
          "无法找到:Work.def文件，请检查文件是否设定CASS安装目录！\r\n查找的文件：D:\\CASS70\\system\\work.def\r\n", 0),
      0u)
      << LastBox().text;
  EXPECT_NE(LastBox().text.find(ui.Native("D:\\CASS70\\system\\work.def").string()), std::string::npos);
  EXPECT_EQ(LastBox().title, "设定路径");
  EXPECT_EQ(LastBox().icon, platform::Icon::Critical);
  EXPECT_EQ(LayerOf(e), "DLSS");
}

TEST_F(AttributeCheckTest, EmptyFolderSettingLooksOnTheCurrentDrive) {
  // "\system\work.def" on drive C.
  WriteFile("C:\\system\\work.def", {"141101,JMD"});
  auto e = Coded("DLSS", "141101");
  AttributeDataCheck();
  EXPECT_EQ(LayerOf(e), "DLSS_1");
  EXPECT_EQ(LastBox().text, kDone);
}

TEST_F(AttributeCheckTest, WithoutACadNothingIsClaimed) {
  CassFiles({"141101,JMD"}, {});
  server.Stop();
  AttributeDataCheck();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBox().title, "提示");
  EXPECT_EQ(LastBox().icon, platform::Icon::Critical);
  EXPECT_NE(LastBox().text, kDone);
}

TEST_F(AttributeCheckTest, EscStopsWithEntitiesMovedSoFar) {
  CassFiles({"141101,JMD"}, {});
  auto first = Coded("DLSS", "141101");
  auto second = Coded("DLSS", "141101", 10);
  ui.keys.PressEscAtPoll(2);
  AttributeDataCheck();
  EXPECT_EQ(LayerOf(first), "DLSS_1");
  EXPECT_EQ(LayerOf(second), "DLSS");
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBox().text, "被用户中断！");
  EXPECT_EQ(LastBox().icon, platform::Icon::Critical);
}

// ---- 骨架层异常处理 ----------------------------------------------------------------

class SkeletonCheckTest : public AttributeCheckTest {
 protected:
  void SetUp() override {
    AttributeCheckTest::SetUp();
    CassFiles({"141101,JMD,1,a,b,一般房屋", "141101-1,JMD,1,a,b,房屋附属", "211300,ZBTZ,2,a,b,植被边界"},
              {"141101,一般房屋,1,房屋", "141102,简单房屋,1,房屋", "211300,植被边界,2,植被"});
  }
};

TEST_F(SkeletonCheckTest, ReportAndLayers) {
  auto house = Coded("ASSIST", "141101");
  auto simple = Coded("ASSIST", "141102", 10);
  auto strange1 = Coded("ASSIST", "999999", 20);
  auto strange2 = Coded("ASSIST", "999999", 30);
  auto bare = Polyline("ASSIST", 40);
  auto elsewhere = Coded("jmd", "888888", 50);
  user.Queue(cad::Answer::HandleSel({house->Handle(), simple->Handle(), strange1->Handle(), strange2->Handle(),
                                     bare->Handle(), elsewhere->Handle()}));

  SkeletonLayerCheck();

  EXPECT_EQ(LayerOf(house), "ASSIST");
  EXPECT_EQ(LayerOf(simple), "ASSIST");
  EXPECT_EQ(LayerOf(strange1), "0");
  EXPECT_EQ(LayerOf(strange2), "0");
  EXPECT_EQ(LayerOf(bare), "0");
  EXPECT_EQ(LayerOf(elsewhere), "JMD");  // not taken: not on the assist layer
  const std::string report = Bytes(kReportFile);
  EXPECT_EQ(report,
            GbkLines({"1.文档的Assist图层中存在如下属性的地物（如下出现异常代码，请检查图形）：", "----房屋141101",
                      "2.文档中存在如下不符合CASS属性要求的地物：", "----999999",
                      "3.*********图形中存在无属性地物个数：1", "*********图形属性与图层不匹配(实际情况可不处理)：",
                      "141101  一般房屋", "141101-1  房屋附属", "*********异常地物存放入0图层中。"}));
  EXPECT_EQ(report.substr(0, 4), "1.\xCE\xC4");  // GBK, not UTF-8
  ASSERT_EQ(ui.launcher.texts.size(), 1u);
  EXPECT_EQ(ui.launcher.texts[0].file, ui.Native(kReportFile));
}

TEST_F(SkeletonCheckTest, NothingPicked) {
  user.Queue(cad::Answer::EnterKey());
  SkeletonLayerCheck();
  EXPECT_EQ(Bytes(kReportFile),
            GbkLines({"1.文档的Assist图层中存在如下属性的地物（如下出现异常代码，请检查图形）：",
                      "*********图形属性与图层不匹配(实际情况可不处理)：", "*********异常地物存放入0图层中。"}));
}

TEST_F(SkeletonCheckTest, MissingIndexFileWritesNoReport) {
  std::filesystem::remove(ui.Native("D:\\CASS70\\system\\index.ini"));
  SkeletonLayerCheck();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBox().text.rfind("无法找到:Index.ini，请检查文件是否设定CASS安装目录！\r\n查找的文件：", 0), 0u)
      << LastBox().text;
  EXPECT_EQ(LastBox().title, "设定路径");
  EXPECT_TRUE(Bytes(kReportFile).empty());
  EXPECT_TRUE(ui.launcher.texts.empty());
}

TEST_F(SkeletonCheckTest, NoCadReadsAndWritesNothing) {
  server.Stop();
  SkeletonLayerCheck();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBox().title, "提示");
  EXPECT_TRUE(Bytes(kReportFile).empty());
}

}  // namespace
}  // namespace dravik::mapcheck
