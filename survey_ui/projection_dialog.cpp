/*
 * Builds the dialog's controls in code, connects their signals and carries text between them and
 * the projection commands. A click takes a snapshot of the controls with Boxes(), hands it to a
 * command and writes what comes back into the text boxes. Writing a box fires its change handler
 * just as typing does, so results set by the program also update tooltips, the suggested meridian
 * and the sheet-number button. The selected scheme decides whether a box holds angles or metres,
 * and the handlers check it before they read a text as an angle. Layout must run before the
 * connections and before Form_Load, since both use the control pointers it fills in.
 */
#include "survey_ui/projection_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/basic_text.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "shell/dock.h"
#include "shell/toolbar_shared.h"
#include "shell/widgets.h"
#include "survey_ui/survey_ui_icons.h"

namespace dravik::survey {

namespace {

using shell::Q;
// Converts to UTF-8, the encoding the command functions get their texts in; Q goes the other way.
std::string S(const QString& s) { return s.toStdString(); }

// The space a line edit keeps between its frame and its text, either side.
constexpr int kLineEditTextMargin = 2;

// Back colours of the boxes: the grey of a disabled meridian box (&HE0E0E0)
// and the red of a box the user must fill (255).
const QColor kGrey(0xE0, 0xE0, 0xE0);
const QColor kRed(255, 0, 0);

// Option buttons <name>_0, <name>_1, ... of one frame, the one at `checked`
// selected; added to `layout` when one is given.
template <std::size_t N>
void MakeOptions(std::array<QRadioButton*, N>& options, const char* name, const std::array<const char*, N>& captions,
                 QWidget* frame, std::size_t checked, QLayout* layout) {
  // The shared parent frame makes the buttons of one group exclude each other, so two groups must
  // not be put in the same frame. The object names built here, such as "Option2_0", are what
  // Control() can find.
  for (std::size_t i = 0; i < N; ++i) {
    options[i] = new QRadioButton(captions[i], frame);
    options[i]->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
    if (layout) layout->addWidget(options[i]);
  }
  options[checked]->setChecked(true);
}

// The width of a line edit that shows a signed number of fifteen significant
// digits whole ("-2544670.32812346"), at its own font.
int CoordinateBoxWidth(const QLineEdit* box) {
  // initFrom leaves the frame's line width at 0, so it is filled in from the style; without it
  // sizeFromContents would leave the border out and the last digit could be cut off.
  QStyleOptionFrame frame;
  frame.initFrom(box);
  frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
  const QMargins margins = box->textMargins();
  const int text = box->fontMetrics().horizontalAdvance(QStringLiteral("-2544670.32812346")) + margins.left() +
                   margins.right() + 2 * kLineEditTextMargin;
  return box->style()
      ->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(text, box->fontMetrics().height()), box)
      .width();
}

}  // namespace

// The scheme buttons are connected by clicked, which setChecked does not emit, so code that
// changes the scheme has to call Option2_Click. The text boxes are connected by textChanged, which
// setText and clear do emit when the text really changes.
HDcal::HDcal(QWidget* parent) : QWidget(parent), zoneChangeFolder_(platform::ProgramFolder()) {
  setObjectName("HDcal");
  setWindowTitle("投影计算");
  setWindowFlag(Qt::Window);
  Layout();
  shell::FixedDialogFrame(this);
  for (int i = 0; i < 3; ++i) connect(option2_[i], &QRadioButton::clicked, this, [this, i] { Option2_Click(i); });
  connect(command1_, &QPushButton::clicked, this, &HDcal::Command1_Click);
  connect(command2_, &QToolButton::clicked, this, &HDcal::Command2_Click);
  connect(command3_, &QPushButton::clicked, this, &HDcal::Command3_Click);
  connect(command4_, &QToolButton::clicked, this, &HDcal::Command4_Click);
  connect(command5_, &QPushButton::clicked, this, &HDcal::Command5_Click);
  connect(command7_, &QPushButton::clicked, this, &HDcal::Command7_Click);
  // The lambda captures the index by value, so each label reports its own position, 0 to 6, to the
  // one shared handler.
  for (int i = 0; i < 7; ++i) connect(label11_[i], &ClickLabel::Click, this, [this, i] { Label11_Click(i); });
  connect(text_[2], &QLineEdit::textChanged, this, &HDcal::Text2_Change);
  connect(text_[3], &QLineEdit::textChanged, this, &HDcal::Text3_Change);
  connect(text_[5], &QLineEdit::textChanged, this, &HDcal::Text5_Change);
  connect(text_[6], &QLineEdit::textChanged, this, &HDcal::Text6_Change);
  Form_Load();
}

// ---------------------------------------------------------------------------
// Layout: three frames in two rows, the sheet-number frame across, the
// button row and the two notes.

void HDcal::Layout() {
  // The boxes are created as children of the dialog; adding one to a frame's layout moves it into
  // that frame. The meridian boxes 7 and 8 keep their natural width because they hold short
  // angles.
  auto box = [this](int k) {
    auto* b = new QLineEdit(this);
    b->setObjectName(QStringLiteral("Text%1").arg(k));
    // The coordinate boxes take results as the calculation gives them,
    // to fifteen significant digits: each is wide enough to show the
    // longest of them whole.
    if (k != 7 && k != 8) b->setMinimumWidth(CoordinateBoxWidth(b));
    text_[k] = b;
    return b;
  };
  auto label = [this](int k, const char* caption) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(QStringLiteral("Label%1").arg(k));
    label_[k] = l;
    return l;
  };
  auto frame = [this](const char* name, const char* caption) {
    auto* f = new QGroupBox(caption, this);
    f->setObjectName(name);
    return f;
  };

  // 计算方案
  QGroupBox* frame6 = frame("Frame6", "计算方案");
  MakeOptions<3>(option2_, "Option2", {"正算(经纬度转直角坐标)", "反算(直角坐标转经纬度)", "换带计算"}, frame6, 0,
                 new QVBoxLayout(frame6));

  // 中央子午线
  QGroupBox* frame4 = frame("Frame4", "中央子午线");
  auto* f4 = new QGridLayout(frame4);
  f4->addWidget(new QLabel("转换前:", frame4), 0, 0);
  f4->addWidget(box(7), 0, 1);
  f4->addWidget(new QLabel("转换后:", frame4), 1, 0);
  f4->addWidget(box(8), 1, 1);
  text_[7]->setText("114");
  // The second meridian is used by zone change alone, so it starts disabled and grey to match the
  // forward scheme selected above; ApplyModeLayout keeps the two states together afterwards.
  text_[8]->setEnabled(false);
  SetGreyBack(text_[8], true);

  // 已知数据
  QGroupBox* frame1 = frame("Frame1", "已知数据");
  auto* f1 = new QGridLayout(frame1);
  f1->addWidget(label(2, "B(dd.mmss)"), 0, 0);
  f1->addWidget(box(2), 1, 0);
  f1->addWidget(label(3, "L(dd.mmss)"), 2, 0);
  f1->addWidget(box(3), 3, 0);
  command2_ = new QToolButton(frame1);
  command2_->setObjectName("Command2");
  command2_->setIcon(QIcon(PickPointIcon()));
  command2_->setToolTip("拾取坐标");
  f1->addWidget(command2_, 3, 1);

  // 坐标系统
  QGroupBox* frame3 = frame("Frame3", "坐标系统");
  auto* f3 = new QVBoxLayout(frame3);
  combo1_ = new QComboBox(frame3);
  combo1_->setObjectName("Combo1");
  combo1_->addItems({kBeijing1954Name, kNational1980Name});
  combo1_->setCurrentIndex(0);
  f3->addWidget(combo1_);

  // 横坐标常数
  QGroupBox* frame5 = frame("Frame5", "横坐标常数");
  // Button 1 is preselected and Boxes() reads falseEasting from that same button, so the order of
  // the captions must not be swapped.
  MakeOptions<2>(option1_, "Option1", {"Y坐标中不含500公里", "Y坐标中含500公里"}, frame5, 1, new QVBoxLayout(frame5));

  // 计算结果
  QGroupBox* frame2 = frame("Frame2", "计算结果");
  auto* f2 = new QGridLayout(frame2);
  f2->addWidget(label(5, "X(m)"), 0, 0);
  f2->addWidget(box(5), 1, 0);
  f2->addWidget(label(6, "Y(m)"), 2, 0);
  f2->addWidget(box(6), 3, 0);
  label_[4] = new QLabel(frame2);
  label_[4]->setObjectName("Label4");
  f2->addWidget(label_[4], 4, 0);
  command4_ = new QToolButton(frame2);
  command4_->setObjectName("Command4");
  command4_->setIcon(QIcon(PlotPointIcon()));
  command4_->setToolTip("展点");
  command4_->setEnabled(false);
  f2->addWidget(command4_, 3, 1);

  // 所在图号
  QGroupBox* frame7 = frame("Frame7", "所在图号(根据计算结果中的数值计算)");
  auto* f7 = new QGridLayout(frame7);
  command3_ = new QPushButton("计算图号", frame7);
  command3_->setObjectName("Command3");
  f7->addWidget(command3_, 0, 0);
  // No layout is passed because these two buttons share a grid with the sheet labels and are
  // placed by hand below.
  MakeOptions<2>(option3_, "Option3", {"展绘坐标", "输出图廓坐标"}, frame7, 0, nullptr);
  f7->addWidget(option3_[0], 1, 0);
  f7->addWidget(option3_[1], 2, 0);
  for (int i = 0; i < 7; ++i) {
    label11_[i] = new ClickLabel(frame7);
    label11_[i]->setObjectName(QStringLiteral("Label11_%1").arg(i));
    label11_[i]->setToolTip(kSheetLabelTooltip);
    label11_[i]->setCursor(Qt::PointingHandCursor);
    label11_[i]->setMinimumWidth(shell::TwipsToPixels(2800));
    // Fills column 1 with labels 0 to 3 and column 2 with labels 4 to 6. Label 5, for example,
    // goes to row 5 % 4 = 1, column 1 + 5 / 4 = 2.
    f7->addWidget(label11_[i], i % 4, 1 + i / 4);
  }
  f7->setColumnStretch(1, 1);
  f7->setColumnStretch(2, 1);

  // Buttons and notes.
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  command1_ = button("Command1", "计算");
  command7_ = button("Command7", "DXF文件换带");
  command5_ = button("Command5", "清空");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(command1_);
  buttons->addWidget(command7_);
  buttons->addWidget(command5_);

  auto* grid = new QGridLayout;
  grid->addWidget(frame6, 0, 0);
  grid->addWidget(frame4, 0, 1);
  // Known data spans both rows, as the result frame does in column 3, which leaves the four small
  // setting frames as a two by two block on the left.
  grid->addWidget(frame1, 0, 2, 2, 1);
  grid->addWidget(frame3, 1, 0);
  grid->addWidget(frame5, 1, 1);
  grid->addWidget(frame2, 0, 3, 2, 1);

  auto* page = new QVBoxLayout(this);
  page->addLayout(grid);
  page->addWidget(frame7);
  page->addLayout(buttons);
  page->addWidget(new QLabel("注：正算时需设定“坐标系统”；“转换前”子午线；横坐标常数。", this));
  page->addWidget(new QLabel("展绘图幅时需设定“转换前”子午线。", this));
}

// Going back to normal takes the base colour from the application's palette, not from the box,
// whose own palette may hold grey or red at that moment.
void HDcal::SetGreyBack(QLineEdit* box, bool grey) {
  QPalette p = box->palette();
  p.setColor(QPalette::Base, grey ? kGrey : QApplication::palette(box).color(QPalette::Base));
  box->setPalette(p);
}

// The boxes are red just as long as whileRed runs, so it has to block, as a message box does.
// Afterwards they get the normal colour and not the one they had before: a box that is grey at the
// time, such as a disabled Text8, would lose its grey here.
void HDcal::FlashRed(std::initializer_list<QLineEdit*> boxes, const std::function<void()>& whileRed) {
  for (QLineEdit* b : boxes) {
    QPalette p = b->palette();
    p.setColor(QPalette::Base, kRed);
    b->setPalette(p);
  }
  whileRed();
  for (QLineEdit* b : boxes) SetGreyBack(b, false);
}

// ---------------------------------------------------------------------------
// Accessors

QLineEdit* HDcal::Text(int k) const { return text_.at(k); }
// As with Text, an index outside the array throws std::out_of_range, while a number inside it that
// has no control gives null: 0 and 1 here, and 0, 1 and 4 for Text.
QLabel* HDcal::Label(int k) const { return label_.at(k); }

// Searches the whole tree of child widgets by object name and gives null when no control has that
// name.
QWidget* HDcal::Control(const std::string& name) const { return findChild<QWidget*>(Q(name)); }

// Zone change is the answer when neither of the first two buttons is checked; the group is
// exclusive and starts with one checked.
ProjectionMode HDcal::Mode() const {
  if (option2_[0]->isChecked()) return ProjectionMode::Forward;
  if (option2_[1]->isChecked()) return ProjectionMode::Inverse;
  return ProjectionMode::ZoneChange;
}

// Texts are taken as typed, without trimming or checking; that is left to the commands. The result
// is a copy, so a command that alters it does not alter the controls.
ProjectionBoxes HDcal::Boxes() const {
  ProjectionBoxes b;
  b.mode = Mode();
  b.text2 = S(text_[2]->text());
  b.text3 = S(text_[3]->text());
  b.text5 = S(text_[5]->text());
  b.text6 = S(text_[6]->text());
  b.text7 = S(text_[7]->text());
  b.text8 = S(text_[8]->text());
  b.combo1 = S(combo1_->currentText());
  b.falseEasting = option1_[1]->isChecked();
  b.drawFrame = option3_[0]->isChecked();
  return b;
}

// The namespace qualifier is needed because the member's name hides the free function. Settings()
// reads the controls anew, so two calls can differ if the user changed the system or the 500 km
// choice in between.
GaussPoint HDcal::ZuoBiaoZhengSuan(double InputOfB, double InputOfL, double InputOfL0) const {
  return survey::ZuoBiaoZhengSuan(InputOfB, InputOfL, InputOfL0, Settings());
}

GeodeticDms HDcal::ZuoBiaoFanSuan(double InputOfx, double InputOfy, double InputOfL0) const {
  return survey::ZuoBiaoFanSuan(InputOfx, InputOfy, InputOfL0, Settings());
}

// ---------------------------------------------------------------------------
// Handlers

void HDcal::Form_Load() {
  shell::DockUnderToolbar(this);
  for (ClickLabel* l : label11_) l->clear();
  // Picking gives plane coordinates in metres, while the forward scheme expects latitude and
  // longitude, so the pick button stays off until ApplyModeLayout selects another scheme.
  command2_->setEnabled(false);
}

void HDcal::Option2_Click(int index) {
  // Covers calls that do not come from a click. setChecked does not emit clicked, so this cannot
  // call the handler again.
  if (!option2_.at(index)->isChecked()) option2_[index]->setChecked(true);
  ApplyModeLayout(Mode());
}

// Known data are angles in the forward scheme alone and results are angles in the inverse scheme
// alone; zone change has metres on both sides. The results are emptied because an old text would
// otherwise stand under a label of another unit.
void HDcal::ApplyModeLayout(ProjectionMode mode) {
  const bool forward = mode == ProjectionMode::Forward;
  const bool zone = mode == ProjectionMode::ZoneChange;
  label_[2]->setText(forward ? "B(dd.mmss)" : "X(m)");
  label_[3]->setText(forward ? "L(dd.mmss)" : "Y(m)");
  label_[5]->setText(mode == ProjectionMode::Inverse ? "B(dd.mmss)" : "X(m)");
  label_[6]->setText(mode == ProjectionMode::Inverse ? "L(dd.mmss)" : "Y(m)");
  text_[8]->setEnabled(zone);
  SetGreyBack(text_[8], !zone);
  command2_->setEnabled(!forward);
  text_[5]->clear();
  text_[6]->clear();
  // Must come after the two clears: emptying a filled box runs UpdateCommand3, which disables this
  // button. In the inverse scheme it is thus enabled with empty results, a case Command3_Click
  // answers with its own message.
  command3_->setEnabled(mode == ProjectionMode::Inverse);
  if (zone) command4_->setEnabled(true);
  if (!forward) combo1_->setEnabled(true);
}

void HDcal::Command1_Click() {
  // When nothing comes back, Calculate has already told the user why, and the earlier results stay
  // in their boxes.
  if (const auto result = Calculate(Boxes())) {
    text_[5]->setText(Q(result->text5));
    text_[6]->setText(Q(result->text6));
  }
}

void HDcal::Command2_Click() {
  // The dialog stays above other windows, so it is hidden to uncover the drawing. It is shown
  // again whether or not a point was given; an early return between hide and show would leave the
  // user without it.
  LookUpCad();
  hide();
  if (const auto p = PickCadPoint("拾取坐标:")) {
    // The pair is north in text5 and east in text6, although the values go to the known-data boxes
    // 2 and 3.
    const ProjectionResult known = PickedKnownData(*p);
    text_[2]->setText(Q(known.text5));
    text_[3]->setText(Q(known.text6));
  }
  show();
  raise();
  activateWindow();
}

void HDcal::Command3_Click() {
  const std::string latitude = S(text_[5]->text());
  const std::string longitude = S(text_[6]->text());
  const SheetPointCheck check = CheckSheetPoint(latitude, longitude);
  // Both boxes turn red even if just one is empty; the other failed checks show their message
  // without colouring.
  if (check == SheetPointCheck::Empty) {
    FlashRed({text_[5], text_[6]}, [&] { ShowSheetPointCheck(check); });
    return;
  }
  if (check != SheetPointCheck::Ok) {
    ShowSheetPointCheck(check);
    return;
  }
  // The flag is required by the call but not read here, because the function has shown its message
  // by then. The list may hold fewer than seven labels, so the loop follows its size and the
  // remaining labels keep their former text.
  bool failed = false;
  const std::vector<SheetLabel> labels = SheetLabelsOfPoint(latitude, longitude, failed);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    label11_[i]->setText(Q(labels[i].caption));
    if (labels[i].tooltip) label11_[i]->setToolTip(Q(*labels[i].tooltip));
  }
}

void HDcal::Command4_Click() { PlotZoneChangePoints(Boxes()); }

void HDcal::Command5_Click() {
  // The meridians and settings stay. Clearing a filled result box also disables the sheet-number
  // button through its change handler.
  for (int k : {2, 3, 5, 6}) text_[k]->clear();
}

void HDcal::Command7_Click() {
  // A named copy is needed because the command may switch falseEasting on. That choice is copied
  // back even if the user cancels a later step of the command.
  ProjectionBoxes boxes = Boxes();
  ChangeZoneOfDxf(boxes, zoneChangeFolder_);
  if (boxes.falseEasting) option1_[1]->setChecked(true);
}

void HDcal::Label11_Click(int index) {
  // A box of blanks counts as empty here; a text that is filled but no number is left to
  // SheetFrameOfLabel, which also gets the caption the sheet number is read from.
  if (platform::basic::Trim(S(text_[7]->text())).empty()) {
    FlashRed({text_[7]},
             [] { platform::MsgBox("请指定中央子午线！", platform::Icon::Critical, platform::Buttons::Ok, ""); });
    return;
  }
  SheetFrameOfLabel(S(label11_.at(index)->text()), Boxes());
}

void HDcal::Text2_Change() {
  // In the other schemes this box holds metres, which must not be shown as an angle.
  if (Mode() != ProjectionMode::Forward) return;
  if (const auto tip = AngleTooltip(S(text_[2]->text()))) text_[2]->setToolTip(Q(*tip));
}

void HDcal::Text3_Change() {
  if (Mode() != ProjectionMode::Forward) return;
  const std::string longitude = S(text_[3]->text());
  // Overwrites whatever meridian is in Text7 at each edit that leaves a number: 117.3, meaning
  // 117°30′, gives "117.0000". A meridian of the user's own therefore has to be typed after the
  // longitude.
  if (const auto meridian = SuggestedMeridianText(longitude)) text_[7]->setText(Q(*meridian));
  if (const auto tip = AngleTooltip(longitude)) text_[3]->setToolTip(Q(*tip));
}

// Blanks count as text here, so the button can be enabled for a box holding spaces;
// CheckSheetPoint then reports it as empty.
void HDcal::UpdateCommand3() { command3_->setEnabled(!text_[5]->text().isEmpty() && !text_[6]->text().isEmpty()); }

void HDcal::Text5_Change() {
  // Runs before the scheme is tested because the button follows the result boxes in all three
  // schemes.
  UpdateCommand3();
  if (Mode() != ProjectionMode::Inverse) return;
  if (const auto tip = AngleTooltip(S(text_[5]->text()))) text_[5]->setToolTip(Q(*tip));
}

void HDcal::Text6_Change() {
  UpdateCommand3();
  if (Mode() != ProjectionMode::Inverse) return;
  const std::string longitude = S(text_[6]->text());
  // The suggestion goes to a label and not into Text7, since Text7 is the meridian this result was
  // computed with and is an input of the next computation.
  if (const auto meridian = SuggestedMeridianText(longitude)) label_[4]->setText(Q("Lo=" + *meridian));
  if (const auto tip = AngleTooltip(longitude)) text_[6]->setToolTip(Q(*tip));
}

}  // namespace dravik::survey
