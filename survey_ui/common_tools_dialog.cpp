/*
 * Builds the calculations window and turns its events into calls of the calculation functions,
 * which show their results themselves. The constructor lays out the controls before it connects
 * buttons and installs event filters, since both need the widgets to exist. The click handlers
 * pass on the text the boxes hold at that moment, so the controls are the only state. Enter and
 * double clicks that go to child widgets are caught by the event filter, while presses that reach
 * the window itself arrive in mousePressEvent.
 */
#include "survey_ui/common_tools_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/dock.h"

namespace dravik::survey {

namespace {

std::string S(const QLineEdit* box) { return box->text().toStdString(); }

constexpr int kEnter = 13;

}  // namespace

tool::tool(QWidget* parent) : QWidget(parent) {
  setObjectName("tool");
  setWindowTitle("常用工具");
  // With a parent, a QWidget would otherwise be drawn inside it; this flag keeps it a window of
  // its own.
  setWindowFlag(Qt::Window);
  Layout();
  shell::FixedDialogFrame(this);
  connect(command16_, &QPushButton::clicked, this, &tool::Command16_Click);
  connect(command6_, &QPushButton::clicked, this, &tool::Command6_Click);
  connect(command1_, &QPushButton::clicked, this, &tool::Command1_Click);
  connect(command2_, &QPushButton::clicked, this, &tool::Command2_Click);
  connect(command3_, &QPushButton::clicked, this, &tool::Command3_Click);
  for (QLineEdit* b : text15_) b->installEventFilter(this);
  frame5_->installEventFilter(this);
}

void tool::Layout() {
  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  auto box = [this](const QString& name, const char* text = "") {
    auto* b = new QLineEdit(text, this);
    b->setObjectName(name);
    return b;
  };

  // 高差计算
  frame5_ = new QGroupBox("高差计算", this);
  frame5_->setObjectName("Frame5");
  frame5_->setToolTip("双击此处清除数据");
  auto* f5 = new QGridLayout(frame5_);
  const char* labels[4] = {"垂直角", "距离", "仪器高", "镜高"};
  const char* tips[4] = {"垂直角", "平距", "仪器高", "觇标高"};
  for (int i = 0; i < 4; ++i) {
    text15_[i] = box(QStringLiteral("Text15_%1").arg(i));
    text15_[i]->setToolTip(tips[i]);
    f5->addWidget(new QLabel(labels[i], frame5_), 0, i);
    f5->addWidget(text15_[i], 1, i);
  }
  option2_ = new QRadioButton("平距", frame5_);
  option2_->setObjectName("Option2");
  option3_ = new QRadioButton("斜距", frame5_);
  option3_->setObjectName("Option3");
  // The two radio buttons share a parent, so Qt lets only one be checked; Height() therefore needs
  // to test option3_ alone.
  option2_->setChecked(true);
  command16_ = button("Command16", "计 算");
  auto* distanceKind = new QHBoxLayout;
  distanceKind->addWidget(new QLabel("距离值为：", frame5_));
  distanceKind->addWidget(option2_);
  distanceKind->addWidget(option3_);
  distanceKind->addStretch();
  distanceKind->addWidget(command16_);
  f5->addLayout(distanceKind, 2, 0, 1, 4);
  setTabOrder(text15_[0], text15_[1]);
  setTabOrder(text15_[1], text15_[2]);
  setTabOrder(text15_[2], text15_[3]);
  // Enter in the last box thus lands on the button, although the two radio buttons come before it
  // in the row.
  setTabOrder(text15_[3], command16_);

  // 方位角反算
  auto* frame3 = new QGroupBox("方位角反算", this);
  frame3->setObjectName("Frame3");
  auto* f3 = new QGridLayout(frame3);
  f3->addWidget(new QLabel("方位角反算(X、Y、X1、Y1）", frame3), 0, 0, 1, 4);
  for (int i = 0; i < 4; ++i) {
    text9_[i] = box(QStringLiteral("Text9_%1").arg(i));
    f3->addWidget(text9_[i], 1, i);
  }
  command6_ = button("Command6", "计 算");
  f3->addWidget(command6_, 1, 4);

  // 展点 and the two angle conversions.
  text10_ = box("Text10", "I1055   2532163.233   496573.073    27.24");
  command1_ = button("Command1", "展点");
  text1_ = box("Text1", "0.00159847457565");
  // The box is in no layout, so it can be moved freely, and hiding it here keeps it from appearing
  // with the window. Its button reads the text even while it is hidden.
  text1_->setVisible(false);  // shown by a right click on the window
  command2_ = button("Command2", "弧度->角度");
  text2_ = box("Text2", "1.3423434567");
  command3_ = button("Command3", "角度->弧度");
  auto* rest = new QGridLayout;
  rest->addWidget(text10_, 0, 0);
  rest->addWidget(command1_, 0, 1);
  rest->addWidget(text2_, 1, 0);
  rest->addWidget(command3_, 1, 1);
  rest->addWidget(command2_, 2, 1);

  auto* page = new QVBoxLayout(this);
  page->addWidget(frame5_);
  page->addWidget(frame3);
  page->addLayout(rest);
}

HeightInput tool::Height() const {
  // The order must match the members of HeightInput, as they are filled by position.
  return {S(text15_[0]), S(text15_[1]), S(text15_[2]), S(text15_[3]), option3_->isChecked()};
}

void tool::Command16_Click() { CalculateHeightDifference(Height()); }

void tool::Command6_Click() { CalculateAzimuth(S(text9_[0]), S(text9_[1]), S(text9_[2]), S(text9_[3])); }

void tool::Command1_Click() { PlotSurveyPoint(S(text10_)); }

void tool::Command2_Click() { RadiansToDms(S(text1_)); }

void tool::Command3_Click() { DmsToRadians(S(text2_)); }

void tool::Text15_KeyPress(int index, int keyAscii) {
  if (keyAscii != kEnter) return;
  // As the Tab key: the next control of the tab order that takes focus.
  QWidget* next = text15_.at(index)->nextInFocusChain();
  while (next && next != text15_[index] && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
  // The focus chain is a ring, so the search ends at the starting box if nothing else takes Tab
  // focus. The Tab reason makes a line edit select its text, so typing replaces the old value.
  if (next) next->setFocus(Qt::TabFocusReason);
}

void tool::Form_MouseDown(int button, int x, int y) {
  if (button != 2) return;  // the right button only
  text1_->setVisible(true);
  text1_->raise();
  // x and y are relative to the window, which is the parent of text1_, so they serve as its
  // position directly.
  text1_->move(x, y);
}

void tool::Frame5_DblClick() {
  for (QLineEdit* b : text15_) b->clear();
}

void tool::mousePressEvent(QMouseEvent* e) {
  const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
  Form_MouseDown(button, e->position().toPoint().x(), e->position().toPoint().y());
  QWidget::mousePressEvent(e);
}

bool tool::eventFilter(QObject* watched, QEvent* e) {
  if (watched == frame5_ && e->type() == QEvent::MouseButtonDblClick) {
    Frame5_DblClick();
    return true;
  }
  if (e->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(e);
    for (int i = 0; i < 4; ++i)
      if (watched == text15_[i] && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // Both Enter keys arrive as the same code. Returning true afterwards keeps the key from
        // the line edit itself.
        Text15_KeyPress(i, kEnter);
        return true;
      }
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace dravik::survey
