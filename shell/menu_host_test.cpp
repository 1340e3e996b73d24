// The menu host: its menu tree against the written one, popping menus up
// and choosing with either mouse button, the disabled items of commands not
// built yet, the dialog launchers and "设定CAD对话框".
#include "shell/menu_host.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <sstream>

#include "platform/scripted.h"
#include "shell/commands.h"
#include "shell/dock.h"
#include "shell/host/connect.h"
#include "shell/menu_host_testutil.h"
#include "shell/toolbar.h"
#include "testsupport/qt_app.h"

namespace dravik::shell {
namespace {

using testing::ChooseInNextPopup;
using testing::ScopedRegistrations;

// The menu tree as written: two blanks of indent per level, caption, a tab,
// the control name, and for array items a tab and the index.  "-" lines are
// separators; a line with ">" after its control opens a sub-menu.
const char* const kWrittenTree = R"(编辑	FCK_STSZ
  选择类	FCK_STSZ_select	>
    编  码	FCK_STSZ_bianmia
    多段线	FCK_STSZ_Tmddx
    直  线	FCK_STSZ_ZHIxian
    文  字	FCK_STSZ_wenzhi
    图  块	FCK_STSZ_tukuai
    颜  色	FCK_STSZ_yanse
    单  点	FCK_STSZ_dandian
    图  层	FCK_STSZ_tucheng
    填  充	FCK_STSZ_tianchong
    按字符串	FCK_STSZ_selectanzhifuquan
  转换类	FCK_STSZ_转换类	>
    曲线->直线	FCK_STSZ_直曲线转换_曲线直线	0
    直线->曲线	FCK_STSZ_直曲线转换_曲线直线	1
    圆<->点	FCK_STSZ_qitagongnengYuanzhuandian
    点<->块	FCK_STSZ_qitagongnengYuandianzhuankuai
    弧转线段	FCK_STSZ_qitagongnenghuzhuanxianduan
    线型换向	FCK_STSZ_qitagongnengxianxinghuanxiang
    CASS控制点	FCK_STSZ_转换类_CASS控制点	>
      三角点[5秒]	FCK_STSZ_转换类_CASS控制点_展点	0
      导线点	FCK_STSZ_转换类_CASS控制点_展点	1
      非埋石点	FCK_STSZ_转换类_CASS控制点_展点	2
      埋石点	FCK_STSZ_转换类_CASS控制点_展点	3
  -	FCK_STSZ_fenge5
  合并宗地[合集]	FCK_STSZ_hebingzhongdi
  求面相交[交集]	FCK_STSZ_qiumianxiangjiao
  裁切宗地[差集]	FCK_STSZ_chaiqiezhongdi
  -	FCK_STSZ_fenge1
  查重复数据	FCK_STSZ_查重复数据
  生成文件列表	FCK_STSZ_生成文件列表
  去文件空行	FCK_STSZ_去文件空行
  文本文件合并	FCK_STSZ_文本文件合并
  -	FCK_STSZ_chaxunlei
  注记图号	FCK_CASS编图_注记图号
  输出图面文字	FCK_STSZ_输出图面文字
  注记序号	FCK_CASS编图_注记序号
  加250*200图框	FCK_CASS编图_加入图幅外框
  生成打印图框	FCK_CASS编图_生成打印图框
  绘正四边形	FCK_shujuchuli_duobianxing
  -	FCK_STSZ_fenge4
  修改线宽度	FCK_shujuchuli_xiugaixiankuandu
  文字修改	FCK_shujuchuli_文字修改
  图像裁剪	FCK_STSZ_tuxiangcaijian
  属性刷[CAD]	FCK_STSZ_shuxingcha
  属性配赋	FCK_STSZ_qitagongnengshuxingpeifu
工具	FCK_STSZ_zhidonghua
  精度统计	FCK_STSZ_zhiliangtongji	>
    1处理平面数据	FCK_STSZ_chulipingmin
    2统计平面数据	FCK_STSZ_tongjipinmian
    3数据统计【分幅4乘5】	FCK_STSZ_shujufenfu
    高程统计【人工】	FCK_STSZ_gaochengtongjirengong
    高程统计【自动】	FCK_STSZ_gaochengtongjizhidong
  -	FCK_STSZ_zhidonghua_fenge3
  设定CAD对话框	FCK_STSZ_duihuakuangfs
  图像边框显示设定	FCK_STSZ_tuxiangbiankuang
  -	FCK_STSZ_zhidonghua_fenge4
  合并多个DWG文件	FCK_STSZ_hebingduogeDWGwj
  报批坐标文件输出	FCK_shujuchuli_baopiwenjianshuchu
  -	FCK_STSZ_qitagongneng_fenge1
  |检查记录器	FCK_STSZ_jianchajilvqi
  |处理线坐标	FCK_STSZ_chulixianzhubiao
  |投影计算	FCK_STSZ_taoyingjishuan
  |图形质量控制	FCK_STSZ_图形质量控制
  |面积分析工具	FCK_STSZ_mianjifenxi
  |坐标放样计算	FCK_STSZ_zhubiaofangyangjishuan
  |常用计算	FCK_STSZ_Ijiaojishuan_常用计算
  |I角计算	FCK_STSZ_Ijiaojishuan
  -	FCK_STSZ_zhidonghua_fenge5
  获取组码	FCK_STSZ_huoquzhuma
  显示扩展属性	FCK_STSZ_kuozhanshuxing
  输出扩展属性	FCK_STSZ_shuchukuozhanshuxing
  -	FCK_fenge2
  软件设定	FCK_nongcunqqyjseting
影像插入	FCK_YXCR
  按序列文件	FCK_YXCR_anxuliewenjian
  图上指定范围	FCK_YXCR_tushangzhidingfanwei
目录	FCK_Getfoldername
  	FCK_GetfoldernameAt1
  	FCK_GetfoldernameAt2
  	FCK_GetfoldernameAt3
  选择其它...	FCK_GetfoldernameAt4
CASS	FCK_CASS编图
  惯用PGP	FCK_CASS编图_惯用PGP
  -	FCK_CASS编图_fenge1
  |地形图注记修改	FCK_STSZ_地形图注记修改
  植被抽稀[CASS格式]	FCK_STSZ_植被抽稀
  文字遮盖[多个]	FCK_STSZ_文字遮盖
  -	FCK_CASS编图_fenge2
  等高线内插高程	FCK_STSZ_等高线内插高程
  高程加一常数	FCK_STSZ_高程加一常数
  恢复高程点位_自动	FCK_STSZ_恢复高程点位_自动
  恢复高程点位_手工	FCK_STSZ_恢复高程点位_手工
  -	FCK_CASS编图_fenge6
  CASS移高程注记	FCK_STSZ_piliangyigaocheng
  CASS移植被符号	FCK_STSZ_piliangyizhibeifuhao
  手工处理注记	FCK_STSZ_手工处理注记
  -	FCK_CASS编图_fenge7
  注记水面高程	FCK_CASS编图_注记水面高程
  鱼字加括号	FCK_CASS编图_鱼字加括号
  添加围墙门	FCK_CASS编图_添加围墙门
  地物反向(圆)	FCK_CASS_编图_地物反向
  -	FCK_CASS编图_fenge3
  坐标注记 [纵横式]	FCK_CASS编图_坐标注记纵横式
  标线坐标 [引线式]	FCK_CASS编图_坐标注记引线式
  -	FCK_CASS编图_fenge4
  面积统计 [系统]	FCK_CASS编图_面积统计_系统
  面积统计 [公式]	FCK_CASS编图_面积统计_公式
  面积核对 [系统与公式]	FCK_CASS编图_面积核对
  缩放到批定面积[增大]	FCK_CASS编图_suofangdaozhiding
消隐	FCK_消隐
  删除全部消隐	FCK_消隐_删除全部消隐
  删除个别消隐	FCK_消隐_删除个别消隐
dov资	FCK_dov资
  dov字[]号	FCK_dov资_dov字号
  dov资[]号	FCK_dov资_dov资号
vu整理	FCK_vu整理
  插入规划地形图[点选]	FCK_vu整理_插入规划地形图
  打开国土地形图[注记]	FCK_vu整理_打开数字化图
DWG合并	fck_DWG合并
  直接选择DWG文件	fck_DWG合并_直接选择
  选择DWG所在目录	fck_DWG合并_选择目录
)";

// The built menus written the same way.
void Describe(QMenu* menu, int depth, std::string& out) {
  // Goes depth first in menu order, so a sub-menu's items follow its own line one level deeper.
  // The caller starts at depth 1: the items of a top-level menu get two blanks, those of its
  // sub-menus four.
  for (QAction* a : menu->actions()) {
    out += std::string(depth * 2, ' ');
    if (a->isSeparator()) {
      // Separators are compared by control name as well, so two that changed places show up as a
      // difference.
      out += "-\t" + a->objectName().toStdString() + "\n";
    } else if (a->menu()) {
      // The control name is read from the sub-menu's QMenu, not from the action that opens it;
      // that action's own object name is not compared.
      out += a->text().toStdString() + "\t" + a->menu()->objectName().toStdString() + "\t>\n";
      Describe(a->menu(), depth + 1, out);
    } else {
      out += a->text().toStdString() + "\t" + a->objectName().toStdString();
      // toInt gives 0 for a property that was never set, so a plain item has to carry a negative
      // index. Without one it would be written with a trailing tab and 0 and no longer match the
      // tree.
      const int index = a->property("index").toInt();
      if (index >= 0) out += "\t" + std::to_string(index);
      out += "\n";
    }
  }
}

// The host and the two registries are shared by the whole process and outlive a test. The fixture
// therefore resets the captions, the application server and the connection hooks itself, and
// leaves the test's commands and dialogs to the destructor of reg.
class FckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The written tree has the three recent-folder items with empty captions, so a caption left by
    // an earlier test would make those lines differ.
    for (int k = 1; k <= 3; ++k) FCK::Instance().SetRecentFolderCaption(k, "");
    host::SetApplicationServer(nullptr);
  }
  void TearDown() override { host::SetConnectUi({}); }
  // Declared before ui on purpose: members are made in this order, so the Qt application exists
  // before the scripted platform, and the registrations are taken back after the platform is gone.
  ScopedRegistrations reg;
  platform::ScriptedPlatform ui;
};

TEST_F(FckTest, TheMenuTreeIsTheWrittenOne) {
  std::string built;
  for (const auto& name : FCK::MenuNames()) {
    QMenu* m = FCK::Instance().Menu(name);
    ASSERT_NE(m, nullptr) << name;
    // The title line is written here without indent, because Describe only writes what is inside a
    // menu.
    built += m->title().toStdString() + "\t" + m->objectName().toStdString() + "\n";
    Describe(m, 1, built);
  }
  // Line by line, so that a difference names its place.
  std::istringstream want(kWrittenTree), got(built);
  std::string w, g;
  int line = 0;
  // The written tree leads the loop. A built tree that ends early stops the test at that line,
  // while a differing line is only noted and the comparison goes on. Items left over at the end of
  // the built tree are caught after the loop.
  while (std::getline(want, w)) {
    ++line;
    ASSERT_TRUE(std::getline(got, g)) << "menu ends before line " << line << ": " << w;
    EXPECT_EQ(g, w) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, g)) << "extra item: " << g;
  EXPECT_EQ(FCK::MenuNames().size(), 9u);
}

// The same QAction is checked before and after its command registers, so the host has to update
// the items of a menu it has already built; an enabled state fixed at building time would fail
// here.
TEST_F(FckTest, ItemsOfCommandsNotBuiltAreDisabledUntilTheyRegister) {
  QMenu* edit = FCK::Instance().Menu("FCK_STSZ");
  QAction* merge = edit->findChild<QAction*>("FCK_STSZ_hebingzhongdi");
  ASSERT_NE(merge, nullptr);
  QStringList seen;
  // Has to come before Popup, which does not return until the menu closes: the queued step runs
  // inside the menu's own event loop. The empty path notes the captions and closes the menu with
  // Escape.
  ChooseInNextPopup({}, 0, &seen);
  FCK::Instance().Popup("FCK_STSZ", QPoint(100, 100));
  EXPECT_FALSE(merge->isEnabled());
  // Separators count as entries: 0 is 选择类, 1 is 转换类, 2 is the separator, 3 is the merge item.
  // value() gives an empty string if fewer were recorded, so a short list fails the check and does
  // not crash.
  EXPECT_EQ(seen.value(3), "合并宗地[合集]");

  reg.Command("FCK_STSZ_hebingzhongdi");
  ChooseInNextPopup({"合并宗地[合集]"});
  FCK::Instance().Popup("FCK_STSZ", QPoint(100, 100));
  EXPECT_TRUE(merge->isEnabled());
  EXPECT_EQ(reg.runs, std::vector<std::string>{"FCK_STSZ_hebingzhongdi"});
}

// Three popups must leave exactly two runs, in the order of choice: the right-button choice first,
// then the left-button one. The third is closed with Escape and adds nothing.
TEST_F(FckTest, AnItemIsChosenWithEitherButtonAndItsCommandHasRunWhenThePopupReturns) {
  reg.Command("FCK_消隐_删除全部消隐");
  reg.Command("FCK_消隐_删除个别消隐");
  ChooseInNextPopup({"删除个别消隐"}, Qt::RightButton);
  FCK::Instance().Popup("FCK_消隐", QPoint(50, 50));
  ChooseInNextPopup({"删除全部消隐"}, Qt::LeftButton);
  FCK::Instance().Popup("FCK_消隐", QPoint(50, 50));
  ChooseInNextPopup({});  // closed without a choice
  FCK::Instance().Popup("FCK_消隐", QPoint(50, 50));
  EXPECT_EQ(reg.runs, (std::vector<std::string>{"FCK_消隐_删除个别消隐", "FCK_消隐_删除全部消隐"}));
}

// Each path entry names the item to take one level further down. The two conversion items share
// one control name, so only the index tells them apart: 直线->曲线 is recorded with #1 and 曲线->直线 with
// #0.
TEST_F(FckTest, ArrayItemsPassTheirIndexThroughSubMenus) {
  reg.Command("FCK_STSZ_直曲线转换_曲线直线");
  reg.Command("FCK_STSZ_转换类_CASS控制点_展点");
  ChooseInNextPopup({"转换类", "直线->曲线"});
  FCK::Instance().Popup("FCK_STSZ", QPoint(10, 10));
  ChooseInNextPopup({"转换类", "曲线->直线"});
  FCK::Instance().Popup("FCK_STSZ", QPoint(10, 10));
  ChooseInNextPopup({"转换类", "CASS控制点", "埋石点"});
  FCK::Instance().Popup("FCK_STSZ", QPoint(10, 10));
  EXPECT_EQ(reg.runs, (std::vector<std::string>{"FCK_STSZ_直曲线转换_曲线直线#1", "FCK_STSZ_直曲线转换_曲线直线#0",
                                                "FCK_STSZ_转换类_CASS控制点_展点#3"}));
}

// A dialog of another subsystem, as it places itself when it loads.
class DockedDialog : public QWidget {
 public:
  // The counter goes up once for each window made, which lets a test tell a reused dialog from a
  // new one. With a null dock function the window does not place itself, and its position is left
  // to the launcher.
  explicit DockedDialog(void (*dock)(QWidget*), int* loads) {
    resize(300, 200);
    ++*loads;
    if (dock) dock(this);
  }
};

// Follows one launcher from disabled through launch, relaunch and close to a second load. The
// expected position uses 15 twips to the pixel: 2350 / 15 is 156.67, rounded to 157, and 600 / 15
// is 40.
TEST_F(FckTest, LaunchersAreDisabledUntilTheirDialogIsRegisteredAndEachDialogExistsOnce) {
  QMenu* tools = FCK::Instance().Menu("FCK_STSZ_zhidonghua");
  QAction* projection = tools->findChild<QAction*>("FCK_STSZ_taoyingjishuan");
  ChooseInNextPopup({});
  FCK::Instance().Popup("FCK_STSZ_zhidonghua", QPoint(10, 10));
  EXPECT_FALSE(projection->isEnabled());
  // The settings dialog is the shell's own and is always there.
  EXPECT_TRUE(tools->findChild<QAction*>("FCK_nongcunqqyjseting")->isEnabled());

  int loads = 0;
  reg.Dialog("HDcal", [&] { return new DockedDialog(&DockUnderToolbar, &loads); });
  auto& commands = CommandRegistry::Instance();
  EXPECT_TRUE(commands.Enabled("FCK_STSZ_taoyingjishuan"));
  commands.Run("FCK_STSZ_taoyingjishuan");
  // The second run has to find the loaded dialog and not call the factory again, so loads stays at
  // 1.
  commands.Run("FCK_STSZ_taoyingjishuan");
  QWidget* hdcal = DialogRegistry::Instance().Loaded("HDcal");
  ASSERT_NE(hdcal, nullptr);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(hdcal->isVisible());
  EXPECT_TRUE(hdcal->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Under the toolbar as it stands at start-up: 1500 + 850 twips down, 600 across.
  EXPECT_EQ(hdcal->pos(), QPoint(40, 157));

  // Closed with its close box it is unloaded; the next launch loads it afresh.
  hdcal->close();
  // The registry may let go of the closed window only once events are processed, so the test waits
  // for that before launching again. The pointer hdcal must not be used from here on.
  testsupport::WaitFor([&] { return DialogRegistry::Instance().Loaded("HDcal") == nullptr; });
  commands.Run("FCK_STSZ_taoyingjishuan");
  EXPECT_EQ(loads, 2);
}

TEST_F(FckTest, TheLandApprovalDialogLaunchedTwiceIsOneWindowFlushWithTheScreensRightEdge) {
  int loads = 0;
  // No dock function is passed, so the position checked below can only come from the launcher.
  reg.Dialog("YDBP", [&] { return new DockedDialog(nullptr, &loads); });
  auto& commands = CommandRegistry::Instance();
  commands.Run("FCK_shujuchuli_baopiwenjianshuchu");
  commands.Run("FCK_shujuchuli_baopiwenjianshuchu");
  EXPECT_EQ(loads, 1);
  QWidget* ydbp = DialogRegistry::Instance().Loaded("YDBP");
  ASSERT_NE(ydbp, nullptr);
  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  // QRect::right() is left + width - 1, hence the + 1: on a screen 1920 wide the frame's last
  // column is 1919. The frame geometry is used so that the window border counts too.
  EXPECT_EQ(ydbp->frameGeometry().right() + 1, screenWidth);
  EXPECT_EQ(ydbp->y(), 100);  // the toolbar's Top, 1500 twips
}

TEST_F(FckTest, AModalLauncherWaitsForItsDialogWhileAModelessOneStaysOpen) {
  int loads = 0;
  reg.Dialog("HDcal", [&] { return new DockedDialog(&DockUnderToolbar, &loads); });
  bool closedByUser = false;
  reg.Dialog("zbfy", [&] {
    auto* d = new QDialog;
    // The timer is started before the dialog is shown and fires in the event loop that the modal
    // launch runs. With d as its context object it is dropped if the dialog is deleted first.
    QTimer::singleShot(50, d, [d, &closedByUser] {
      closedByUser = true;
      d->close();
    });
    return d;
  });
  auto& commands = CommandRegistry::Instance();
  commands.Run("FCK_STSZ_taoyingjishuan");
  commands.Run("FCK_STSZ_zhubiaofangyangjishuan");
  EXPECT_TRUE(closedByUser);  // Run returned only after the modal dialog closed
  // The modeless dialog was opened before the modal one and must still be loaded, visible and
  // enabled after it.
  QWidget* hdcal = DialogRegistry::Instance().Loaded("HDcal");
  ASSERT_NE(hdcal, nullptr);
  EXPECT_TRUE(hdcal->isVisible());
  EXPECT_TRUE(hdcal->isEnabled());
}

// One key is written as QiTa5 and read back as qita5 through the host and as QITA5 from the
// platform's settings. That shows both use one store and that the case of a key does not matter;
// an unknown key reads as empty text.
TEST_F(FckTest, TheSettingsStoreThroughTheMenuHostIsTheProgramsStore) {
  FCK::Instance().save_ini("QiTa5", "..市..区");
  EXPECT_EQ(FCK::Instance().load_ini("qita5"), "..市..区");
  EXPECT_EQ(ui.settings.Read("QITA5"), "..市..区");
  EXPECT_EQ(FCK::Instance().load_ini("never written"), "");
}

}  // namespace
}  // namespace dravik::shell
