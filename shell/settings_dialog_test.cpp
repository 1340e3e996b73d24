// The settings dialog: what it shows, what 完成 and 取消 write, the folder
// choice, and its launch from the tools menu.
#include "shell/settings_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "platform/scripted.h"
#include "shell/commands.h"
#include "shell/menu_host_testutil.h"
#include "shell/toolbar.h"
#include "testsupport/qt_app.h"

namespace dravik::shell {
namespace {

class SetingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store as the first start leaves it.
    MaiFrm frm;
    frm.Form_Load();
    ui.boxes.shown.clear();
  }
  testing::ScopedRegistrations reg;
  platform::ScriptedPlatform ui;
};

TEST_F(SetingTest, OpensOnTheStoredValues) {
  Seting d;
  const char* want[] = {"C:\\", "C:\\", "JPG", "", "114.30", "5000", "..市..区", ""};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(d.Value(k), want[k - 1]) << "Text" << k;
  EXPECT_EQ(d.windowTitle(), "设置");
  EXPECT_EQ(d.Text(7)->toolTip(), "根据此内容删减文件名、注记宗地内容、四至说明中的字。");
  bool scaleTip = false;
  for (QLabel* l : d.findChildren<QLabel*>())
    if (l->text() == "比例1：") scaleTip = l->toolTip() == "改比例尺影响到图幅号的输出";
  EXPECT_TRUE(scaleTip);
}

TEST_F(SetingTest, CancelWritesNothingAndDoneWritesAllEightAsTheyStand) {
  {
    Seting d;
    d.Text(5)->setText("117");
    d.Command4_Click();
  }
  EXPECT_EQ(ui.settings.Read("qita3"), "114.30");
  {
    Seting d;
    d.Text(5)->setText("117");
    d.Text(8)->setText("  广州市 ");
    d.Text(4)->setText("");
    d.Command3_Click();
  }
  EXPECT_EQ(ui.settings.Read("QITA3"), "117");
  EXPECT_EQ(ui.settings.Read("qita6"), "  广州市 ");
  EXPECT_EQ(ui.settings.Read("qita2"), "");
  Seting again;
  EXPECT_EQ(again.Value(5), "117");
}

// A settings file that cannot be written (its folder is a plain file here,
// which stops root as well as users): 完成 says so with the file's name and
// the dialog keeps what was typed; 取消 afterwards closes it normally.
TEST_F(SetingTest, AnUnwritableStoreIsSaidAndTheDialogKeepsWhatWasTyped) {
  const auto blocker = ui.Native("d:\\blocker");
  std::filesystem::create_directories(blocker.parent_path());
  { std::ofstream(blocker) << "x"; }
  const auto file = blocker / "Ruzedore.ini";
  platform::Current().settings = std::make_shared<platform::IniSettingsStore>(file);
  Seting d;
  d.show();
  d.Text(1)->setText("C:\\");
  d.Text(5)->setText("117");
  d.Command3_Click();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "错误");
  EXPECT_NE(ui.boxes.shown[0].text.find(file.string()), std::string::npos) << ui.boxes.shown[0].text;
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.Value(5), "117");
  d.Command4_Click();
  EXPECT_FALSE(d.isVisible());
}

// An empty support folder resets eleven settings at the next start: the
// user is told which and may go back (No keeps the dialog and writes nothing).
TEST_F(SetingTest, EmptyingTheSupportFolderWarnsBeforeSaving) {
  Seting d;
  d.show();
  d.Text(1)->setText("  ");
  d.Text(5)->setText("117");
  ui.boxes.Queue(platform::Answer::No);
  d.Command3_Click();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "警告");
  EXPECT_NE(ui.boxes.shown[0].text.find("中央子午线"), std::string::npos);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(ui.settings.Read("qita3"), "114.30");
  ui.boxes.Queue(platform::Answer::Yes);
  d.Command3_Click();
  EXPECT_EQ(ui.settings.Read("qita3"), "117");
  EXPECT_EQ(ui.settings.Read("ProgramSeting"), "  ");
}

TEST_F(SetingTest, TheFolderChoiceFillsItsBoxAndACancelKeepsIt) {
  Seting d;
  ui.files.QueueFolder("/data/支持文件");
  d.Command1_Click();
  EXPECT_EQ(d.Value(1), "/data/支持文件");
  ui.files.QueueFolderCancel();
  d.Command2_Click();
  EXPECT_EQ(d.Value(2), "C:\\");
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
  EXPECT_EQ(ui.boxes.shown[0].text, "任务取消！");
  EXPECT_EQ(ui.files.folderPrompts, (std::vector<std::string>{"选择驱动器和目录", "选择驱动器和目录"}));
}

TEST_F(SetingTest, TheToolsMenuOpensItModalAndEachOpeningReadsTheStoreAfresh) {
  std::string shown;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<Seting*>(DialogRegistry::Instance().Loaded("Seting"));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isModal());
    shown = d->Value(3);
    d->Text(3)->setText("TIF");
    d->Command3_Click();
  });
  CommandRegistry::Instance().Run("FCK_nongcunqqyjseting");
  EXPECT_EQ(shown, "JPG");
  EXPECT_EQ(ui.settings.Read("BmpFormat"), "TIF");
  testsupport::WaitFor([] { return DialogRegistry::Instance().Loaded("Seting") == nullptr; });
  EXPECT_EQ(DialogRegistry::Instance().Loaded("Seting"), nullptr);  // unloaded by 完成
}

}  // namespace
}  // namespace dravik::shell
