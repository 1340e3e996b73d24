#include "survey_ui/stake_out_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/dock.h"
#include "shell/widgets.h"
#include "survey_ui/survey_ui_icons.h"

namespace dravik::survey {

namespace {

using shell::Q;
std::string S(const QLineEdit* box) { return box->text().toStdString(); }

// The boxes of a pick button's point: X, Y.
constexpr std::array<std::array<int, 2>, 3> kPickBoxes = {{{2, 3}, {5, 6}, {8, 9}}};

}  // namespace

zbfy::zbfy(QWidget* parent) : QWidget(parent) {
  setObjectName("zbfy");
  setWindowTitle("放样数据计算");
  setWindowFlag(Qt::Window);
  Layout();
  shell::FixedDialogFrame(this);
  connect(command13_, &QPushButton::clicked, this, &zbfy::Command13_Click);
  for (int i = 0; i < 3; ++i) connect(command22_[i], &QToolButton::clicked, this, [this, i] { Command22_Click(i); });
}

void zbfy::Layout() {
  const StakeOutInput defaults;
  auto box = [this](int index, const std::string& text) {
    auto* b = new QLineEdit(Q(text), this);
    b->setObjectName(QStringLiteral("Text22_%1").arg(index));
    text22_[index] = b;
    return b;
  };
  auto pick = [this](int index) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("Command22_%1").arg(index));
    b->setIcon(QIcon(PickPointIcon()));
    b->setToolTip("拾取");
    command22_[index] = b;
    return b;
  };

  // 已知点信息: station and orientation point side by side.
  auto* known = new QGroupBox("已知点信息", this);
  auto* k = new QGridLayout(known);
  k->addWidget(new QLabel("测站点", known), 0, 1, Qt::AlignCenter);
  k->addWidget(new QLabel("定向点", known), 0, 2, Qt::AlignCenter);
  k->addWidget(new QLabel("坐标 X", known), 1, 0);
  k->addWidget(new QLabel("坐标 Y", known), 2, 0);
  k->addWidget(box(2, defaults.stationX), 1, 1);
  k->addWidget(box(3, defaults.stationY), 2, 1);
  k->addWidget(box(5, defaults.orientX), 1, 2);
  k->addWidget(box(6, defaults.orientY), 2, 2);
  k->addWidget(pick(0), 3, 1, Qt::AlignCenter);
  k->addWidget(pick(1), 3, 2, Qt::AlignCenter);
  k->addWidget(new QLabel("定向角", known), 4, 0);
  k->addWidget(box(7, defaults.orientReading), 4, 1);
  k->addWidget(new QLabel("(°′″)", known), 4, 2);

  // 放样点信息
  auto* target = new QGroupBox("放样点信息", this);
  auto* t = new QGridLayout(target);
  t->addWidget(new QLabel("点  号", target), 0, 0);
  t->addWidget(box(1, "I0101"), 0, 1);
  t->addWidget(new QLabel("坐标 X.Y", target), 1, 0);
  t->addWidget(box(8, defaults.pointX), 1, 1);
  t->addWidget(box(9, defaults.pointY), 1, 2);
  t->addWidget(pick(2), 1, 3);

  command13_ = new QPushButton("计 算", this);
  command13_->setObjectName("Command13");
  command13_->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel("可通过“拾取”功能于Autocad系统中获取坐标", this));
  buttons->addStretch();
  buttons->addWidget(command13_);

  auto* page = new QVBoxLayout(this);
  page->addWidget(known);
  page->addWidget(target);
  page->addLayout(buttons);
}

StakeOutInput zbfy::Input() const {
  StakeOutInput in;
  in.stationX = S(text22_[2]);
  in.stationY = S(text22_[3]);
  in.orientX = S(text22_[5]);
  in.orientY = S(text22_[6]);
  in.orientReading = S(text22_[7]);
  in.pointX = S(text22_[8]);
  in.pointY = S(text22_[9]);
  return in;
}

void zbfy::Command13_Click() { CalculateStakeOut(Input()); }

void zbfy::Command22_Click(int index) {
  const auto picked = PickStakeOutPoint(index, [this] { hide(); });
  if (picked) {
    text22_[kPickBoxes.at(index)[0]]->setText(Q(picked->x));
    text22_[kPickBoxes.at(index)[1]]->setText(Q(picked->y));
  }
  // Back on screen, modeless, whether or not the pick gave a point.
  if (!isVisible()) {
    setWindowModality(Qt::NonModal);
    show();
  }
  raise();
  activateWindow();
}

}  // namespace dravik::survey
