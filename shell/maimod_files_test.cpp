#include "shell/maimod_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/scripted.h"
#include "shell/host/error.h"

namespace dravik::shell::MaiMod {
namespace {

using ::testing::ElementsAre;

std::string Nul() { return std::string(1, '\0'); }

TEST(MaiModSplitMultiSelect, OneFileSeveralFilesAndADriveRoot) {
  const struct {
    std::string buffer;
    int last;
    std::vector<std::string> files;
  } cases[] = {
      {"C:\\a\\b.dwg" + Nul() + std::string(200, ' '), 0, {"C:\\a\\b.dwg"}},
      {"C:\\a\\b.dwg" + Nul(), 0, {"C:\\a\\b.dwg"}},
      {"C:\\a" + Nul() + "x.dwg" + Nul() + "y.dwg" + Nul() + Nul() + "   ", 1, {"C:\\a\\x.dwg", "C:\\a\\y.dwg"}},
      {"C:\\" + Nul() + "x.dwg" + Nul() + "y.dwg" + Nul() + Nul(), 1, {"C:\\x.dwg", "C:\\y.dwg"}},
      {"/home/u/图" + Nul() + "x.dwg" + Nul() + "y.dwg" + Nul() + "z.dwg" + Nul() + Nul(),
       2,
       {"/home/u/图/x.dwg", "/home/u/图/y.dwg", "/home/u/图/z.dwg"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitMultiSelect(c.buffer), c.last);
    EXPECT_EQ(SelectedFiles, c.files);
  }
  EXPECT_THROW(SplitMultiSelect(""), host::HostError);
}

class MaiModDialogs : public ::testing::Test {
 protected:
  // An existing file on a test drive; its Windows path.
  std::string Touch(const std::string& windowsPath) {
    std::ofstream(ui_.paths.ForWriting(windowsPath)) << "x";
    return windowsPath;
  }
  platform::ScriptedPlatform ui_;
};

TEST_F(MaiModDialogs, OpenDialogResultSplitsIntoTheChosenFiles) {
  ui_.files.QueueOpen({Touch("D:\\x.dwg"), Touch("D:\\y.dwg")});
  const std::string buffer = ShowOpenDialog(0, "打开", "*.DWG", 1, 255);
  EXPECT_EQ(buffer, "D:\\" + Nul() + "x.dwg" + Nul() + "y.dwg" + Nul() + Nul());
  EXPECT_EQ(SplitMultiSelect(buffer), 1);
  EXPECT_THAT(SelectedFiles, ElementsAre("D:\\x.dwg", "D:\\y.dwg"));
  ASSERT_EQ(ui_.files.openRequests.size(), 1u);
  EXPECT_EQ(ui_.files.openRequests[0].filters[0].name, "All Surported Files");
  EXPECT_EQ(ui_.files.openRequests[0].filters[0].patterns, "*.DWG");
  EXPECT_TRUE(ui_.files.openRequests[0].multiple);

  ui_.files.QueueOpenCancel();
  EXPECT_EQ(ShowOpenDialog(0, "打开", "*.DWG", 1, 255), "");
}

TEST_F(MaiModDialogs, ALongSelectionComesBackWhole) {
  // Forty files with long Chinese names: far beyond the old 254-byte buffer.
  std::vector<std::string> files;
  for (int i = 0; i < 40; ++i) files.push_back(Touch("D:\\第" + std::to_string(i) + "幅地形图数据整理结果.dwg"));
  ui_.files.QueueOpen(files);
  const std::string buffer = ShowOpenDialog(0, "打开", "*.DWG", 1, 255);
  EXPECT_GT(buffer.size(), 1000u);
  EXPECT_EQ(SplitMultiSelect(buffer), 39);
  EXPECT_EQ(SelectedFiles, files);
}

TEST_F(MaiModDialogs, FolderBrowserPromptAndCancel) {
  ui_.files.QueueFolder("D:\\影像\\2013年");
  ui_.files.QueueFolderCancel();
  EXPECT_EQ(BrowseForFolder(), "D:\\影像\\2013年");
  EXPECT_EQ(BrowseForFolder("选择图像目录"), "");
  EXPECT_THAT(ui_.files.folderPrompts, ElementsAre("选择驱动器和目录", "选择图像目录"));
}

TEST_F(MaiModDialogs, TextFileDialogTakesOnlyAnExistingFile) {
  Touch("d:\\zb.txt");
  ui_.files.QueueSave("d:\\typed-but-missing.txt");
  ui_.files.QueueSave("d:\\zb.txt");
  EXPECT_EQ(ShowSaveTxtDialog(), "d:\\zb.txt");
  const auto& req = ui_.files.saveRequests.at(0);
  EXPECT_EQ(req.title, "保存文件的路径及文件名...");
  ASSERT_EQ(req.filters.size(), 2u);
  EXPECT_EQ(req.filters[0].name, "文本文件 (*.TXT)");
  EXPECT_EQ(req.filters[1].patterns, "*.*");
  EXPECT_TRUE(req.fileMustExist);
  EXPECT_FALSE(req.startFolder.empty());

  ui_.files.QueueSaveCancel();
  EXPECT_EQ(ShowSaveTxtDialog(), "");
}

// A dialog that fails inside, as a broken desktop might.
class FailingDialogs : public platform::FileDialogs {
 public:
  std::vector<std::string> OpenFiles(const platform::OpenRequest&) override { return {}; }
  std::optional<std::string> SaveFile(const platform::SaveRequest&) override { throw std::runtime_error("broken"); }
  std::optional<std::string> BrowseFolder(const std::string&) override { return std::nullopt; }
};

TEST_F(MaiModDialogs, AFailingTextFileDialogSaysSoAndGivesNothing) {
  auto services = ui_.services();
  services.files = std::make_shared<FailingDialogs>();
  platform::ScopedServices failing(services);
  EXPECT_EQ(ShowSaveTxtDialog(), "");
  EXPECT_THAT(ui_.transcript.Lines(), ElementsAre("[MsgBox] Dravik | Critical OK | 未知原因导致操作失败! -> OK"));
}

}  // namespace
}  // namespace dravik::shell::MaiMod
