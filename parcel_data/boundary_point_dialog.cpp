/*
 * Builds the boundary-point dialog and turns its clicks into commands. The constructor creates the
 * widgets, connects them and then docks the window, in that order, since each step uses the result
 * of the one before. A click that needs the boxes takes a fresh copy of them through Settings, and
 * the commands do the checking and the drawing work. Results come back in two ways: the side
 * lists, whose rows zoom to their point on a double-click, and the block name, which is picked or
 * typed and kept for later commands.
 */
#include "parcel_data/boundary_point_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "parcel_data/coordinate_list_commands.h"
#include "parcel_data/thinning_commands.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/dock.h"
#include "shell/toolbar_shared.h"
#include "shell/widgets.h"

namespace dravik::parcel_data {

namespace {

using shell::Q;
// Overload for the UTF-8 literals of this dialog. A std::string does not convert to const char*,
// so the block name and the list rows go to shell::Q instead.
QString Q(const char* s) { return QString::fromUtf8(s); }

// The sizes are in twips and are converted by TwipsToPixels at the end of Layout. At 15 twips to a
// pixel, which is 96 dpi, 8610 by 4725 becomes 574 by 315.
constexpr int kClientWidth = 8610;
constexpr int kClientHeight = 4725;
const char* const kYellow = "background-color: rgb(255, 255, 192);";
const char* const kRedOnYellow = "background-color: rgb(255, 255, 192); color: rgb(255, 0, 0);";
const char* const kGrey = "background-color: rgb(224, 224, 224);";

}  // namespace

frmzb::frmzb(QWidget* parent) : QWidget(parent) {
  setObjectName(kFrmzbForm);
  // Closing the window destroys the object, so a pointer held elsewhere must not be used after the
  // close.
  setAttribute(Qt::WA_DeleteOnClose);
  // A fixed tool window with its close box only.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(Q(kFrmzbCaption));
  // Has to run before the connects and the event filter below, which use the widgets it creates.
  // FitCaptions follows because it needs the captions in place.
  Layout();
  shell::FitCaptions(this);

  // The index is captured by value because the loop variable is gone by the time a box is clicked.
  for (int i = 0; i < 4; ++i) connect(check1_[i], &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
  connect(command_[1], &QPushButton::clicked, this, &frmzb::Command1_Click);
  connect(command_[2], &QPushButton::clicked, this, &frmzb::Command2_Click);
  connect(command_[3], &QPushButton::clicked, this, &frmzb::Command3_Click);
  connect(command_[4], &QPushButton::clicked, this, &frmzb::Command4_Click);
  connect(command_[5], &QPushButton::clicked, this, &frmzb::Command5_Click);
  connect(command_[6], &QPushButton::clicked, this, &frmzb::Command6_Click);
  connect(command_[7], &QPushButton::clicked, this, &frmzb::Command7_Click);
  connect(command_[8], &QPushButton::clicked, this, &frmzb::Command8_Click);
  connect(list1_, &QListWidget::itemDoubleClicked, this, &frmzb::List1_DblClick);
  connect(list2_, &QListWidget::itemDoubleClicked, this, &frmzb::List2_DblClick);
  // QPushButton::clicked answers the left button only, so the right-click that asks for a typed
  // block name has to be caught by the filter.
  command_[2]->installEventFilter(this);
  Form_Load();
}

// Builds the widgets from tables. The index in a row, not its position, decides which member it
// fills and its object name. Settings reads the members by the same index, so rows may be
// reordered but an index may not change alone.
void frmzb::Layout() {
  struct Box {
    int index;
    const char* heading;
    const char* initial;
    int labelLeft, top, labelWidth, boxLeft, boxWidth;
  };
  // The initial texts repeat the defaults of BoundaryPointSettings. The dialog passes on what the
  // boxes hold, so a new default has to be entered in both places.
  const Box boxes[] = {{0, "界址点号位数", "4", 240, 240, 1095, 1680, 735},
                       {1, "界址点前缀符号", "", 2520, 240, 1335, 3960, 615},
                       {2, "界址点注记大小", "4.0", 240, 720, 1335, 1680, 735},
                       {3, "界址点开始号码", "1", 2520, 720, 1335, 3960, 615}};
  for (const Box& b : boxes) {
    auto* label = new QLabel(Q(b.heading), this);
    label->setObjectName(QStringLiteral("Label1_%1").arg(b.index));
    label->setGeometry(shell::PixelRect(b.labelLeft, b.top, b.labelWidth, 255));
    text1_[b.index] = new QLineEdit(Q(b.initial), this);
    text1_[b.index]->setObjectName(QStringLiteral("Text1_%1").arg(b.index));
    text1_[b.index]->setGeometry(shell::PixelRect(b.boxLeft, b.top, b.boxWidth, 270));
  }
  // Equal x values mark a vertical line, whose length then comes from y; the others are
  // horizontal. The 15 is the line's thickness, one pixel at 96 dpi.
  for (auto [x1, y1, x2, y2] :
       {std::array{120, 1200, 4680, 1200}, std::array{120, 2760, 4680, 2760}, std::array{4680, 120, 4680, 4560}}) {
    auto* line = new QFrame(this);
    line->setFrameShape(x1 == x2 ? QFrame::VLine : QFrame::HLine);
    line->setGeometry(x1 == x2 ? shell::PixelRect(x1, y1, 15, y2 - y1) : shell::PixelRect(x1, y1, x2 - x1, 15));
  }

  struct Check {
    int index;
    const char* caption;
    int left, top, width, height;
  };
  // The rows follow the screen, so the indices run 0, 2, 3, 1. Index 1 has to stay with the symbol
  // box, which Check1_Click tests for.
  for (const Check& c :
       {Check{0, "隔号界址点", 120, 1440, 1215, 285}, Check{2, "输出界址长度", 1500, 1440, 1455, 255},
        Check{3, "删除图面的文字", 3060, 1440, 1575, 255}, Check{1, "插入界址点符号", 120, 1860, 1575, 255}}) {
    check1_[c.index] = new QCheckBox(Q(c.caption), this);
    check1_[c.index]->setObjectName(QStringLiteral("Check1_%1").arg(c.index));
    check1_[c.index]->setGeometry(shell::PixelRect(c.left, c.top, c.width, c.height));
  }

  option2_ = new QRadioButton(Q("偏移倍数"), this);
  option2_->setObjectName("Option2");
  option2_->setGeometry(shell::PixelRect(120, 2280, 1035, 255));
  text2_ = new QLineEdit(Q("1.5"), this);
  text2_->setObjectName("Text2_0");
  text2_->setGeometry(shell::PixelRect(1200, 2280, 555, 270));

  struct Button {
    int index;
    const char* caption;
    const char* tip;
    int left, top, width, height;
  };
  const Button buttons[] = {
      {2, kBlockChoiceCaption, "右键可自主输入需插入的块名称", 1800, 1800, 2775, 315},
      {7, "多段线滤点", "按一定距离过滤线段的点[去除多余点]", 2280, 2820, 2295, 375},
      {4, "坐标连线", "根据坐标文件在AutoCAD中连成一线", 120, 2820, 1935, 375},
      {3, "输出图面注记及坐标", "根据图面中原有的点号寻找线的点，再输出到文件", 120, 3300, 1935, 375},
      {8, "高程输出", "", 2280, 3360, 2295, 375},
      {1, "输出坐标", "根据图中多段线输出坐标文件", 120, 3780, 1935, 375},
      {5, "绘界址点", "根据图中多段线在图面中绘制界线点符号、注记和输出坐标文件", 2280, 3900, 2355, 735},
      {6, "输出报批地块数据", "输出建设用地报批格式坐标", 120, 4260, 1935, 375},
  };
  for (const Button& b : buttons) {
    command_[b.index] = new QPushButton(Q(b.caption), this);
    command_[b.index]->setObjectName(QStringLiteral("Command%1").arg(b.index));
    command_[b.index]->setGeometry(shell::PixelRect(b.left, b.top, b.width, b.height));
    command_[b.index]->setAutoDefault(false);
    // An empty tip means none is set, as for the button with index 8.
    if (*b.tip) command_[b.index]->setToolTip(Q(b.tip));
  }

  struct SideList {
    int index;
    const char* heading;
    const char* tip;
    int top, listTop, listHeight;
    QListWidget** list;
  };
  // Each row carries the address of a member pointer, so that one loop can create both lists and
  // store them in list1_ and list2_. The thresholds start at 0, which keeps both lists switched
  // off.
  for (const SideList& s :
       {SideList{0, "显示边长大于：(为0时不输出)", "输出后双击各输出项可显示号码位置", 120, 360, 2010, &list1_},
        SideList{1, "显示边长少于：(为0时不输出)", "输出后双击点号可显示号码", 2520, 2760, 1830, &list2_}}) {
    auto* label = new QLabel(Q(s.heading), this);
    label->setObjectName(QStringLiteral("Label2_%1").arg(s.index));
    label->setGeometry(shell::PixelRect(4800, s.top, 2535, 255));
    label->setStyleSheet(kYellow);
    text3_[s.index] = new QLineEdit("0", this);
    text3_[s.index]->setObjectName(QStringLiteral("Text3_%1").arg(s.index));
    text3_[s.index]->setGeometry(shell::PixelRect(7320, s.top, 1215, 270));
    text3_[s.index]->setStyleSheet(kRedOnYellow);
    *s.list = new QListWidget(this);
    (*s.list)->setObjectName(s.index == 0 ? "List1" : "List2");
    (*s.list)->setGeometry(shell::PixelRect(4800, s.listTop, 3735, s.listHeight));
    (*s.list)->setToolTip(Q(s.tip));
    (*s.list)->setStyleSheet(kGrey);
  }

  QWidget* order[] = {command_[1], command_[5], text1_[0],   check1_[0], text1_[1],  text1_[2],
                      text1_[3],   check1_[1],  command_[2], check1_[2], check1_[3], option2_,
                      text2_,      list1_,      text3_[0],   text3_[1],  list2_,     command_[3],
                      command_[4], command_[6], command_[7], command_[8]};
  // Each call places one widget after its predecessor, so the pairs have to be linked from first
  // to last, and only once all widgets exist.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  setFixedSize(shell::TwipsToPixels(kClientWidth), shell::TwipsToPixels(kClientHeight));
}

void frmzb::Form_Load() { shell::DockUnderToolbar(this); }

// Unticking the symbol box disables the block button but keeps the chosen name, so ticking it
// again brings back the earlier choice.
void frmzb::Check1_Click(int index) {
  // Only the symbol box acts at once: it enables the block choice.
  if (index == 1) command_[2]->setEnabled(check1_[1]->isChecked());
}

// Keeps the stored name and the button's caption in step. The caption is rebuilt from the constant
// each time, so a second choice replaces the first instead of being appended; an empty name
// restores the bare caption and stands for no block.
void frmzb::SetBlockName(const std::string& name) {
  blockName_ = name;
  command_[2]->setText(Q(kBlockChoiceCaption) + Q(name));
}

// A pick that is not a block reference returns nothing and leaves the earlier name in force. The
// dialog is brought back to the front in either case, since the pick takes place in the drawing.
void frmzb::Command2_Click() {
  if (auto name = PickBlockName()) SetBlockName(*name);
  raise();
  activateWindow();
}

// Takes the name as typed, with outer blanks removed and no check that such a block exists. Unlike
// a missed pick, an answer that is empty after trimming clears the earlier choice.
void frmzb::Command2_MouseDown(int button) {
  if (button != 2) return;
  SetBlockName(platform::basic::Trim(platform::InputBox("请输入需插入块的名称：", "块的名称")));
}

// The row's text is itself the data: ZoomToListRow reads the point from its second and third
// fields, so rows have to be shown exactly as the command returned them.
void frmzb::List1_DblClick() {
  if (auto* item = list1_->currentItem()) ZoomToListRow(item->text().toStdString());
}

void frmzb::List2_DblClick() {
  if (auto* item = list2_->currentItem()) ZoomToListRow(item->text().toStdString());
}

// Copies the boxes unparsed and unchecked. A start number such as 5a passes through here and is
// refused by the command that needs it.
BoundaryPointSettings frmzb::Settings() const {
  BoundaryPointSettings s;
  s.digitCount = text1_[0]->text().toStdString();
  s.prefix = text1_[1]->text().toStdString();
  s.labelHeight = text1_[2]->text().toStdString();
  s.startNumber = text1_[3]->text().toStdString();
  s.offsetMultiple = text2_->text().toStdString();
  s.everyOther = check1_[0]->isChecked();
  s.insertSymbol = check1_[1]->isChecked();
  s.sideLengths = check1_[2]->isChecked();
  s.eraseTexts = check1_[3]->isChecked();
  s.longSide = text3_[0]->text().toStdString();
  s.shortSide = text3_[1]->text().toStdString();
  s.blockName = blockName_;
  return s;
}

// Clears both lists first, so rows of an earlier run never mix with the new ones.
void frmzb::ShowLists(const SideLists& lists) {
  list1_->clear();
  list2_->clear();
  for (const auto& row : lists.longSides) list1_->addItem(Q(row));
  for (const auto& row : lists.shortSides) list2_->addItem(Q(row));
}

// The lists are emptied before the command starts, so no old rows stand beside the drawing while
// the user selects. The command fills the local lists by reference, and the rows found before an
// Esc are therefore still shown.
void frmzb::Command1_Click() {
  SideLists lists;
  list1_->clear();
  list2_->clear();
  OutputCoordinates(Settings(), lists);
  ShowLists(lists);
}

// This command and those of buttons 4, 7 and 8 take nothing from the boxes.
void frmzb::Command3_Click() { AnnotationToCoordinates(); }
void frmzb::Command4_Click() { JoinCoordinateList(); }
void frmzb::Command5_Click() { DrawBoundaryPoints(Settings()); }
void frmzb::Command6_Click() { OutputApprovalParcel(Settings()); }
void frmzb::Command7_Click() { ThinPolyline(); }
void frmzb::Command8_Click() { ListElevations(); }

// The event type is tested before the cast, because only a mouse event may be read as QMouseEvent.
// Returning true swallows the right press so that the button does not handle it too; everything
// else goes on to the base class, which keeps the left click working.
bool frmzb::eventFilter(QObject* watched, QEvent* event) {
  if (watched == command_[2] && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    Command2_MouseDown(2);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace dravik::parcel_data
