// The image-folder menu: choosing a recent folder, browsing for another,
// the recent list and the toolbar caption.
#include "shell/image_folder.h"

#include <gtest/gtest.h>

#include "platform/scripted.h"
#include "shell/menu_host.h"
#include "shell/menu_host_testutil.h"
#include "shell/toolbar.h"

namespace dravik::shell {
namespace {

class ImageFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frm = std::make_unique<MaiFrm>();
    List("D:\\A", "D:\\B", "D:\\C");
    ui.settings.Write("Filepath", "D:\\A");
  }
  void List(const std::string& a, const std::string& b, const std::string& c) {
    const std::string v[] = {a, b, c};
    for (int k = 1; k <= 3; ++k) {
      ui.settings.Write("Filepath" + std::to_string(k), v[k - 1]);
      host.SetRecentFolderCaption(k, v[k - 1]);
    }
  }
  std::vector<std::string> Stored() {
    return {ui.settings.Read("Filepath1"), ui.settings.Read("Filepath2"), ui.settings.Read("Filepath3")};
  }
  std::vector<std::string> Captions() {
    return {host.RecentFolderCaption(1), host.RecentFolderCaption(2), host.RecentFolderCaption(3)};
  }
  testing::ScopedRegistrations reg;
  platform::ScriptedPlatform ui;
  FCK& host = FCK::Instance();
  std::unique_ptr<MaiFrm> frm;
};

TEST_F(ImageFolderTest, AFolderAlreadyInTheListIsTakenSilentlyWhateverItsCase) {
  for (const char* chosen : {"d:\\b", "D:\\C"}) {
    ui.files.QueueFolder(chosen);
    FCK_GetfoldernameAt4_Click(host);
    EXPECT_TRUE(ui.boxes.shown.empty());
    EXPECT_EQ(ui.settings.Read("Filepath"), chosen);
    EXPECT_EQ(frm->Caption(), std::string("Dravik [Kestor]->") + chosen);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"D:\\A", "D:\\B", "D:\\C"}));
    EXPECT_EQ(Captions(), Stored());
  }
}

TEST_F(ImageFolderTest, ANewFolderGoesToTheHeadOfTheList) {
  ui.files.QueueFolder("E:\\Tiles");
  FCK_GetfoldernameAt4_Click(host);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "[Ruzedore]");
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Exclamation);
  EXPECT_EQ(ui.boxes.shown[0].text, "图像工作目录为：[E:\\Tiles]      ");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"E:\\Tiles", "D:\\A", "D:\\B"}));
  EXPECT_EQ(Captions(), Stored());
  EXPECT_EQ(ui.settings.Read("Filepath"), "E:\\Tiles");
  EXPECT_EQ(frm->Caption(), "Dravik [Kestor]->E:\\Tiles");
  // The browser was asked with its default prompt.
  EXPECT_EQ(ui.files.folderPrompts, std::vector<std::string>{"选择驱动器和目录"});
}

TEST_F(ImageFolderTest, CancellingTheBrowserChangesNothing) {
  ui.files.QueueFolderCancel();
  FCK_GetfoldernameAt4_Click(host);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
  EXPECT_EQ(ui.boxes.shown[0].text, "任务取消！");
  EXPECT_EQ(ui.settings.Read("Filepath"), "D:\\A");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"D:\\A", "D:\\B", "D:\\C"}));
}

TEST_F(ImageFolderTest, ARecentItemBecomesTheFolderAsItShowsAndTheListStays) {
  List("D:\\Maps\\2013\\Tiles\\Region7\\JPG", "...", "D:\\C");
  FCK_GetfoldernameAt_Click(host, 1);
  EXPECT_EQ(ui.settings.Read("Filepath"), "D:\\Maps\\2013\\Tiles\\Region7\\JPG");
  EXPECT_EQ(frm->Caption(), "Dravik [Kestor]->D:\\Maps\\2013\\...les\\Region7\\JPG");
  FCK_GetfoldernameAt_Click(host, 2);
  EXPECT_EQ(ui.settings.Read("Filepath"), "...");
  EXPECT_EQ(frm->Caption(), "Dravik [Kestor]->...");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"D:\\Maps\\2013\\Tiles\\Region7\\JPG", "...", "D:\\C"}));
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(ImageFolderTest, ABlankRecentItemDoesNotUnsetTheImageFolder) {
  // After a first start the second and third items are blank until the next.
  host.SetRecentFolderCaption(2, "");
  FCK_GetfoldernameAt_Click(host, 2);
  EXPECT_EQ(ui.settings.Read("Filepath"), "D:\\A");
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(ImageFolderTest, TheMenuItemsRunTheCommandsAndShowTheCaptions) {
  QMenu* menu = host.Menu("FCK_Getfoldername");
  QStringList seen;
  testing::ChooseInNextPopup({"D:\\B"}, 0, &seen);
  host.Popup("FCK_Getfoldername", QPoint(20, 20));
  EXPECT_EQ(seen, (QStringList{"D:\\A", "D:\\B", "D:\\C", "选择其它..."}));
  EXPECT_EQ(ui.settings.Read("Filepath"), "D:\\B");
  ASSERT_NE(menu, nullptr);
}

}  // namespace
}  // namespace dravik::shell
