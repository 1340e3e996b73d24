/*
 * Lays out the attribute editor window and keeps its widgets and form_ in step. form_ holds the
 * state last stored, while text typed since lives only in the widgets; Form() merges the two, and
 * SetForm() stores a form and draws it through Render(). The buttons start registered commands,
 * whereas the group options change the form directly through ChooseGroup. rendering_ marks changes
 * made by code, so that they are not taken for the user's clicks.
 */
#include "parcel_data/hydj.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "shell/commands.h"
#include "shell/dock.h"
#include "shell/fck.h"
#include "shell/mai_frm_shared.h"
#include "shell/widgets.h"

namespace dravik::parcel_data {

namespace {

using shell::Q;

constexpr int kEnterKey = 13;

// Box columns: boxes 2 to 27 on the left, 28 to 52 on the right, rows 240
// twips apart from the top 1020; each row's label to the box's left.
constexpr int kFirstRightBox = 28;
// Box 27 is row 25: its top is 1020 + 25 * 240 = 7020 and it ends at 7290, just above the notes at
// 7320. A change of top or step must keep that room.
constexpr int kRowTop = 1020;
constexpr int kRowStep = 240;
constexpr int kBoxWidth = 1500;
// Thirty more than the row step, so each box overlaps the next one down by that much.
constexpr int kBoxHeight = 270;

const QColor kReadOnlyColor(192, 192, 255);  // light lavender blue
const QColor kNotesColor(255, 192, 192);     // light pink

// Group options: left, top and width in the frame.
struct OptionPlace {
  int left, top, width;
};
// Indexed by the value of ParcelLayerGroup, so the order must follow the enum.
constexpr OptionPlace kOptionPlaces[kGroupCount] = {
    {120, 180, 735}, {900, 180, 735}, {1680, 180, 735}, {2460, 180, 735},
    {120, 510, 735}, {900, 510, 975}, {1920, 510, 975},
};

// Runs a command of this window when no other command is running.
void Run(const char* control, int index = -1) {
  auto& commands = shell::CommandRegistry::Instance();
  // A click while a command runs is dropped, not queued.
  if (commands.Busy()) return;
  commands.Run(std::string(kHydjForm) + "_" + control, index);
}

}  // namespace

HYDJ::HYDJ(QWidget* parent) : QWidget(parent), form_(AttributeForm::Opening()) {
  setObjectName(kHydjForm);
  setWindowTitle(Q(kHydjCaption));
  // A fixed tool window whose title bar carries only the close box.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Layout comes first: the connections and event filters below need the widgets to exist.
  Layout();
  // One change of option toggles two buttons, the old one off and the new one on; only the latter
  // counts. The X button has the id kGroupCount, so choosing it leaves the labels and boxes as
  // they are.
  connect(options_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on && !rendering_ && id < kGroupCount) Option1_Click(id);
  });
  connect(command1_, &QPushButton::clicked, this, &HYDJ::Command1_Click);
  connect(command2_, &QPushButton::clicked, this, &HYDJ::Command2_Click);
  connect(command3_, &QPushButton::clicked, this, &HYDJ::Command3_Click);
  // A QLabel has no clicked signal, so eventFilter turns mouse presses into Label1_Click.
  for (QLabel* label : label1_) label->installEventFilter(this);
  for (int box = kFirstFieldBox; box <= kNotesBox; ++box) Box(box)->installEventFilter(this);
  Form_Load();
}

void HYDJ::Layout() {
  setFixedSize(shell::TwipsToPixels(kHydjWidth), shell::TwipsToPixels(kHydjHeight));

  frame1_ = new QGroupBox(QStringLiteral("宗地信息"), this);
  frame1_->setObjectName("Frame1");
  frame1_->setGeometry(shell::PixelRect(60, 60, 4695, 975));
  options_ = new QButtonGroup(this);
  options_->setExclusive(true);
  for (int k = 0; k < kGroupCount; ++k) {
    auto* option = new QRadioButton(Q(GroupInfo(static_cast<ParcelLayerGroup>(k)).name), frame1_);
    option->setObjectName(QStringLiteral("Option1_%1").arg(k));
    option->setGeometry(shell::PixelRect(kOptionPlaces[k].left, kOptionPlaces[k].top, kOptionPlaces[k].width, 255));
    options_->addButton(option, k);
    option1_[k] = option;
  }
  option2_ = new QRadioButton(QStringLiteral("X"), frame1_);
  option2_->setObjectName("Option2");
  option2_->setGeometry(shell::PixelRect(2880, 540, 615, 255));
  // In an exclusive group the user cannot uncheck the chosen button, so X stands for no group,
  // with the id one past the groups.
  options_->addButton(option2_, kGroupCount);

  label3_ = new QLabel(Q(kUpdateLayerLegend), frame1_);
  label3_->setObjectName("Label3");
  // The legend runs under the record size on the right: small print keeps
  // both readable.
  label3_->setGeometry(shell::PixelRect(2280, 735, 2400, 225));
  label3_->setStyleSheet("color: red; font-size: 10px;");
  const int label2Tops[] = {180, 420, 660};
  for (int i = 0; i < 3; ++i) {
    label2_[i] = new QLabel(frame1_);
    label2_[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
    label2_[i]->setGeometry(shell::PixelRect(3720, label2Tops[i], 900, 180));
    label2_[i]->setStyleSheet(i > 0 ? "color: red; font-size: 11px;" : "font-size: 11px;");
  }

  for (int box = kFirstFieldBox; box <= kLastFieldBox; ++box) {
    const bool left = box < kFirstRightBox;
    // Rows count from each column's first box: box 30 is row 2 on the right, at 1020 + 2 * 240 =
    // 1500.
    const int top = kRowTop + (left ? box - kFirstFieldBox : box - kFirstRightBox) * kRowStep;
    auto* label = new QLabel(this);
    // Labels are numbered from 0 but boxes from kFirstFieldBox, which is 2, so label 15 belongs to
    // box 17.
    label->setObjectName(QStringLiteral("Label1_%1").arg(box - kFirstFieldBox));
    label->setGeometry(shell::PixelRect(left ? 60 : 2400, top, left ? 780 : 840, kBoxHeight));
    label1_[box - kFirstFieldBox] = label;
    auto* text = new QLineEdit(this);
    text->setObjectName(QStringLiteral("Text1_%1").arg(box));
    text->setGeometry(shell::PixelRect(left ? 840 : 3240, top, kBoxWidth, kBoxHeight));
    text1_[box] = text;
  }
  // This label belongs to no box row; it stands in the gap on the right between the end of box 52
  // at 7050 and the notes at 7320.
  label1_[kMaxRows] = new QLabel(this);
  label1_[kMaxRows]->setObjectName(QStringLiteral("Label1_%1").arg(kMaxRows));
  label1_[kMaxRows]->setGeometry(shell::PixelRect(3210, 7110, 1200, 195));
  label1_[kMaxRows]->setStyleSheet("color: red;");
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(QStringLiteral("Text1_%1").arg(kNotesBox));
  notes_->setGeometry(shell::PixelRect(60, 7320, 4710, 570));

  command1_ = new QPushButton(QStringLiteral("选择界线"), this);
  command1_->setObjectName("Command1");
  command1_->setGeometry(shell::PixelRect(60, 7920, 915, 375));
  command3_ = new QPushButton(QStringLiteral("标注"), this);
  command3_->setObjectName("Command3");
  command3_->setGeometry(shell::PixelRect(1080, 7920, 915, 375));
  command3_->setToolTip(QStringLiteral(
      "可将界线属性的某一个值标注出来，要想知道某一个值的所在字段号，可通过放大镜图标下的“显示扩展属性”来查看。"));
  command2_ = new QPushButton(QStringLiteral("确定修改"), this);
  command2_->setObjectName("Command2");
  command2_->setGeometry(shell::PixelRect(3510, 7950, 1245, 375));
  for (QPushButton* b : {command1_, command2_, command3_}) b->setAutoDefault(false);
}

// Valid from kFirstFieldBox to kNotesBox; Layout makes no widget for lower numbers.
QWidget* HYDJ::Box(int box) const {
  if (box == kNotesBox) return notes_;
  return text1_.at(box);
}

// ---- showing the form --------------------------------------------------------------

AttributeForm HYDJ::Form() const {
  // Starts from form_ so that what is not read back from a widget, such as the loaded flag and the
  // shades, is carried over.
  AttributeForm form = form_;
  const int id = options_->checkedId();
  // checkedId is -1 with nothing checked and kGroupCount for X; both mean no group.
  form.group = id >= 0 && id < kGroupCount ? std::optional(static_cast<ParcelLayerGroup>(id)) : std::nullopt;
  for (int box = kFirstFieldBox; box <= kLastFieldBox; ++box) form.boxes[box] = text1_[box]->text().toStdString();
  form.boxes[kNotesBox] = notes_->toPlainText().toStdString();
  return form;
}

// Text typed since the last Render is overwritten, so a caller that wants to keep it starts from
// Form().
void HYDJ::SetForm(const AttributeForm& form) {
  form_ = form;
  Render();
}

void HYDJ::SelectOption(std::optional<ParcelLayerGroup> group) {
  // Without the flag, setChecked would reach Option1_Click, and ChooseGroup would run on the form
  // being shown.
  rendering_ = true;
  (group ? option1_[static_cast<int>(*group)] : option2_)->setChecked(true);
  rendering_ = false;
  form_.group = group;
}

void HYDJ::Render() {
  SelectOption(form_.group);
  // Set again because SelectOption has just cleared it.
  rendering_ = true;
  for (int i = 0; i < 3; ++i) label2_[i]->setText(Q(form_.label2[i]));
  for (int r = 0; r <= kMaxRows; ++r) label1_[r]->setText(Q(form_.label1[r]));
  // Taken from the default palette, not the box's own, which may still hold the shade of an
  // earlier state.
  const QColor window = QPalette().color(QPalette::Active, QPalette::Base);
  for (int box = kFirstFieldBox; box <= kNotesBox; ++box) {
    QWidget* w = Box(box);
    if (box == kNotesBox)
      notes_->setPlainText(Q(form_.boxes[box]));
    else
      text1_[box]->setText(Q(form_.boxes[box]));
    w->setEnabled(form_.enabled[box]);
    QPalette p = w->palette();
    const BoxShade shade = form_.shade[box];
    p.setColor(QPalette::Base, shade == BoxShade::ReadOnly ? kReadOnlyColor
                               : shade == BoxShade::Notes  ? kNotesColor
                                                           : window);
    w->setPalette(p);
  }
  rendering_ = false;
}

void HYDJ::SetBoxText(int box, const std::string& text) {
  if (box < kFirstFieldBox || box > kNotesBox) return;
  // Collects the typed text first, since Render rewrites every box.
  form_ = Form();
  form_.boxes[box] = text;
  Render();
}

// ---- handlers ------------------------------------------------------------------------

void HYDJ::Form_Load() {
  shell::MakeTopmost(this);
  form_ = AttributeForm::Opening();
  Render();
}

void HYDJ::Option1_Click(int index) {
  if (index < 0 || index >= kGroupCount) return;
  // The option has already switched, so Form() carries the new group along with the typed text.
  AttributeForm form = Form();
  ChooseGroup(form, static_cast<ParcelLayerGroup>(index));
  SetForm(form);
}

void HYDJ::Command1_Click() { Run("Command1"); }
void HYDJ::Command2_Click() { Run("Command2"); }
void HYDJ::Command3_Click() { Run("Command3"); }

// The caption of the document-number row pops the prefix menu up.
void HYDJ::Label1_Click(int index) {
  if (index == 15) shell::MenuHostPopup(kPrefixMenu);
}

// Enter moves on through the 供地 boxes 座落, 面积, 权利名称, 文件编号 and the
// notes, skipping the read-only BSM_1; entering the document number offers
// the prefixes.  A box that is disabled in the chosen group takes no focus.
void HYDJ::Text1_KeyPress(int index, int keyAscii) {
  if (keyAscii != kEnterKey) return;
  switch (index) {
    case 13: Box(14)->setFocus(); break;
    case 14: Box(16)->setFocus(); break;
    case 16:
      Box(17)->setFocus();
      shell::MenuHostPopup(kPrefixMenu);
      break;
    case 17: Box(kNotesBox)->setFocus(); break;
    default: break;
  }
}

bool HYDJ::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    for (int r = 0; r <= kMaxRows; ++r)
      if (watched == label1_[r]) {
        Label1_Click(r);
        // The press is used up here and does not reach the label.
        return true;
      }
  }
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Return and the keypad's Enter count alike. For the notes box Text1_KeyPress does nothing, so
    // there Enter just starts a new line.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      for (int box = kFirstFieldBox; box <= kNotesBox; ++box)
        if (watched == Box(box)) {
          Text1_KeyPress(box, kEnterKey);
          break;  // the box still handles the key itself
        }
  }
  return QWidget::eventFilter(watched, e);
}

// While a command runs the parcel is not released; the window closes either way.
void HYDJ::closeEvent(QCloseEvent* e) {
  // The loaded parcel gets its own width back when the editor goes away.
  if (form_.loaded && !shell::CommandRegistry::Instance().Busy()) ReleaseParcel(form_);
  e->accept();
}

}  // namespace dravik::parcel_data
