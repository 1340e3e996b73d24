#include "shell/menu_host.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <stdexcept>

#include "shell/alias_file.h"
#include "shell/commands.h"
#include "shell/dock.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/image_folder.h"
#include "shell/settings.h"
#include "shell/settings_dialog.h"

namespace dravik::shell {

namespace {

// The menu tree.  depth 0 starts a top-level menu; a Sub entry opens a
// sub-menu whose items follow one level deeper; "-" is a separator line.
enum class Kind { Menu, Sub, Item, Separator };
struct Entry {
  int depth;
  Kind kind;
  const char* caption;
  const char* control;
  int index = -1;
};

// clang-format off
const Entry kTree[] = {
    {0, Kind::Menu, "编辑", "FCK_STSZ"},
    {1, Kind::Sub, "选择类", "FCK_STSZ_select"},
    {2, Kind::Item, "编  码", "FCK_STSZ_bianmia"},
    {2, Kind::Item, "多段线", "FCK_STSZ_Tmddx"},
    {2, Kind::Item, "直  线", "FCK_STSZ_ZHIxian"},
    {2, Kind::Item, "文  字", "FCK_STSZ_wenzhi"},
    {2, Kind::Item, "图  块", "FCK_STSZ_tukuai"},
    {2, Kind::Item, "颜  色", "FCK_STSZ_yanse"},
    {2, Kind::Item, "单  点", "FCK_STSZ_dandian"},
    {2, Kind::Item, "图  层", "FCK_STSZ_tucheng"},
    {2, Kind::Item, "填  充", "FCK_STSZ_tianchong"},
    {2, Kind::Item, "按字符串", "FCK_STSZ_selectanzhifuquan"},
    {1, Kind::Sub, "转换类", "FCK_STSZ_转换类"},
    {2, Kind::Item, "曲线->直线", "FCK_STSZ_直曲线转换_曲线直线", 0},
    {2, Kind::Item, "直线->曲线", "FCK_STSZ_直曲线转换_曲线直线", 1},
    {2, Kind::Item, "圆<->点", "FCK_STSZ_qitagongnengYuanzhuandian"},
    {2, Kind::Item, "点<->块", "FCK_STSZ_qitagongnengYuandianzhuankuai"},
    {2, Kind::Item, "弧转线段", "FCK_STSZ_qitagongnenghuzhuanxianduan"},
    {2, Kind::Item, "线型换向", "FCK_STSZ_qitagongnengxianxinghuanxiang"},
    {2, Kind::Sub, "CASS控制点", "FCK_STSZ_转换类_CASS控制点"},
    {3, Kind::Item, "三角点[5秒]", "FCK_STSZ_转换类_CASS控制点_展点", 0},
    {3, Kind::Item, "导线点", "FCK_STSZ_转换类_CASS控制点_展点", 1},
    {3, Kind::Item, "非埋石点", "FCK_STSZ_转换类_CASS控制点_展点", 2},
    {3, Kind::Item, "埋石点", "FCK_STSZ_转换类_CASS控制点_展点", 3},
    {1, Kind::Separator, "-", "FCK_STSZ_fenge5"},
    {1, Kind::Item, "合并宗地[合集]", "FCK_STSZ_hebingzhongdi"},
    {1, Kind::Item, "求面相交[交集]", "FCK_STSZ_qiumianxiangjiao"},
    {1, Kind::Item, "裁切宗地[差集]", "FCK_STSZ_chaiqiezhongdi"},
    {1, Kind::Separator, "-", "FCK_STSZ_fenge1"},
    {1, Kind::Item, "查重复数据", "FCK_STSZ_查重复数据"},
    {1, Kind::Item, "生成文件列表", "FCK_STSZ_生成文件列表"},
    {1, Kind::Item, "去文件空行", "FCK_STSZ_去文件空行"},
    {1, Kind::Item, "文本文件合并", "FCK_STSZ_文本文件合并"},
    {1, Kind::Separator, "-", "FCK_STSZ_chaxunlei"},
    {1, Kind::Item, "注记图号", "FCK_CASS编图_注记图号"},
    {1, Kind::Item, "输出图面文字", "FCK_STSZ_输出图面文字"},
    {1, Kind::Item, "注记序号", "FCK_CASS编图_注记序号"},
    {1, Kind::Item, "加250*200图框", "FCK_CASS编图_加入图幅外框"},
    {1, Kind::Item, "生成打印图框", "FCK_CASS编图_生成打印图框"},
    {1, Kind::Item, "绘正四边形", "FCK_shujuchuli_duobianxing"},
    {1, Kind::Separator, "-", "FCK_STSZ_fenge4"},
    {1, Kind::Item, "修改线宽度", "FCK_shujuchuli_xiugaixiankuandu"},
    {1, Kind::Item, "文字修改", "FCK_shujuchuli_文字修改"},
    {1, Kind::Item, "图像裁剪", "FCK_STSZ_tuxiangcaijian"},
    {1, Kind::Item, "属性刷[CAD]", "FCK_STSZ_shuxingcha"},
    {1, Kind::Item, "属性配赋", "FCK_STSZ_qitagongnengshuxingpeifu"},

    {0, Kind::Menu, "工具", "FCK_STSZ_zhidonghua"},
    {1, Kind::Sub, "精度统计", "FCK_STSZ_zhiliangtongji"},
    {2, Kind::Item, "1处理平面数据", "FCK_STSZ_chulipingmin"},
    {2, Kind::Item, "2统计平面数据", "FCK_STSZ_tongjipinmian"},
    {2, Kind::Item, "3数据统计【分幅4乘5】", "FCK_STSZ_shujufenfu"},
    {2, Kind::Item, "高程统计【人工】", "FCK_STSZ_gaochengtongjirengong"},
    {2, Kind::Item, "高程统计【自动】", "FCK_STSZ_gaochengtongjizhidong"},
    {1, Kind::Separator, "-", "FCK_STSZ_zhidonghua_fenge3"},
    {1, Kind::Item, "设定CAD对话框", "FCK_STSZ_duihuakuangfs"},
    {1, Kind::Item, "图像边框显示设定", "FCK_STSZ_tuxiangbiankuang"},
    {1, Kind::Separator, "-", "FCK_STSZ_zhidonghua_fenge4"},
    {1, Kind::Item, "合并多个DWG文件", "FCK_STSZ_hebingduogeDWGwj"},
    {1, Kind::Item, "报批坐标文件输出", "FCK_shujuchuli_baopiwenjianshuchu"},
    {1, Kind::Separator, "-", "FCK_STSZ_qitagongneng_fenge1"},
    {1, Kind::Item, "|检查记录器", "FCK_STSZ_jianchajilvqi"},
    {1, Kind::Item, "|处理线坐标", "FCK_STSZ_chulixianzhubiao"},
    {1, Kind::Item, "|投影计算", "FCK_STSZ_taoyingjishuan"},
    {1, Kind::Item, "|图形质量控制", "FCK_STSZ_图形质量控制"},
    {1, Kind::Item, "|面积分析工具", "FCK_STSZ_mianjifenxi"},
    {1, Kind::Item, "|坐标放样计算", "FCK_STSZ_zhubiaofangyangjishuan"},
    {1, Kind::Item, "|常用计算", "FCK_STSZ_Ijiaojishuan_常用计算"},
    {1, Kind::Item, "|I角计算", "FCK_STSZ_Ijiaojishuan"},
    {1, Kind::Separator, "-", "FCK_STSZ_zhidonghua_fenge5"},
    {1, Kind::Item, "获取组码", "FCK_STSZ_huoquzhuma"},
    {1, Kind::Item, "显示扩展属性", "FCK_STSZ_kuozhanshuxing"},
    {1, Kind::Item, "输出扩展属性", "FCK_STSZ_shuchukuozhanshuxing"},
    {1, Kind::Separator, "-", "FCK_fenge2"},
    {1, Kind::Item, "软件设定", "FCK_nongcunqqyjseting"},

    {0, Kind::Menu, "影像插入", "FCK_YXCR"},
    {1, Kind::Item, "按序列文件", "FCK_YXCR_anxuliewenjian"},
    {1, Kind::Item, "图上指定范围", "FCK_YXCR_tushangzhidingfanwei"},

    {0, Kind::Menu, "目录", "FCK_Getfoldername"},
    {1, Kind::Item, "", "FCK_GetfoldernameAt1"},
    {1, Kind::Item, "", "FCK_GetfoldernameAt2"},
    {1, Kind::Item, "", "FCK_GetfoldernameAt3"},
    {1, Kind::Item, "选择其它...", "FCK_GetfoldernameAt4"},

    {0, Kind::Menu, "CASS", "FCK_CASS编图"},
    {1, Kind::Item, "惯用PGP", "FCK_CASS编图_惯用PGP"},
    {1, Kind::Separator, "-", "FCK_CASS编图_fenge1"},
    {1, Kind::Item, "|地形图注记修改", "FCK_STSZ_地形图注记修改"},
    {1, Kind::Item, "植被抽稀[CASS格式]", "FCK_STSZ_植被抽稀"},
    {1, Kind::Item, "文字遮盖[多个]", "FCK_STSZ_文字遮盖"},
    {1, Kind::Separator, "-", "FCK_CASS编图_fenge2"},
    {1, Kind::Item, "等高线内插高程", "FCK_STSZ_等高线内插高程"},
    {1, Kind::Item, "高程加一常数", "FCK_STSZ_高程加一常数"},
    {1, Kind::Item, "恢复高程点位_自动", "FCK_STSZ_恢复高程点位_自动"},
    {1, Kind::Item, "恢复高程点位_手工", "FCK_STSZ_恢复高程点位_手工"},
    {1, Kind::Separator, "-", "FCK_CASS编图_fenge6"},
    {1, Kind::Item, "CASS移高程注记", "FCK_STSZ_piliangyigaocheng"},
    {1, Kind::Item, "CASS移植被符号", "FCK_STSZ_piliangyizhibeifuhao"},
    {1, Kind::Item, "手工处理注记", "FCK_STSZ_手工处理注记"},
    {1, Kind::Separator, "-", "FCK_CASS编图_fenge7"},
    {1, Kind::Item, "注记水面高程", "FCK_CASS编图_注记水面高程"},
    {1, Kind::Item, "鱼字加括号", "FCK_CASS编图_鱼字加括号"},
    {1, Kind::Item, "添加围墙门", "FCK_CASS编图_添加围墙门"},
    {1, Kind::Item, "地物反向(圆)", "FCK_CASS_编图_地物反向"},
    {1, Kind::Separator, "-", "FCK_CASS编图_fenge3"},
    {1, Kind::Item, "坐标注记 [纵横式]", "FCK_CASS编图_坐标注记纵横式"},
    {1, Kind::Item, "标线坐标 [引线式]", "FCK_CASS编图_坐标注记引线式"},
    {1, Kind::Separator, "-", "FCK_CASS编图_fenge4"},
    {1, Kind::Item, "面积统计 [系统]", "FCK_CASS编图_面积统计_系统"},
    {1, Kind::Item, "面积统计 [公式]", "FCK_CASS编图_面积统计_公式"},
    {1, Kind::Item, "面积核对 [系统与公式]", "FCK_CASS编图_面积核对"},
    {1, Kind::Item, "缩放到批定面积[增大]", "FCK_CASS编图_suofangdaozhiding"},

    {0, Kind::Menu, "消隐", "FCK_消隐"},
    {1, Kind::Item, "删除全部消隐", "FCK_消隐_删除全部消隐"},
    {1, Kind::Item, "删除个别消隐", "FCK_消隐_删除个别消隐"},

    {0, Kind::Menu, "dov资", "FCK_dov资"},
    {1, Kind::Item, "dov字[]号", "FCK_dov资_dov字号"},
    {1, Kind::Item, "dov资[]号", "FCK_dov资_dov资号"},

    {0, Kind::Menu, "vu整理", "FCK_vu整理"},
    {1, Kind::Item, "插入规划地形图[点选]", "FCK_vu整理_插入规划地形图"},
    {1, Kind::Item, "打开国土地形图[注记]", "FCK_vu整理_打开数字化图"},

    {0, Kind::Menu, "DWG合并", "fck_DWG合并"},
    {1, Kind::Item, "直接选择DWG文件", "fck_DWG合并_直接选择"},
    {1, Kind::Item, "选择DWG所在目录", "fck_DWG合并_选择目录"},
};
// clang-format on

// The eleven dialog launchers of the menu host: item, dialog, how shown.
struct Launcher {
  const char* control;
  const char* form;
  ShowMode mode;
  bool dockScreenRight;  // placed by DockScreenRight after it is shown
};
const Launcher kLaunchers[] = {
    {"FCK_nongcunqqyjseting", "Seting", ShowMode::Modal, false},
    {"FCK_shujuchuli_baopiwenjianshuchu", "YDBP", ShowMode::Modeless, true},
    {"FCK_STSZ_jianchajilvqi", "ZLJC", ShowMode::Modeless, false},
    {"FCK_STSZ_chulixianzhubiao", "frmzb", ShowMode::Modal, false},
    {"FCK_STSZ_taoyingjishuan", "HDcal", ShowMode::Modeless, false},
    {"FCK_STSZ_图形质量控制", "MAPcheck", ShowMode::Modeless, false},
    {"FCK_STSZ_mianjifenxi", "AreaCheck", ShowMode::Modeless, false},
    {"FCK_STSZ_zhubiaofangyangjishuan", "zbfy", ShowMode::Modal, false},
    {"FCK_STSZ_Ijiaojishuan_常用计算", "tool", ShowMode::Modal, false},
    {"FCK_STSZ_Ijiaojishuan", "Iangle", ShowMode::Modeless, false},
    {"FCK_STSZ_地形图注记修改", "MapZJ", ShowMode::Modeless, false},
};

void RunLauncher(const Launcher& l) {
  auto& dialogs = DialogRegistry::Instance();
  if (l.mode == ShowMode::Modeless && l.dockScreenRight) {
    // First drawn where its own load step put it, then moved.
    dialogs.Show(l.form, l.mode);
    if (QWidget* w = dialogs.Loaded(l.form)) DockScreenRight(w);
    return;
  }
  dialogs.Show(l.form, l.mode);
}

// "设定CAD对话框": turns the CAD's file dialogs back on (FILEDIA 1), which
// commands that switch them off may leave off when they stop early.
void FCK_STSZ_duihuakuangfs_Click() {
  if (!host::ConnectPreamble()) return;
  host::ResumeNext step;
  step([] { host::AcadApp()->ActiveDocument()->SendCommand("filedia\r1\r"); });
}

}  // namespace

FCK& FCK::Instance() {
  static FCK* host = new FCK;  // lives until the program ends
  return *host;
}

const std::vector<std::string>& FCK::MenuNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Entry& e : kTree)
      if (e.kind == Kind::Menu) n.push_back(e.control);
    return n;
  }();
  return names;
}

QMenu* FCK::Menu(const std::string& name) {
  if (menus_.empty()) BuildMenus();
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

void FCK::BuildMenus() {
  std::vector<QMenu*> stack;  // stack[d] holds the menu that takes depth d + 1 entries
  for (const Entry& e : kTree) {
    stack.resize(e.depth);
    const QString caption = QString::fromUtf8(e.caption);
    const QString control = QString::fromUtf8(e.control);
    switch (e.kind) {
      case Kind::Menu:
      case Kind::Sub: {
        QMenu* m = e.kind == Kind::Menu ? new QMenu(caption) : stack.back()->addMenu(caption);
        m->setObjectName(control);
        m->menuAction()->setObjectName(control);
        connect(m, &QMenu::aboutToShow, this, [this, m] { RefreshEnabled(m); });
        if (e.kind == Kind::Menu) menus_[e.control] = m;
        allMenus_.push_back(m);
        stack.push_back(m);
        break;
      }
      case Kind::Separator: {
        QAction* s = stack.back()->addSeparator();
        s->setObjectName(control);
        break;
      }
      case Kind::Item: {
        QAction* a = stack.back()->addAction(caption);
        a->setObjectName(control);
        a->setProperty("index", e.index);
        for (int k = 0; k < 3; ++k)
          if (control == QStringLiteral("FCK_GetfoldernameAt%1").arg(k + 1)) {
            recentItems_[k] = a;
            a->setText(QString::fromStdString(recent_[k]));
          }
        break;
      }
    }
  }
  for (QMenu* m : allMenus_) RefreshEnabled(m);
}

void FCK::RefreshEnabled(QMenu* menu) {
  const auto& commands = CommandRegistry::Instance();
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || a->menu()) continue;
    a->setEnabled(commands.Enabled(a->objectName().toStdString()));
  }
}

void FCK::Popup(const std::string& menuName, const QPoint& globalPos) {
  QMenu* menu = Menu(menuName);
  if (!menu) return;
  // The command runs after the menu has closed, so that its own boxes and
  // picks do not sit under the menu.
  if (QAction* chosen = menu->exec(globalPos)) Activate(chosen);
}

void FCK::Activate(QAction* item) {
  if (!item || item->isSeparator() || item->menu()) return;
  const QVariant index = item->property("index");
  CommandRegistry::Instance().Run(item->objectName().toStdString(), index.isValid() ? index.toInt() : -1);
}

std::string FCK::load_ini(const std::string& key) const { return ReadSetting(key); }

void FCK::save_ini(const std::string& key, const std::string& value) const { WriteSetting(key, value); }

std::string FCK::RecentFolderCaption(int k) const {
  if (k < 1 || k > 3) throw std::out_of_range("recent folder item " + std::to_string(k));
  return recent_[k - 1];
}

void FCK::SetRecentFolderCaption(int k, const std::string& caption) {
  if (k < 1 || k > 3) throw std::out_of_range("recent folder item " + std::to_string(k));
  recent_[k - 1] = caption;
  if (recentItems_[k - 1]) recentItems_[k - 1]->setText(QString::fromStdString(caption));
}

void MenuHostPopup(const std::string& menuName) { FCK::Instance().Popup(menuName, QCursor::pos()); }

void RegisterShellCommands() {
  if (!FirstRegistration<RegisterShellCommands>()) return;
  auto& commands = CommandRegistry::Instance();
  for (int k = 1; k <= 3; ++k)
    commands.Register("FCK_GetfoldernameAt" + std::to_string(k),
                      [k](int) { FCK_GetfoldernameAt_Click(FCK::Instance(), k); });
  commands.Register("FCK_GetfoldernameAt4", [](int) { FCK_GetfoldernameAt4_Click(FCK::Instance()); });
  commands.Register("FCK_CASS编图_惯用PGP", [](int) { FCK_CASS编图_惯用PGP_Click(); });
  commands.Register("FCK_STSZ_duihuakuangfs", [](int) { FCK_STSZ_duihuakuangfs_Click(); });
  for (const Launcher& l : kLaunchers)
    commands.Register(
        l.control, [l](int) { RunLauncher(l); },
        [form = std::string(l.form)] { return DialogRegistry::Instance().Has(form); });
  DialogRegistry::Instance().Register("Seting", [] { return new Seting; });
}

}  // namespace dravik::shell
