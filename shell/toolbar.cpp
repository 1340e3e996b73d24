#include "shell/toolbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QUrl>

#include "platform/basic_text.h"
#include "platform/launcher.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "shell/commands.h"
#include "shell/dock.h"
#include "shell/feedback_mail.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/icons.h"
#include "shell/menu_host.h"
#include "shell/screen_placement.h"
#include "shell/settings.h"

namespace dravik::shell {

namespace basic = platform::basic;
using platform::Buttons;
using platform::Icon;

namespace {

constexpr int kTitleBandPixels = 20;
const char* const kBrowser = "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE";
const char* const kDropHandler = "MaiFrm_Form_OLEDragDrop";

int Px(int twips) { return TwipsToPixels(twips); }

// A start-up step: a failing step is skipped and the next one runs.  A
// settings store that cannot be read or written is remembered in `trouble`
// (the store's own message names the file), so start-up can say it once.
template <class F>
void Skipping(F&& step, std::string& trouble) {
  try {
    step();
  } catch (const host::HostError& e) {
    if (e.code() == host::kInvalidArgument && trouble.empty()) trouble = e.what();
  } catch (const platform::SettingsError& e) {
    if (trouble.empty()) trouble = e.what();
  }
}

// The families named that the system has, then the Chinese families the
// toolbar falls back on.  A family the system lacks (宋体 off Windows) is
// left out: asked for, it sends the font through the system's search for
// a stand-in (some milliseconds each, as the toolbar is made), and the
// stand-in found is not the fallback named here.
QStringList InstalledFamilies(const QStringList& wanted) {
  static const QSet<QString> installed = [] {
    QSet<QString> names;
    for (const QString& f : QFontDatabase::families()) names.insert(f.toCaseFolded());
    return names;
  }();
  QStringList present;
  for (const QString& f : wanted)
    if (installed.contains(f.toCaseFolded())) present << f;
  // none at all: the names as they are, for the system to make the best of
  return present.isEmpty() ? wanted : present;
}

QFont Font(const QStringList& families, double points, bool bold = false) {
  QFont f;
  f.setFamilies(InstalledFamilies(families + QStringList{"Noto Sans CJK SC", "WenQuanYi Micro Hei"}));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

int VbButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

// The buttons of the row: name, Left (twips), tooltip, and the command a
// click or a mouse-down runs ("" for the ones the toolbar handles itself).
struct ButtonSpec {
  const char* name;
  int left;
  const char* tooltip;
  const char* click;      // command run by a click
  const char* mouseDown;  // command run by a press, with the button
};
const ButtonSpec kButtons[] = {
    {"Picture1", 150, "选择图像所在目录！", "", ""},
    {"Picture2", 690, "加入单幅图像！", "MaiFrm_Picture2", ""},
    {"Picture3", 1230, "图像置底层！", "MaiFrm_Picture3", ""},
    {"Picture4", 1770, "批量插入图像！", "", ""},
    {"Picture5", 2310, "删除图面所有图像！", "", "MaiFrm_Picture5_MouseDown"},
    {"Picture6", 2850, "创建外部临时块！", "MaiFrm_Picture6", "MaiFrm_Picture6_MouseDown"},
    {"Picture7", 3390, "插入临时块！", "", "MaiFrm_Picture7_MouseDown"},
    {"Picture8", 3930, "图层显示！[左右中键]", "", "MaiFrm_Picture8_MouseDown"},
    {"Picture9", 4470, "图片对齐！", "MaiFrm_Picture9", ""},
    {"Picture14", 5010, "文档相同位置显示！", "MaiFrm_Picture14", ""},
    {"Picture10", 5550, "选择同编码实体！", "MaiFrm_Picture10", ""},
    {"Picture11", 6090, "查看扩展属性！", "MaiFrm_Picture11", ""},
    {"Picture16", 6630, "合并多个DWG文件。", "", ""},
    {"Picture17", 7170, "组合消隐[单次],右键删除消隐。", "", "MaiFrm_Picture17_MouseDown"},
    {"Picture18", 7710, "AutoCAD属性刷", "MaiFrm_Picture18", ""},
    {"Picture19", 8250, "标记图内实体。", "MaiFrm_Picture19", ""},
    {"Picture20", 8790, "地形图质量检查记录。", "", ""},
    {"Picture15", 9330, "CASS代码搜索及绘制。", "", ""},
    {"Picture13", 10530, "其它作业功能！", "", ""},
};

// The dialog a button shows, for the buttons that launch one.
const std::map<std::string, std::string> kButtonDialogs = {{"Picture20", "ZLJC"}, {"Picture15", "CASSDM"}};

}  // namespace

// ---- snapping ---------------------------------------------------------------

TwipsRect SnapToScreenEdges(TwipsRect w, int screenWidth, int screenHeight) {
  // Each test reads the values the previous one left.
  if (w.top < 200) w.top = 0;
  if (w.left < 200) w.left = 0;
  if (w.left > screenWidth - w.width) w.left = screenWidth - w.width;
  if (w.left > screenWidth - w.width - 200) w.left = screenWidth - w.width;
  if (w.top > screenHeight - w.height - 400) w.top = screenHeight - w.height - 400;
  return w;
}

// ---- picture buttons ---------------------------------------------------------

PictureBox::PictureBox(const QString& name, const QString& tooltip, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  setToolTip(tooltip);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

void PictureBox::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  QImage img = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      const int g = (qGray(c) + 2 * 255) / 3;
      img.setPixel(x, y, qRgba(g, g, g, qAlpha(c) * 2 / 3));
    }
  grey_ = QPixmap::fromImage(img);
  update();
}

void PictureBox::SetAvailable(bool available) {
  if (available_ == available) return;
  available_ = available;
  setCursor(available ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().color(QPalette::Base));
  if (available_ && (hover_ || pressed_)) {
    p.setPen(QColor(0x7a, 0xa7, 0xdc));
    p.setBrush(pressed_ ? QColor(0xc4, 0xdb, 0xf5) : QColor(0xe3, 0xef, 0xfc));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
  const QPixmap& pm = available_ ? picture_ : grey_;
  p.drawPixmap((width() - pm.width()) / 2 + (pressed_ ? 1 : 0), (height() - pm.height()) / 2 + (pressed_ ? 1 : 0), pm);
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
  if (!available_) return;
  pressed_ = e->button() == Qt::LeftButton;
  update();
  if (const int b = VbButton(e->button())) emit MouseDown(b);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  const bool wasPressed = pressed_;
  pressed_ = false;
  update();
  if (available_ && wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
    emit Click();
}

void PictureBox::enterEvent(QEnterEvent*) {
  hover_ = true;
  update();
}

void PictureBox::leaveEvent(QEvent*) {
  hover_ = false;
  pressed_ = false;
  update();
}

// ---- the window ----------------------------------------------------------------

MaiFrm::MaiFrm() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
  setObjectName("MaiFrm");
  setWindowTitle("Dravik");
  setAcceptDrops(true);
  setAttribute(Qt::WA_QuitOnClose, false);  // the program ends through programEnded
  popup = [](const std::string& menu) {
    if (!CommandRegistry::Instance().Busy()) MenuHostPopup(menu);
  };
  Layout();
  SetHeightTwips(kToolbarFoldedHeight);
  SetMaiFrmShared(this);
  DialogRegistry::Instance().SetOwner(this);
}

MaiFrm::~MaiFrm() {
  DialogRegistry::Instance().SetOwner(nullptr);
  SetMaiFrmShared(nullptr);
}

QLabel* MaiFrm::AddLabel(const char* name, const QString& caption, int left, int top, int width, int height) {
  auto* l = new QLabel(caption, this);
  l->setObjectName(name);
  l->setGeometry(Px(left), Px(top), Px(width), std::max(Px(height), 12));
  controls_[name] = l;
  return l;
}

PictureBox* MaiFrm::AddPicture(const char* name, int left, const QString& tooltip) {
  auto* p = new PictureBox(name, tooltip, this);
  p->setGeometry(Px(left), Px(300), Px(480), Px(480));
  p->SetPicture(ToolbarIcon(name));
  controls_[name] = p;
  return p;
}

void MaiFrm::Layout() {
  setFixedWidth(Px(kToolbarWidth));
  LayoutTitleBand();
  LayoutButtonRow();
  LayoutLowerPanel();
  for (auto* l : findChildren<QLabel*>()) l->installEventFilter(this);
}

void MaiFrm::LayoutTitleBand() {
  const QFont youYuan = Font({"幼圆", "YouYuan"}, 9, true);
  QLabel* title = AddLabel("Label3", "Dravik/2013", 4650, 30, 2085, 255);
  title->setFont(youYuan);
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet("color: white;");
  struct Menu {
    const char* name;
    const char* caption;
    int left, width;
  };
  for (const Menu& m : {Menu{"Label12", "[编辑]", 8700, 600}, Menu{"Label20", "[工具]", 9330, 600},
                        Menu{"Label21", "[CASS]", 9960, 630}}) {
    QLabel* l = AddLabel(m.name, m.caption, m.left, 60, m.width, 180);
    l->setFont(youYuan);
    l->setStyleSheet("color: #ffff00;");
    l->setCursor(Qt::PointingHandCursor);
  }
  QLabel* close = AddLabel("Label19", "×", 10830, 60, 180, 180);
  close->setFont(Font({"宋体", "SimSun"}, 9, true));
  close->setStyleSheet("color: white;");
  close->setAlignment(Qt::AlignCenter);
  close->setCursor(Qt::PointingHandCursor);
}

void MaiFrm::LayoutButtonRow() {
  for (const ButtonSpec& b : kButtons) {
    PictureBox* p = AddPicture(b.name, b.left, QString::fromUtf8(b.tooltip));
    const std::string name = b.name;
    const std::string click = b.click, down = b.mouseDown;
    if (name == "Picture1")
      connect(p, &PictureBox::Click, this, &MaiFrm::Picture1_Click);
    else if (name == "Picture4")
      connect(p, &PictureBox::Click, this, &MaiFrm::Picture4_Click);
    else if (name == "Picture16")
      connect(p, &PictureBox::Click, this, &MaiFrm::Picture16_Click);
    else if (name == "Picture13")
      connect(p, &PictureBox::Click, this, &MaiFrm::Picture13_Click);
    else if (name == "Picture15")
      connect(p, &PictureBox::Click, this, &MaiFrm::Picture15_Click);
    else if (name == "Picture20")
      connect(p, &PictureBox::Click, this, &MaiFrm::Picture20_Click);
    if (!click.empty()) connect(p, &PictureBox::Click, this, [this, click] { RunButton(click, -1); });
    if (name == "Picture17") {
      // The right button pops up the wipeout menu; the others go to the
      // wipeout command.
      connect(p, &PictureBox::MouseDown, this, [this, down](int button) {
        if (button == 2)
          popup("FCK_消隐");
        else
          RunButton(down, button);
      });
    } else if (!down.empty()) {
      connect(p, &PictureBox::MouseDown, this, [this, down](int button) { RunButton(down, button); });
    }
  }
  picture13_ = static_cast<PictureBox*>(controls_["Picture13"]);

  command2_ = new QPushButton("HY", this);
  command2_->setObjectName("Command2");
  command2_->setGeometry(Px(9840), Px(330), Px(645), Px(435));
  command2_->setToolTip("vu数据处理，左键进入数据处理界面，右键为常用菜单功能。");
  command2_->setFont(Font({"Arial", "DejaVu Sans"}, 9, true));
  command2_->installEventFilter(this);
  controls_["Command2"] = command2_;
}

void MaiFrm::LayoutLowerPanel() {
  const QString box = "background: white; border: 1px solid #c0c0c0; padding: 3px 6px; color: #333;";
  QLabel* label1 = AddLabel("Label1",
                            "Dravik 是面向测绘生产的桌面工具集：在 CASS 中检查与完善地形图数据、"
                            "处理地籍宗地与界址点、进行高斯投影与图幅计算，并提供影像、图层与图形编辑的常用辅助功能。",
                            240, 1170, 8895, 555);
  QLabel* label2 = AddLabel("Label2",
                            "Kestor 测绘软件工作室专注于测绘内外业一体化的实用工具。软件随生产需要持续更新，"
                            "欢迎在下方留下你的建议与问题；新版本请从右侧的“软件下载链接”获取。",
                            240, 1890, 8895, 735);
  for (QLabel* l : {label1, label2}) {
    l->setWordWrap(true);
    l->setStyleSheet(box);
    l->setFont(Font({"宋体", "SimSun"}, 9));
  }
  QLabel* author = AddLabel("Label7_0", "作者：Kestor", 9600, 1170, 1300, 180);
  QLabel* update = AddLabel("Label7_1", "更新：", 9600, 1440, 540, 180);
  label6_ = AddLabel("Label6", "", 10140, 1440, 720, 180);
  label6_->setAlignment(Qt::AlignCenter);
  label6_->setStyleSheet("background: #c00000; color: white;");
  QLabel* image1 = AddLabel("Image1", "", 9840, 1770, 750, 480);
  image1->setPixmap(PublisherLogo());
  image1->setCursor(Qt::PointingHandCursor);
  QLabel* publisher = AddLabel("Label8", "Kestor工作室", 9480, 2310, 1500, 180);
  publisher->setAlignment(Qt::AlignCenter);
  QLabel* contact1 = AddLabel("Label9", "问题与建议：请在下方留言框中写明，并留下你的联系方式。", 240, 2700, 8895, 180);
  for (QLabel* l : {author, update, label6_, publisher, contact1}) l->setFont(Font({"宋体", "SimSun"}, 9));

  text1_ = new QLineEdit(this);
  text1_->setObjectName("Text1");
  text1_->setGeometry(Px(210), Px(3030), Px(7425), Px(300));
  text1_->setText("在此处留下你的建议、想法和软件存在的问题及联系方式，作者将及时给予回馈！");
  text1_->setFont(Font({"宋体", "SimSun"}, 9));
  controls_["Text1"] = text1_;
  command1_ = new QPushButton("向作者留言", this);
  command1_->setObjectName("Command1");
  command1_->setGeometry(Px(7860), Px(3000), Px(1305), Px(345));
  command1_->setFont(Font({"宋体", "SimSun"}, 9));
  connect(command1_, &QPushButton::clicked, this, &MaiFrm::Command1_Click);
  controls_["Command1"] = command1_;

  QLabel* label5 = AddLabel("Label5", "软件下载链接", 9600, 3030, 1080, 180);
  QFont link = Font({"宋体", "SimSun"}, 9);
  link.setUnderline(true);
  label5->setFont(link);
  label5->setStyleSheet("color: #1a4a8a;");
  label5->setCursor(Qt::PointingHandCursor);
}

QWidget* MaiFrm::Control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

void MaiFrm::RefreshButtons() {
  const auto& commands = CommandRegistry::Instance();
  const auto& dialogs = DialogRegistry::Instance();
  for (const ButtonSpec& b : kButtons) {
    auto* p = static_cast<PictureBox*>(controls_.at(b.name));
    bool available = true;
    if (*b.click || *b.mouseDown)
      available = (*b.click && commands.Enabled(b.click)) || (*b.mouseDown && commands.Enabled(b.mouseDown)) ||
                  std::string(b.name) == "Picture17";
    if (auto d = kButtonDialogs.find(b.name); d != kButtonDialogs.end()) available = dialogs.Has(d->second);
    p->SetAvailable(available);
  }
}

void MaiFrm::RunButton(const std::string& command, int index) {
  if (CommandRegistry::Instance().Busy() || !CommandRegistry::Instance().Enabled(command)) return;
  CommandRegistry::Instance().Run(command, index);
}

// ---- geometry ------------------------------------------------------------------

std::string MaiFrm::Caption() const { return windowTitle().toStdString(); }

void MaiFrm::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

TwipsRect MaiFrm::Place() const { return {PixelsToTwips(x()), PixelsToTwips(y()), kToolbarWidth, heightTwips_}; }

void MaiFrm::SetPlace(int left, int top) { move(Px(left), Px(top)); }

void MaiFrm::SetHeightTwips(int height) {
  heightTwips_ = height;
  setFixedHeight(Px(height));
  if (picture13_) picture13_->SetPicture(ToolbarIcon("Picture13", Unfolded()));
  update();
}

void MaiFrm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, ToolbarBackground(width(), Px(kToolbarFoldedHeight), kTitleBandPixels));
  p.fillRect(QRect(0, Px(840), width(), height() - Px(840)), QColor(0xf4, 0xf5, 0xf7));
  // The lower panel's silver frame, the line across and the divider.
  const QColor silver(0xc0, 0xc0, 0xc0);
  p.setPen(silver);
  p.drawLine(0, Px(840), 0, Px(3600));
  p.drawLine(Px(11070), Px(840), Px(11070), Px(3600));
  p.drawLine(0, Px(3420), Px(11070), Px(3420));
  p.drawLine(Px(9270), Px(840), Px(9270), Px(3420));
  // The thin black frame of the folded strip.
  p.setPen(Qt::black);
  p.drawLine(0, 0, Px(11070), 0);
  p.drawLine(0, Px(840), Px(11070), Px(840));
  p.drawLine(0, 0, 0, Px(840));
  p.drawLine(Px(11070), 0, Px(11070), Px(870));
}

// ---- start-up ------------------------------------------------------------------

void MaiFrm::Form_Load() {
  std::string trouble;
  Skipping([&] { MakeTopmostStep(); }, trouble);
  Skipping([&] { FirstRunImageFolder(); }, trouble);
  Skipping([&] { ShowImageFolder(); }, trouble);
  Skipping([&] { SetStartSize(); }, trouble);
  Skipping([&] { FillRecentFolders(); }, trouble);
  std::string updateLog;
  Skipping([&] { updateLog = BuildUpdateLog(); }, trouble);
  Skipping([&] { WriteFirstRunDefaults(); }, trouble);
  Skipping([&] { CheckVersionStamp(); }, trouble);
  Skipping([&] { ShowStartupNotice(updateLog); }, trouble);
  Skipping([&] { ShowVersion(); }, trouble);
  Skipping([&] { SetStartPlace(); }, trouble);
  Skipping([&] { ProbeCad(); }, trouble);
  RefreshButtons();
  // Said once, however many writes failed: the user can still work, but
  // what is set during this run will not be kept.
  if (!trouble.empty())
    platform::MsgBox("设置文件无法读写，本次运行中更改的设置将不会保存。\r\n" + trouble, Icon::Exclamation, Buttons::Ok,
                     "警告");
}

void MaiFrm::MakeTopmostStep() { MakeTopmost(this); }

// A first run: the image folder starts at "E:\", and the user is welcomed.
void MaiFrm::FirstRunImageFolder() {
  if (!MaiMod::load_ini("Filepath").empty()) return;
  MaiMod::save_ini("Filepath", "E:\\");
  FCK::Instance().SetRecentFolderCaption(1, "E:\\");
  platform::MsgBox("欢迎使用“Dravik”\r\n使用中遇到问题或有好的建议，请在工具条下方的留言框中留言，作者将及时回复。",
                   Icon::Exclamation, Buttons::Ok, "软件提示");
}

void MaiFrm::ShowImageFolder() { SetCaption(WorkFolderCaption(MaiMod::load_ini("Filepath"))); }

void MaiFrm::SetStartSize() { SetHeightTwips(kToolbarFoldedHeight); }

// The recent folders into the menu; an empty slot is marked "...".
void MaiFrm::FillRecentFolders() {
  for (int k = 1; k <= 3; ++k) {
    const std::string value = MaiMod::load_ini("filepath" + std::to_string(k));
    if (basic::Trim(value).empty())
      MaiMod::save_ini("Filepath" + std::to_string(k), "...");
    else
      FCK::Instance().SetRecentFolderCaption(k, value);
  }
}

std::string MaiFrm::BuildUpdateLog() const {
  std::string log;
  log += "程序有新增的功能。\r\n";
  log += "使用中发现问题，请通过工具条下方的“向作者留言”告诉作者。\r\n";
  return log;
}

// The default block, whenever the support folder reads empty.
void MaiFrm::WriteFirstRunDefaults() {
  if (!MaiMod::load_ini("ProgramSeting").empty()) return;
  const std::pair<const char*, const char*> defaults[] = {
      {"ProgramSeting", "C:\\"},
      {"WorkPath", "C:\\"},
      {"BmpFormat", "JPG"},
      {"QiTa1", ""},
      {"QiTa2", ""},
      {"QiTa3", "114.30"},
      {"QiTa4", "5000"},
      {"QiTa5", "..市..区"},
      {"QiTa6", ""},
      {"QiTa7", ""},
      {"QiTa8", ""},
  };
  for (const auto& [key, value] : defaults) MaiMod::save_ini(key, value);
}

// The build stamp against the one last run: a first run, an older build
// than before (warned, no more notices) or a newer one.
void MaiFrm::CheckVersionStamp() {
  const double stamp = basic::Val(kBuildStamp);
  const std::string stampText = kBuildStamp;
  if (MaiMod::load_ini("ProgramUPdate").empty()) {
    MaiMod::save_ini("ProgramUPdate", stampText);
    MaiMod::save_ini("ProgramSYCS", "2");
    platform::MsgBox("请确认软件的最新版本！\r\n程序有已更新到“" + stampText + "”版本。", Icon::Exclamation,
                     Buttons::Ok, "升级");
  }
  if (stamp < basic::Val(MaiMod::load_ini("ProgramUPdate"))) {
    platform::MsgBox(
        "程序版本较之前使用的要旧，请确认软件的最新版本！\r\n旧版本会导致处理出现错误，请谨慎使用！\r\n"
        "最新版本请从工具条下方的“软件下载链接”下载。",
        Icon::Critical, Buttons::Ok, "警告");
    MaiMod::save_ini("ProgramSYCS", "-1");
  }
  if (stamp > basic::Val(MaiMod::load_ini("ProgramUPdate"))) {
    MaiMod::save_ini("ProgramUPdate", stampText);
    MaiMod::save_ini("ProgramSYCS", "2");
    platform::MsgBox("程序有已更新到“" + stampText + "”版本。", Icon::Exclamation, Buttons::Ok, "升级");
  }
}

// The notice of what is new, at the start that updated and the next one.
void MaiFrm::ShowStartupNotice(const std::string& updateLog) {
  const double n = basic::Val(MaiMod::load_ini("ProgramSYCS"));
  if (n <= 0) return;
  platform::MsgBox(updateLog + "\r\n还有" + basic::CStr(n - 1) + "次提示。", Icon::Exclamation, Buttons::Ok, "日志");
  MaiMod::save_ini("ProgramSYCS", basic::Str(n - 1));
}

void MaiFrm::ShowVersion() { label6_->setText(kBuildStamp); }

void MaiFrm::SetStartPlace() { SetPlace(kToolbarStartLeft, kToolbarStartTop); }

// Once, silently: commands connect again on their own.
void MaiFrm::ProbeCad() { host::ConnectProbe(); }

// ---- drag ----------------------------------------------------------------------

// Dragged with the left button only, as a window by its title bar: the
// other buttons have their own meaning on the buttons and none here.
void MaiFrm::BeginDrag(const QPoint& globalPos) {
  dragging_ = true;
  dragOffset_ = globalPos - pos();
}

void MaiFrm::Drag(const QPoint& globalPos) {
  if (dragging_) move(OnScreen(globalPos - dragOffset_));
}

void MaiFrm::EndDrag() {
  if (!dragging_) return;
  dragging_ = false;
  const QSize screen = ScreenTwips();
  const TwipsRect snapped = SnapToScreenEdges(Place(), screen.width(), screen.height());
  SetPlace(snapped.left, snapped.top);
  move(OnScreen(pos()));
}

QPoint MaiFrm::OnScreen(const QPoint& topLeft) const {
  // The toolbar has no frame of the window manager's: its title band is
  // the only handle to move it back, so the whole strip stays on its
  // screen.  The whole screen, not the part left to other windows: snapped
  // to the top edge the toolbar keeps that band for itself, and would be
  // pushed out of it.
  QScreen* s = QGuiApplication::screenAt(topLeft + QPoint(width() / 2, height() / 2));
  if (!s) s = screen();
  if (!s) return topLeft;
  return PlaceOnScreen({QRect(topLeft, size()), height(), size()}, s->geometry(), {}).topLeft();
}

void MaiFrm::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) BeginDrag(e->globalPosition().toPoint());
}

void MaiFrm::mouseMoveEvent(QMouseEvent* e) { Drag(e->globalPosition().toPoint()); }

void MaiFrm::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) EndDrag();
}

void MaiFrm::mouseDoubleClickEvent(QMouseEvent*) { Form_DblClick(); }

bool MaiFrm::eventFilter(QObject* watched, QEvent* e) {
  const QString name = watched->objectName();
  if (watched == command2_ && e->type() == QEvent::MouseButtonPress) {
    Command2_MouseDown(VbButton(static_cast<QMouseEvent*>(e)->button()));
    return true;
  }
  if (name == "Label3") {
    // The title drags the window, as the background does.
    auto* m = static_cast<QMouseEvent*>(e);
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        if (m->button() == Qt::LeftButton) BeginDrag(m->globalPosition().toPoint());
        return true;
      case QEvent::MouseMove:
        Drag(m->globalPosition().toPoint());
        return true;
      case QEvent::MouseButtonRelease:
        if (m->button() == Qt::LeftButton) EndDrag();
        return true;
      default:
        return false;
    }
  }
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    const std::map<QString, void (MaiFrm::*)()> clicks = {
        {"Label12", &MaiFrm::Label12_Click}, {"Label20", &MaiFrm::Label20_Click}, {"Label21", &MaiFrm::Label21_Click},
        {"Label19", &MaiFrm::Label19_Click}, {"Image1", &MaiFrm::Image1_Click},   {"Label5", &MaiFrm::Label5_Click},
    };
    if (auto it = clicks.find(name); it != clicks.end()) {
      (this->*it->second)();
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

bool MaiFrm::event(QEvent* e) {
  if (e->type() == QEvent::Enter || e->type() == QEvent::Show) RefreshButtons();
  return QWidget::event(e);
}

// ---- handlers ------------------------------------------------------------------

void MaiFrm::Form_DblClick() {
  platform::MsgBox("2012.6.21增加对Tif图像的插入功能,程序默认为jpg格式。", Icon::Exclamation, Buttons::Ok, "更新说明");
}

void MaiFrm::Label19_Click() { close(); }

void MaiFrm::closeEvent(QCloseEvent* e) {
  // The program ends with the toolbar, and every other window ends with it,
  // our CAD's among them.  They are asked first, each once: the CAD asks
  // about unsaved drawings, and a Cancel there keeps the toolbar and the
  // CAD open together, never the CAD without its toolbar.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == this || !w->isVisible()) continue;
    if (!w->close()) {
      e->ignore();
      return;
    }
  }
  e->accept();
  emit programEnded();
}

void MaiFrm::Label12_Click() { popup("FCK_STSZ"); }
void MaiFrm::Label20_Click() { popup("FCK_STSZ_zhidonghua"); }
void MaiFrm::Label21_Click() { popup("FCK_CASS编图"); }
void MaiFrm::Picture1_Click() { popup("FCK_Getfoldername"); }
void MaiFrm::Picture4_Click() { popup("FCK_YXCR"); }
void MaiFrm::Picture16_Click() { popup("fck_DWG合并"); }

void MaiFrm::Command2_MouseDown(int button) {
  if (CommandRegistry::Instance().Busy()) return;
  if (button == 1) {
    auto& dialogs = DialogRegistry::Instance();
    QWidget* hydj = dialogs.Form("HYDJ");
    if (!hydj) return;
    DockScreenRight(hydj);
    dialogs.Show("HYDJ", ShowMode::Modeless);
    // Its frame is known only once it is shown: keep it flush with the edge.
    DockScreenRight(hydj);
  } else if (button == 2) {
    popup("FCK_vu整理");
  }
}

void MaiFrm::Picture13_Click() { SetHeightTwips(Unfolded() ? kToolbarFoldedHeight : kToolbarUnfoldedHeight); }

void MaiFrm::Picture15_Click() {
  if (!CommandRegistry::Instance().Busy()) DialogRegistry::Instance().Show("CASSDM", ShowMode::Modeless);
}

void MaiFrm::Picture20_Click() {
  if (!CommandRegistry::Instance().Busy()) DialogRegistry::Instance().Show("ZLJC", ShowMode::Modeless);
}

void MaiFrm::OpenLink(const char* url) {
  if (!platform::Shell(std::string(kBrowser) + " " + url))
    platform::MsgBox(std::string("无法打开浏览器，请自行访问：\r\n") + url, Icon::Exclamation, Buttons::Ok, "提示");
}

void MaiFrm::Image1_Click() { OpenLink(kHomePage); }

void MaiFrm::Label5_Click() { OpenLink(kDownloadPage); }

void MaiFrm::Command1_Click() {
  const std::string text = text1_->text().toStdString();
  if (basic::Trim(text).empty()) {
    LeaveMessage(text, now());  // refuses it
    text1_->setFocus();
    return;
  }
  if (LeaveMessage(text, now())) text1_->clear();
}

// ---- file drop -----------------------------------------------------------------

void MaiFrm::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls() && CommandRegistry::Instance().HasFiles(kDropHandler)) e->acceptProposedAction();
}

void MaiFrm::dropEvent(QDropEvent* e) {
  std::vector<std::string> files;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  if (files.empty()) return;
  e->acceptProposedAction();
  Form_OLEDragDrop(files);
}

void MaiFrm::Form_OLEDragDrop(const std::vector<std::string>& files) {
  if (CommandRegistry::Instance().Busy()) return;
  CommandRegistry::Instance().RunFiles(kDropHandler, files);
}

// ---- the program ---------------------------------------------------------------

std::unique_ptr<MaiFrm> StartToolbar() {
  RegisterShellCommands();
  // The program ends here alone, with the toolbar.  Qt would end it as
  // its last ordinary window closes, and the toolbar, a tool window, is
  // none: closing the drawing window, which only ends the CAD, would end
  // the program, and so would a box closed after that.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  auto frm = std::make_unique<MaiFrm>();
  QObject::connect(frm.get(), &MaiFrm::programEnded, qApp, [] {
    // Every other window closes with the program.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
  });
  // From now on every window that appears is placed clear of the toolbar.
  new ScreenPlacement(frm.get());
  frm->Form_Load();
  frm->show();
  return frm;
}

}  // namespace dravik::shell
