// DWG merging by a generated script.
#include "drawing_tools/dwg_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing_tools/drawing_tools_testutil.h"

namespace dravik::drawing_tools {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(MergeScriptLines, FiveLinesPerFile) {
  EXPECT_THAT(MergeScriptLines({"D:\\图\\a.dwg"}), ElementsAre("-insert", "*D:/图/a.dwg", "0,0,0", "", ""));
  // A blank would end the file name's answer: the whole answer is quoted.
  EXPECT_THAT(
      MergeScriptLines({"D:\\my maps\\b.dwg", "D:\\c.dwg"}),
      ElementsAre("-insert", "\"*D:/my maps/b.dwg\"", "0,0,0", "", "", "-insert", "*D:/c.dwg", "0,0,0", "", ""));
}

class MergeTest : public DrawingToolsTest {
 protected:
  void SetUp() override {
    DrawingToolsTest::SetUp();
    doc->SetVariable("filedia", std::int32_t{0});
  }
};

TEST_F(MergeTest, ChosenFilesAreInsertedByTheScript) {
  // (The CAD takes a GBK script that happens to read as UTF-8 for UTF-8:
  // these folder names do not.)
  WriteDrawing("D:\\地形图\\a.dwg", 500000, 2500000, 500010, 2500010);
  WriteDrawing("D:\\地形图\\b.dwg", 500100, 2500000, 500110, 2500010);
  ui.files.QueueOpen({"D:\\地形图\\a.dwg", "D:\\地形图\\b.dwg"});
  MergeChosenDwgFiles();
  EXPECT_EQ(Bytes(kMergeScript), GbkLines(MergeScriptLines({"D:\\地形图\\a.dwg", "D:\\地形图\\b.dwg"})));
  EXPECT_THAT(Sent(), ElementsAre("script d:\\插图.SCR\r\n"));
  EXPECT_EQ(CountOf("AcDbLine"), 2) << user.TranscriptText();
  EXPECT_THAT(Printed(), Contains(HasSubstr("文件合并完成")));
  EXPECT_EQ(Filedia(), 1);
  ASSERT_EQ(ui.files.openRequests.size(), 1u);
  EXPECT_EQ(ui.files.openRequests[0].title, "打开");
}

TEST_F(MergeTest, OneFileGivesFiveLines) {
  WriteDrawing("D:\\图\\a.dwg", 0, 0, 1, 1);
  ui.files.QueueOpen({"D:\\图\\a.dwg"});
  MergeChosenDwgFilesQuietly();
  EXPECT_EQ(Bytes(kMergeScript), GbkLines({"-insert", "*D:/图/a.dwg", "0,0,0", "", ""}));
}

TEST_F(MergeTest, CancelledChoice) {
  ui.files.QueueOpenCancel();
  MergeChosenDwgFiles();
  ui.files.QueueOpenCancel();
  MergeChosenDwgFilesQuietly();
  EXPECT_THAT(
      Boxes(),
      ElementsAre("提示|文件处理失败！\r\n如果选择文件太多，可能无法处理。\r\n可使用选择目录的方式进行文件合并"));
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_FALSE(Exists(kMergeScript));
}

TEST_F(MergeTest, FolderTakesEveryNameEndingInDwg) {
  WriteDrawing("D:\\maps\\b.dwg", 500100, 2500000, 500110, 2500010);
  WriteDrawing("D:\\maps\\A.DWG", 500000, 2500000, 500010, 2500010);
  WriteFile("D:\\maps\\plan.xdwg", {"not a drawing"});
  WriteFile("D:\\maps\\notes.txt", {"x"});
  std::filesystem::create_directories(ui.Native("D:\\maps") / "sub.dwg");
  ui.files.QueueFolder(ui.paths.ToNative("D:\\maps").string());
  MergeDwgFolder();
  const auto listed = DwgFilesOfFolder(ui.paths.ToNative("D:\\maps").string());
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_THAT(listed[0], HasSubstr("A.DWG"));
  EXPECT_THAT(listed[1], HasSubstr("b.dwg"));
  EXPECT_THAT(listed[2], HasSubstr("plan.xdwg"));
  EXPECT_EQ(Bytes("d:\\watch.txt"), GbkLines(listed));
  EXPECT_EQ(Bytes(kMergeScript), GbkLines(MergeScriptLines(listed)));
  EXPECT_THAT(Sent(), ElementsAre("script d:\\插图.SCR\r\n"));
  EXPECT_EQ(CountOf("AcDbLine"), 2);  // the file that is no drawing is reported by the CAD
  EXPECT_EQ(Filedia(), 1);
}

TEST_F(MergeTest, FolderCancelledDoesNothing) {
  ui.files.QueueFolderCancel();
  MergeDwgFolder();
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_FALSE(Exists(kMergeScript));
}

}  // namespace
}  // namespace dravik::drawing_tools
