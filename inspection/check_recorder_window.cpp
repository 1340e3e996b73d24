#include "inspection/check_recorder_window.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "inspection/recorder.h"
#include "shell/dock.h"
#include "shell/menu_host.h"
#include "shell/toolbar_shared.h"
#include "shell/widgets.h"

namespace dravik::inspection {

namespace {

using shell::Q;

// Client area at design time, twips.
constexpr int kClientWidth = 3825;
constexpr int kClientHeight = 6840;
// The classic tool window's frame around its client area (its menu bar lies
// outside the client area too), so that the layout rule, written for the
// outer size, puts the buttons where the design has them.
constexpr int kFrameWidth = 110;
constexpr int kFrameHeight = 290;
// The list's top and left, which the layout rule keeps.
constexpr int kListTop = 900;
constexpr int kListLeft = 120;

constexpr int kBlinkMs = 200;
constexpr int kBlinkColour1 = 1;
constexpr int kBlinkColour2 = 7;

}  // namespace

const std::vector<StockRemarkMenu>& StockRemarkMenus() {
  static const std::vector<StockRemarkMenu> menus = {
      {"高程",
       "ZLJC_menu",
       "ZLJC_menu_gcd",
       {"高程点密度不够。", "缺路中高程。", "高程注记压盖未整饰。", "高程分布不均匀。"}},
      {"植被", "ZLJC_zbtz", "ZLJC_zbtz_err", {"植被符号配置不统一或不准确。", "漏地类界"}},
      {"道路",
       "zljc_dlss",
       "zljc_dlss_err",
       {"路边线表示错误。", "漏道路铺面材料。", "道路虚实线表示方向反了。", "漏道路名称。", "水泥路面使用实线表示"}},
      {"居民地", "zljc_jmd", "zljc_jmd_err", {"棚房要区分有墙或无墙[无墙边为虚线]。"}},
  };
  return menus;
}

ZLJC::ZLJC(QWidget* parent) : QWidget(parent) {
  setObjectName(kZljcForm);
  setAttribute(Qt::WA_DeleteOnClose);
  // A sizable tool window with a close box, no minimise or maximise.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetCaption(kRecorderCaption);
  BuildMenus();
  Layout();
  shell::FitCaptions(this);

  connect(command1_, &QPushButton::clicked, this, &ZLJC::Command1_Click);
  connect(command2_, &QPushButton::clicked, this, &ZLJC::Command2_Click);
  connect(command3_, &QPushButton::clicked, this, &ZLJC::Command3_Click);
  connect(command4_, &QPushButton::clicked, this, &ZLJC::Command4_Click);
  connect(command5_, &QPushButton::clicked, this, &ZLJC::Command5_Click);
  connect(command6_, &QPushButton::clicked, this, &ZLJC::Command6_Click);
  connect(text1_, &QLineEdit::returnPressed, this, [this] { Text1_KeyPress(13); });
  connect(timer1_, &QTimer::timeout, this, &ZLJC::Timer1_Timer);
  connect(timer2_, &QTimer::timeout, this, &ZLJC::Timer2_Timer);
  list1_->viewport()->installEventFilter(this);
  label2_->installEventFilter(this);
  Form_Load();
}

ZLJC::~ZLJC() = default;

void ZLJC::BuildMenus() {
  menuBar_ = new QMenuBar(this);
  for (const StockRemarkMenu& m : StockRemarkMenus()) {
    QMenu* menu = menuBar_->addMenu(Q(m.caption));
    menu->setObjectName(m.control);
    connect(menu, &QMenu::triggered, this, &ZLJC::StockRemark_Click);
    int index = 0;
    for (const char* remark : m.remarks) {
      QAction* item = menu->addAction(Q(remark));
      item->setObjectName(m.items);
      item->setData(index++);
    }
  }
}

void ZLJC::Layout() {
  client_ = new QWidget(this);
  const int menuHeight = menuBar_->sizeHint().height();
  client_->move(0, menuHeight);

  label2_ = new QLabel(QString::fromUtf8("检查者："), client_);
  label2_->setObjectName("Label2");
  label2_->setGeometry(shell::PixelRect(120, 120, 720, 180));
  text2_ = new QLineEdit(client_);
  text2_->setObjectName("Text2");
  text2_->setGeometry(shell::PixelRect(840, 60, 1275, 315));
  label3_ = new QLabel(client_);
  label3_->setObjectName("Label3");
  label3_->setGeometry(shell::PixelRect(2520, 120, 1155, 195));
  command1_ = new QPushButton(QString::fromUtf8("点位"), client_);
  command1_->setObjectName("Command1");
  command1_->setGeometry(shell::PixelRect(120, 420, 615, 375));
  text1_ = new QLineEdit(client_);
  text1_->setObjectName("Text1");
  text1_->setGeometry(shell::PixelRect(840, 420, 2895, 375));
  list1_ = new QListWidget(client_);
  list1_->setObjectName("List1");
  list1_->setGeometry(shell::PixelRect(kListLeft, kListTop, 3615, 3270));
  list1_->setToolTip(QString::fromUtf8("双击可显示位置，选择后，右键删除条目。"));
  text3_ = new QPlainTextEdit(client_);
  text3_->setObjectName("Text3");
  text3_->setGeometry(shell::PixelRect(120, 4200, 3615, 495));
  text3_->setStyleSheet("QPlainTextEdit { color: white; background-color: black; }");
  QFont song(QString::fromUtf8("宋体"));
  song.setPointSizeF(10.5);
  text3_->setFont(song);

  struct Button {
    QPushButton** field;
    const char* control;
    const char* caption;
    int left, width;
  };
  const Button buttons[] = {{&command2_, "Command2", "增加", 120, 615},
                            {&command5_, "Command5", "清空", 810, 615},
                            {&command6_, "Command6", "展绘", 1500, 735},
                            {&command3_, "Command3", "保存", 2400, 615},
                            {&command4_, "Command4", "打开", 3120, 615}};
  for (const Button& b : buttons) {
    *b.field = new QPushButton(QString::fromUtf8(b.caption), client_);
    (*b.field)->setObjectName(b.control);
    (*b.field)->setGeometry(shell::PixelRect(b.left, 6030, b.width, 345));
    (*b.field)->setAutoDefault(false);
  }
  label1_ = new QLabel(client_);
  label1_->setObjectName("Label1");
  label1_->setGeometry(shell::PixelRect(120, 6450, 3495, 315));

  // The list first in the tab order.
  setTabOrder(list1_, text2_);
  list1_->setFocus();

  timer1_ = new QTimer(this);
  timer1_->setInterval(kBlinkMs);
  timer2_ = new QTimer(this);
  timer2_->setInterval(kBlinkMs);

  SetPointDue(true);
  client_->resize(shell::TwipsToPixels(kClientWidth), shell::TwipsToPixels(kClientHeight));
  // Sizes below these would give the list a negative height or width.
  setMinimumSize(shell::TwipsToPixels(1040 + kListLeft),
                 menuHeight + shell::TwipsToPixels(kListTop + 1500 - kFrameHeight + 400));
  resize(shell::TwipsToPixels(kClientWidth), menuHeight + shell::TwipsToPixels(kClientHeight));
  menuBar_->setGeometry(0, 0, width(), menuHeight);
}

void ZLJC::Form_Load() { shell::DockRightOfToolbar(this); }

void ZLJC::Form_Resize() {
  const int menuHeight = menuBar_->height();
  const int h = shell::PixelsToTwips(height() - menuHeight) + kFrameHeight;
  const int w = shell::PixelsToTwips(width()) + kFrameWidth;
  if (h - kListTop - 1500 < 0 || w - kListLeft - 200 < 0 || w - 1040 < 0) return;
  menuBar_->setGeometry(0, 0, width(), menuHeight);
  client_->resize(width(), height() - menuHeight);
  list1_->resize(shell::TwipsToPixels(w - kListLeft - 200), shell::TwipsToPixels(h - kListTop - 1500));
  text3_->setGeometry(text3_->x(), shell::TwipsToPixels(h - 1600), shell::TwipsToPixels(w - 310), text3_->height());
  for (QPushButton* b : {command2_, command3_, command4_, command5_, command6_})
    b->move(b->x(), shell::TwipsToPixels(h - 1100));
  text1_->resize(shell::TwipsToPixels(w - 1040), text1_->height());
}

void ZLJC::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (client_) Form_Resize();
}

bool ZLJC::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list1_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        // The right button does not change the selection.
        List1_MouseDown(2);
        return true;
      }
      if (mouse->button() == Qt::LeftButton) {
        // The press selects first, then the remark is shown.
        if (QListWidgetItem* item = list1_->itemAt(mouse->pos())) list1_->setCurrentItem(item);
        List1_MouseDown(1);
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      List1_DblClick();
      return true;
    }
  } else if (watched == label2_ && event->type() == QEvent::MouseButtonPress) {
    Label2_Click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QPushButton* ZLJC::Button(const std::string& control) const { return findChild<QPushButton*>(Q(control)); }

std::vector<std::string> ZLJC::Records() const {
  std::vector<std::string> out;
  for (int i = 0; i < list1_->count(); ++i) out.push_back(list1_->item(i)->text().toStdString());
  return out;
}

void ZLJC::SetPointDue(bool due) {
  pointDue_ = due;
  command1_->setStyleSheet(due ? "QPushButton { background-color: #FF0000; }" : "");
}

void ZLJC::SetRecords(const RemarkFile& file) {
  list1_->clear();
  for (std::size_t i = 0; i < file.records.size(); ++i) {
    auto* item = new QListWidgetItem(Q(file.records[i]));
    if (i < file.bytes.size()) item->setData(Qt::UserRole, QByteArray::fromStdString(file.bytes[i]));
    list1_->addItem(item);
  }
  utf8_ = file.utf8;
}

std::vector<std::string> ZLJC::RecordBytes() const {
  std::vector<std::string> out;
  for (int i = 0; i < list1_->count(); ++i)
    out.push_back(list1_->item(i)->data(Qt::UserRole).toByteArray().toStdString());
  return out;
}

void ZLJC::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }
std::string ZLJC::Caption() const { return windowTitle().toStdString(); }

std::string ZLJC::SelectedRecord() const {
  QListWidgetItem* item = list1_->currentItem();
  return item && item->isSelected() ? item->text().toStdString() : std::string();
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

void ZLJC::Command1_Click() {
  const PointPick pick = PickRecordPoint();
  if (!pick.connected) return;
  label3_->clear();
  if (pick.label) label1_->setText(Q(*pick.label));
  SetPointDue(false);
}

void ZLJC::Command2_Click() {
  const auto record = MakeRecord(label1_->text().toStdString(), text1_->text().toStdString(),
                                 text2_->text().toStdString(), TodayShort());
  if (!record) return;
  list1_->addItem(Q(*record));
  label1_->clear();
  text1_->clear();
  SetPointDue(true);
}

void ZLJC::Command3_Click() {
  const SaveOutcome saved = SaveRemarks(Records(), Caption(), RecordBytes(), utf8_);
  SetCaption(saved.caption);
  if (saved.saved) label3_->setText(QString::fromUtf8("保存成功。"));
}

void ZLJC::Command4_Click() {
  const OpenOutcome opened = OpenRemarks();
  if (opened.failed) SetRecords({});
  if (!opened.file) return;
  SetRecords(*opened.file);
  SetCaption(opened.file->path);
}

void ZLJC::Command5_Click() {
  SetRecords({});
  SetCaption(kRecorderCaption);
  text3_->clear();
}

void ZLJC::Command6_Click() {
  const auto plotted = PlotRemarkFile();
  if (!plotted) return;
  SetRecords(*plotted);
  SetCaption(plotted->path);
}

void ZLJC::Text1_KeyPress(int keyAscii) {
  if (keyAscii != 13) return;
  Command2_Click();
  Command3_Click();
}

void ZLJC::List1_MouseDown(int button) {
  QListWidgetItem* item = list1_->currentItem();
  if (!item || !item->isSelected()) return;
  if (button == 1) text3_->setPlainText(Q(RemarkOf(item->text().toStdString())));
  if (button == 2) delete list1_->takeItem(list1_->row(item));
}

void ZLJC::List1_DblClick() {
  const auto handle = LocateRecord(SelectedRecord());
  if (!handle) return;
  tag_ = *handle;
  timer1_->start();
}

void ZLJC::Timer1_Timer() {
  BlinkStep(tag_, kBlinkColour1);
  timer1_->stop();
  timer2_->start();
}

void ZLJC::Timer2_Timer() {
  BlinkStep(tag_, kBlinkColour2);
  timer2_->stop();
  timer1_->start();
}

void ZLJC::Label2_Click() { shell::MenuHostPopup("FCK_STSZ"); }

void ZLJC::StockRemark_Click(QAction* item) {
  if (!item || item->menu()) return;
  text1_->setText(item->text());
  text1_->setFocus();
}

}  // namespace dravik::inspection
