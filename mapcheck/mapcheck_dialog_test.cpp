// The map checking dialog: its window, buttons and menus, what they run,
// and the progress display.
#include "mapcheck/mapcheck_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <set>

#include "mapcheck/mapcheck_controls.h"
#include "mapcheck/mapcheck_testutil.h"
#include "mapcheck/registration.h"
#include "shell/commands.h"
#include "shell/toolbar_shared.h"
#include "testsupport/qt_app.h"

namespace dravik::mapcheck {
namespace {

using shell::TwipsToPixels;
using ::testing::ElementsAre;

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testsupport::EnsureQtApp();
    RegisterMapcheckCommands();
  }
  static QMenu* MenuOf(const MAPcheck& w, const QString& caption) {
    for (QAction* a : w.MenuBar()->actions())
      if (a->text() == caption) return a->menu();
    return nullptr;
  }
};

TEST_F(DialogTest, WindowButtonsAndMenus) {
  MAPcheck w;
  EXPECT_EQ(w.objectName(), "MAPcheck");
  EXPECT_EQ(w.windowTitle(), "CASS地形图质量检查");
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  auto* client = w.findChild<QWidget*>("client");
  ASSERT_NE(client, nullptr);
  // The design's size, wider only as far as the menu titles need at this
  // machine's fonts.
  EXPECT_EQ(client->height(), TwipsToPixels(1920));
  EXPECT_EQ(client->width(), std::max(TwipsToPixels(6420), w.MenuBar()->sizeHint().width()));

  for (const ButtonControl& b : MapcheckButtons()) {
    QPushButton* button = w.Button(b.control);
    ASSERT_NE(button, nullptr) << b.control;
    EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
    EXPECT_EQ(button->geometry(),
              QRect(TwipsToPixels(b.left), TwipsToPixels(b.top), TwipsToPixels(b.width), TwipsToPixels(375)));
  }
  EXPECT_EQ(w.Button("Command8")->text(), "地形图质量控制");
  EXPECT_EQ(w.Button("Command9")->geometry().topLeft(), QPoint(TwipsToPixels(4170), TwipsToPixels(1050)));
  EXPECT_EQ(w.Button("Command1")->toolTip(), "检查当前图形数据的属性正确性[需设定CASS安装目录]，ESC可退出。");
  EXPECT_EQ(w.Label1()->text(), "处理进度:");
  EXPECT_EQ(w.ProgressBar1()->objectName(), "ProgressBar1");

  QStringList bar;
  for (QAction* a : w.MenuBar()->actions()) bar << a->text();
  EXPECT_EQ(bar, (QStringList{"|房屋", "线处理", "注记", "等高线", "高程", "控制点", "植被", "实体转换", "过滤选择"}));
  // Every title shows in the bar itself, none behind its "»".
  w.show();
  for (QAction* a : w.MenuBar()->actions()) {
    const QRect title = w.MenuBar()->actionGeometry(a);
    EXPECT_TRUE(!title.isEmpty() && w.MenuBar()->rect().contains(title)) << a->text().toStdString();
  }
  QMenu* notes = MenuOf(w, "注记");
  ASSERT_NE(notes, nullptr);
  std::vector<int> classes;
  for (QAction* a : notes->actions())
    if (a->menu()) classes.push_back(static_cast<int>(a->menu()->actions().size()));
  EXPECT_THAT(classes, ElementsAre(3, 11, 13, 5, 2));
  EXPECT_EQ(notes->actions().front()->text(), "注记合并");
  EXPECT_EQ(notes->actions().back()->text(), "文字自动归类");
  EXPECT_EQ(MenuOf(w, "|房屋")->actions().size(), 10);
  EXPECT_EQ(w.MenuItem("Autocad_jmd_cjz")->text(), "查”建“字");
  EXPECT_EQ(w.MenuItem("autocad_glsz_szjian")->text(), "选择“建”");
}

TEST_F(DialogTest, DocksUnderTheToolbarOnTop) {
  MAPcheck w;
  // Under the toolbar as it stands at start-up: 600 twips across, 1500 + 850 down.
  EXPECT_EQ(w.pos(), QPoint(40, 157));
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Every command this subsystem registers stands behind a control of the
// dialog, and every control of this subsystem has its command.
TEST_F(DialogTest, RegisteredCommandsMatchTheControls) {
  std::set<std::string> controls;
  for (const auto& b : MapcheckButtons()) controls.insert(CommandName(b.control));
  for (const auto& m : MapcheckMenus())
    if (m.kind == MenuControl::Kind::Item) controls.insert(CommandName(m.control));
  for (const auto& name : shell::CommandRegistry::Instance().Names())
    if (name.rfind("MAPcheck_", 0) == 0) EXPECT_TRUE(controls.count(name)) << name;
  for (const char* control : {"Command1", "Command7", "Command8", "autocad_glsz_szjian", "autocad_glsz_szcs",
                              "autocad_glsz_szjf", "autocad_glsz_szpf", "autocad_glsz_szzdwz", "autocad_glsz_bmsst",
                              "autocad_glsz_stbz", "autocad_STZH_xzd", "autocad_stzh_hdqlw", "autocad_STZH_hdzss",
                              "autocad_stzh_kzss", "autocad_stzh_kuantihuan", "autocad_stzh_pisxztc"})
    EXPECT_TRUE(shell::CommandRegistry::Instance().Has(CommandName(control))) << control;
  EXPECT_TRUE(shell::DialogRegistry::Instance().Has("MAPcheck"));
}

TEST_F(DialogTest, ControlsOfUnregisteredCommandsAreDisabledUntilRegistered) {
  MAPcheck w;
  w.RefreshEnabled();
  EXPECT_TRUE(w.Button("Command8")->isEnabled());
  EXPECT_TRUE(w.MenuItem("autocad_glsz_bmsst")->isEnabled());
  EXPECT_FALSE(w.Button("Command6")->isEnabled());
  EXPECT_FALSE(w.MenuItem("Autocad_jmd_zgcl")->isEnabled());
  EXPECT_FALSE(w.MenuItem("autocad_zj_jtzj_qlmczj")->isEnabled());

  int button = 0, item = 0;
  auto& commands = shell::CommandRegistry::Instance();
  commands.Register("MAPcheck_Command6", [&](int) { ++button; });
  commands.Register("MAPcheck_autocad_zj_jtzj_qlmczj", [&](int) { ++item; });
  w.RefreshEnabled();
  EXPECT_TRUE(w.Button("Command6")->isEnabled());
  w.Button("Command6")->click();
  w.MenuItem("autocad_zj_jtzj_qlmczj")->trigger();
  EXPECT_EQ(button, 1);
  EXPECT_EQ(item, 1);
  commands.Unregister("MAPcheck_Command6");
  commands.Unregister("MAPcheck_autocad_zj_jtzj_qlmczj");
}

TEST_F(DialogTest, ProgressAndTheOpenWindowLink) {
  {
    MAPcheck w;
    EXPECT_EQ(OpenWindow(), &w);
    {
      LoopProgress progress(200);
      for (int i = 0; i < 3; ++i) progress.Step();
      EXPECT_EQ(w.ProgressBar1()->maximum(), 200);
      EXPECT_EQ(w.ProgressBar1()->value(), 2);  // shown once a percent
      progress.Step();
      EXPECT_EQ(w.ProgressBar1()->value(), 4);
    }
    EXPECT_EQ(w.ProgressBar1()->value(), 0);  // emptied when the loop ends
  }
  EXPECT_EQ(OpenWindow(), nullptr);
}

TEST_F(DialogTest, LaunchedOnceAndUnloadedWhenClosed) {
  auto& dialogs = shell::DialogRegistry::Instance();
  ASSERT_TRUE(dialogs.Show("MAPcheck", shell::ShowMode::Modeless));
  QWidget* first = dialogs.Loaded("MAPcheck");
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  ASSERT_TRUE(dialogs.Show("MAPcheck", shell::ShowMode::Modeless));
  EXPECT_EQ(dialogs.Loaded("MAPcheck"), first);
  first->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(dialogs.Loaded("MAPcheck"), nullptr);
  EXPECT_EQ(OpenWindow(), nullptr);
}

// A menu item runs its command on the drawing.
class DialogOnDrawingTest : public MapcheckTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::EnsureQtApp();
    RegisterMapcheckCommands();
  }
};

TEST_F(DialogOnDrawingTest, MenuItemRunsItsCommand) {
  MAPcheck w;
  auto circle = Circle("0", 0, 0, 2);
  user.Queue(cad::Answer::HandleSel({circle->Handle()}));
  w.MenuItem("autocad_STZH_xzd")->trigger();  // 圆转点
  EXPECT_TRUE(circle->Erased());
  EXPECT_EQ(CountOf("AcDbPoint"), 1);
}

}  // namespace
}  // namespace dravik::mapcheck
