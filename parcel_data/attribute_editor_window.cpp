#include "parcel_data/attribute_editor_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

#include "shell/commands.h"
#include "shell/dock.h"
#include "shell/menu_host.h"
#include "shell/toolbar_shared.h"
#include "shell/widgets.h"

namespace dravik::parcel_data {

namespace {

using shell::Q;

constexpr int kEnterKey = 13;

// Box columns: boxes 2 to 27 on the left, 28 to 52 on the right, rows 240
// twips apart from the top 1020; each row's label to the box's left.
constexpr int kFirstRightBox = 28;
constexpr int kRowTop = 1020;
constexpr int kRowStep = 240;
constexpr int kBoxWidth = 1500;
constexpr int kBoxHeight = 270;
constexpr int kLeftCaptionLeft = 60;
constexpr int kBoxLeft = 840;
constexpr int kRightCaptionLeft = 2400;
constexpr int kRightBoxLeft = 3240;
// Pixels between a caption and what follows it, and inside the frame's
// right edge.
constexpr int kCaptionGap = 3;
constexpr int kFrameInset = 4;
// The small print of the frame's legend and information labels.
constexpr int kFrameTextPixels = 11;

const QColor kReadOnlyColor(192, 192, 255);  // light lavender blue
const QColor kNotesColor(255, 192, 192);     // light pink

// Group options: left, top and width in the frame.
struct OptionPlace {
  int left, top, width;
};
constexpr OptionPlace kOptionPlaces[kGroupCount] = {
    {120, 180, 735}, {900, 180, 735}, {1680, 180, 735}, {2460, 180, 735},
    {120, 510, 735}, {900, 510, 975}, {1920, 510, 975},
};

// Runs a command of this window when no other command is running.
void Run(const char* control, int index = -1) {
  auto& commands = shell::CommandRegistry::Instance();
  if (commands.Busy()) return;
  commands.Run(std::string(kHydjForm) + "_" + control, index);
}

// The widest of the captions a row range of either column can show: the
// cadastre codes the editor opens with and every group's row captions.
int WidestCaption(const QFontMetrics& metrics, int firstRow, int lastRow) {
  int widest = 0;
  auto measure = [&](const std::string& caption) { widest = std::max(widest, metrics.horizontalAdvance(Q(caption))); };
  const AttributeForm opening = AttributeForm::Opening();
  for (int r = firstRow; r <= lastRow; ++r) measure(opening.label1[r]);
  for (int k = 0; k < kGroupCount; ++k) {
    const ParcelFieldTable& table = FieldTable(static_cast<ParcelLayerGroup>(k));
    for (int r = firstRow; r <= lastRow && r < static_cast<int>(table.size()); ++r) measure(RowCaption(table[r]));
  }
  return widest;
}

}  // namespace

HYDJ::HYDJ(QWidget* parent) : QWidget(parent), form_(AttributeForm::Opening()) {
  setObjectName(kHydjForm);
  setWindowTitle(Q(kHydjCaption));
  // A fixed tool window whose title bar carries only the close box.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  Layout();
  connect(options_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on && !rendering_ && id < kGroupCount) Option1_Click(id);
  });
  connect(command1_, &QPushButton::clicked, this, &HYDJ::Command1_Click);
  connect(command2_, &QPushButton::clicked, this, &HYDJ::Command2_Click);
  connect(command3_, &QPushButton::clicked, this, &HYDJ::Command3_Click);
  for (QLabel* label : label1_) label->installEventFilter(this);
  for (int box = kFirstFieldBox; box <= kNotesBox; ++box) Box(box)->installEventFilter(this);
  Form_Load();
}

void HYDJ::Layout() {
  using shell::PixelRect;
  using shell::TwipsToPixels;
  // The design's two caption columns were drawn for narrower fonts: each is
  // made as wide as the widest caption a group puts into it, and what it
  // grows moves everything to its right along and widens the window.
  const QFontMetrics metrics(font());
  const int leftCaptions = TwipsToPixels(kBoxLeft - kLeftCaptionLeft);
  const int rightCaptions = TwipsToPixels(kRightBoxLeft - kRightCaptionLeft);
  const int growLeft =
      std::max(0, WidestCaption(metrics, 0, kFirstRightBox - kFirstFieldBox - 1) + kCaptionGap - leftCaptions);
  const int growRight =
      std::max(0, WidestCaption(metrics, kFirstRightBox - kFirstFieldBox, kMaxRows - 1) + kCaptionGap - rightCaptions);
  int grow = growLeft + growRight;

  // The frame: the group options where the design has them, below its
  // title; the legend under them; the record size beside the legend rather
  // than over it.
  QFont small = font();
  small.setPixelSize(kFrameTextPixels);
  const QFontMetrics smallMetrics(small);
  const int legendWidth = smallMetrics.horizontalAdvance(Q(kUpdateLayerLegend));
  const int infoLeft = TwipsToPixels(3720) + grow;
  const int sizeLeft = std::max(infoLeft, TwipsToPixels(2280) + legendWidth + kCaptionGap);
  const int sizeWidth = std::max(smallMetrics.horizontalAdvance(QStringLiteral("属性")),
                                 smallMetrics.horizontalAdvance(QStringLiteral("59")));
  grow += std::max(0, sizeLeft + sizeWidth + kFrameInset - TwipsToPixels(4695) - grow);

  frame1_ = new QGroupBox(QStringLiteral("宗地信息"), this);
  frame1_->setObjectName("Frame1");
  frame1_->setGeometry(PixelRect(60, 60, 4695, 975).adjusted(0, 0, grow, 0));
  // The frame's title is taller in this font than in the design's: its
  // contents move down below it.
  QStyleOptionGroupBox titleOption;
  titleOption.initFrom(frame1_);
  titleOption.text = frame1_->title();
  titleOption.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const int titleBottom =
      frame1_->style()->subControlRect(QStyle::CC_GroupBox, &titleOption, QStyle::SC_GroupBoxLabel, frame1_).bottom();
  const int inFrame = std::max(0, titleBottom + 1 - TwipsToPixels(kOptionPlaces[0].top));
  options_ = new QButtonGroup(this);
  options_->setExclusive(true);
  int optionsBottom = 0;
  auto placeOption = [&](QRadioButton* option, const QRect& design) {
    option->setGeometry(design.translated(0, inFrame));
    option->resize(std::min(option->width(), option->sizeHint().width()),
                   std::min(option->height(), option->sizeHint().height()));
    optionsBottom = std::max(optionsBottom, option->geometry().bottom());
  };
  for (int k = 0; k < kGroupCount; ++k) {
    auto* option = new QRadioButton(Q(GroupInfo(static_cast<ParcelLayerGroup>(k)).name), frame1_);
    option->setObjectName(QStringLiteral("Option1_%1").arg(k));
    placeOption(option, PixelRect(kOptionPlaces[k].left, kOptionPlaces[k].top, kOptionPlaces[k].width, 255));
    options_->addButton(option, k);
    option1_[k] = option;
  }
  option2_ = new QRadioButton(QStringLiteral("X"), frame1_);
  option2_->setObjectName("Option2");
  placeOption(option2_, PixelRect(2880, 540, 615, 255));
  options_->addButton(option2_, kGroupCount);

  const int legendTop = std::max(TwipsToPixels(720) + inFrame, optionsBottom + 1);
  label3_ = new QLabel(Q(kUpdateLayerLegend), frame1_);
  label3_->setObjectName("Label3");
  label3_->setFont(small);
  // As high as its line in whichever font draws its glyphs.
  const int infoHeight = label3_->sizeHint().height();
  label3_->setGeometry(TwipsToPixels(2280), legendTop, legendWidth, infoHeight);
  label3_->setStyleSheet("color: red;");
  // Layer, handle and record size, one under the other, the size level
  // with the legend.
  const int infoRight = frame1_->width() - kFrameInset;
  for (int i = 0; i < 3; ++i) {
    label2_[i] = new QLabel(frame1_);
    label2_[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
    const int left = i == 2 ? sizeLeft : infoLeft;
    const int top =
        i == 2 ? legendTop : std::min(TwipsToPixels(180 + 240 * i) + inFrame, legendTop - (2 - i) * infoHeight);
    label2_[i]->setGeometry(left, top, infoRight - left, infoHeight);
    label2_[i]->setFont(small);
    if (i > 0) label2_[i]->setStyleSheet("color: red;");
  }
  // The frame ends below the legend; what lies under it moves down as far.
  const int frameHeight = std::max(frame1_->height(), label3_->geometry().bottom() + 1 + kFrameInset);
  const int down = frameHeight - frame1_->height();
  frame1_->resize(frame1_->width(), frameHeight);
  setFixedSize(TwipsToPixels(kHydjWidth) + grow, TwipsToPixels(kHydjHeight) + down);

  // The rows: a caption, then its box; a caption as high as its row, so
  // that the captions of neighbouring rows never lie over each other.
  const int boxLeft[2] = {TwipsToPixels(kBoxLeft) + growLeft, TwipsToPixels(kRightBoxLeft) + grow};
  const int captionLeft[2] = {TwipsToPixels(kLeftCaptionLeft), TwipsToPixels(kRightCaptionLeft) + growLeft};
  for (int box = kFirstFieldBox; box <= kLastFieldBox; ++box) {
    const int column = box < kFirstRightBox ? 0 : 1;
    const int top = kRowTop + (column == 0 ? box - kFirstFieldBox : box - kFirstRightBox) * kRowStep;
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Label1_%1").arg(box - kFirstFieldBox));
    label->setGeometry(captionLeft[column], TwipsToPixels(top) + down, boxLeft[column] - captionLeft[column],
                       TwipsToPixels(kRowStep));
    label1_[box - kFirstFieldBox] = label;
    auto* text = new QLineEdit(this);
    text->setObjectName(QStringLiteral("Text1_%1").arg(box));
    text->setGeometry(
        QRect(QPoint(boxLeft[column], TwipsToPixels(top) + down), PixelRect(0, 0, kBoxWidth, kBoxHeight).size()));
    text1_[box] = text;
  }
  label1_[kMaxRows] = new QLabel(this);
  label1_[kMaxRows]->setObjectName(QStringLiteral("Label1_%1").arg(kMaxRows));
  label1_[kMaxRows]->setGeometry(PixelRect(3210, 7110, 1200, 195).translated(grow, down));
  label1_[kMaxRows]->setStyleSheet("color: red;");
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(QStringLiteral("Text1_%1").arg(kNotesBox));
  notes_->setGeometry(PixelRect(60, 7320, 4710, 570).translated(0, down).adjusted(0, 0, grow, 0));

  command1_ = new QPushButton(QStringLiteral("选择界线"), this);
  command1_->setObjectName("Command1");
  command1_->setGeometry(PixelRect(60, 7920, 915, 375).translated(0, down));
  command3_ = new QPushButton(QStringLiteral("标注"), this);
  command3_->setObjectName("Command3");
  command3_->setGeometry(PixelRect(1080, 7920, 915, 375).translated(0, down));
  command3_->setToolTip(QStringLiteral(
      "可将界线属性的某一个值标注出来，要想知道某一个值的所在字段号，可通过放大镜图标下的“显示扩展属性”来查看。"));
  command2_ = new QPushButton(QStringLiteral("确定修改"), this);
  command2_->setObjectName("Command2");
  command2_->setGeometry(PixelRect(3510, 7950, 1245, 375).translated(grow, down));
  for (QPushButton* b : {command1_, command2_, command3_}) b->setAutoDefault(false);
  shell::FitCaptions(this);
}

QWidget* HYDJ::Box(int box) const {
  if (box == kNotesBox) return notes_;
  return text1_.at(box);
}

// ---- showing the form --------------------------------------------------------------

AttributeForm HYDJ::Form() const {
  AttributeForm form = form_;
  const int id = options_->checkedId();
  form.group = id >= 0 && id < kGroupCount ? std::optional(static_cast<ParcelLayerGroup>(id)) : std::nullopt;
  for (int box = kFirstFieldBox; box <= kLastFieldBox; ++box) form.boxes[box] = text1_[box]->text().toStdString();
  form.boxes[kNotesBox] = notes_->toPlainText().toStdString();
  return form;
}

void HYDJ::SetForm(const AttributeForm& form) {
  form_ = form;
  Render();
}

void HYDJ::SelectOption(std::optional<ParcelLayerGroup> group) {
  rendering_ = true;
  (group ? option1_[static_cast<int>(*group)] : option2_)->setChecked(true);
  rendering_ = false;
  form_.group = group;
}

void HYDJ::Render() {
  SelectOption(form_.group);
  rendering_ = true;
  for (int i = 0; i < 3; ++i) label2_[i]->setText(Q(form_.label2[i]));
  for (int r = 0; r <= kMaxRows; ++r) label1_[r]->setText(Q(form_.label1[r]));
  const QColor window = QPalette().color(QPalette::Active, QPalette::Base);
  for (int box = kFirstFieldBox; box <= kNotesBox; ++box) {
    QWidget* w = Box(box);
    // A box the group does not let the user change is read-only, not
    // disabled: its value stays in dark text, and can be scrolled through,
    // selected and copied.  Tab passes it by, as it would a disabled one.
    const bool editable = form_.enabled[box];
    if (box == kNotesBox) {
      notes_->setPlainText(Q(form_.boxes[box]));
      notes_->setReadOnly(!editable);
    } else {
      text1_[box]->setText(Q(form_.boxes[box]));
      text1_[box]->setCursorPosition(0);  // a long value shows its beginning
      text1_[box]->setReadOnly(!editable);
    }
    w->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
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
  AttributeForm form = Form();
  ChooseGroup(form, static_cast<ParcelLayerGroup>(index));
  SetForm(form);
}

// The buttons run what parcel_data/registration.cpp registers under
// "HYDJ_<button>": Command1 LoadParcel and Command2 SaveParcel, both on this
// window's form (attribute_editor.h), Command3 LabelParcelsByField
// (field_labels.h).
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
    case 13:
      Box(14)->setFocus();
      break;
    case 14:
      Box(16)->setFocus();
      break;
    case 16:
      Box(17)->setFocus();
      shell::MenuHostPopup(kPrefixMenu);
      break;
    case 17:
      Box(kNotesBox)->setFocus();
      break;
    default:
      break;
  }
}

bool HYDJ::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    for (int r = 0; r <= kMaxRows; ++r)
      if (watched == label1_[r]) {
        Label1_Click(r);
        return true;
      }
  }
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      for (int box = kFirstFieldBox; box <= kNotesBox; ++box)
        if (watched == Box(box)) {
          Text1_KeyPress(box, kEnterKey);
          break;  // the box still handles the key itself
        }
  }
  return QWidget::eventFilter(watched, e);
}

void HYDJ::closeEvent(QCloseEvent* e) {
  // The loaded parcel gets its own width back when the editor goes away.
  if (form_.loaded && !shell::CommandRegistry::Instance().Busy()) ReleaseParcel(form_);
  e->accept();
}

}  // namespace dravik::parcel_data
