/*
 * Builds the i-angle window in code, passes the text of its input boxes to ComputeIangle and puts
 * the returned texts back on the window. Input boxes 0 to 15 and result boxes 16 to 21 share the
 * array text1_, so the index decides whether a box is read or written. A press of the compute
 * button goes through Input, then ComputeIangle, then Show; a failed computation bypasses Show and
 * resets the results instead.
 */
#include "survey_ui/iangle_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/dock.h"
#include "shell/widgets.h"

namespace dravik::survey {

namespace {

using shell::Q;

}  // namespace

Iangle::Iangle(QWidget* parent) : QWidget(parent) {
  setObjectName("Iangle");
  setWindowTitle("I角计算[I1-A-B-I2/A-I1-I2-B]");
  // Gives the widget a window of its own even when it has a parent, which otherwise would embed
  // it.
  setWindowFlag(Qt::Window);
  // Must precede the connections: command1_ holds null pointers until Layout has made the buttons.
  Layout();
  shell::FixedDialogFrame(this);
  for (int i = 0; i < 3; ++i) connect(command1_[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
  Form_Load();
}

// The distances above a grid of readings: the stations I1 and I2 across,
// the staffs a1, b1, a2, b2 below them, four observations down, then the
// means and the height differences; the two result lines and the buttons
// at the bottom.
void Iangle::Layout() {
  const IangleInput defaults = DefaultIangleInput();
  // Each box gets this window as its Qt parent, which deletes it; the arrays hold plain pointers
  // and own nothing.
  auto box = [this](const QString& name, const std::string& text) {
    auto* b = new QLineEdit(Q(text), this);
    b->setObjectName(name);
    b->setAlignment(Qt::AlignCenter);
    b->setMaximumWidth(90);
    return b;
  };
  auto* distances = new QGridLayout;
  const char* distanceLabels[2] = {"仪器距近标尺距离D1(米)=", "仪器距远标尺距离D2(米)="};
  for (int i = 0; i < 2; ++i) {
    text2_[i] = box(QStringLiteral("Text2_%1").arg(i), defaults.distances[i]);
    distances->addWidget(new QLabel(distanceLabels[i], this), i, 0);
    distances->addWidget(text2_[i], i, 1);
  }

  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  auto cell = [this](const char* text) {
    auto* l = new QLabel(text, this);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    return l;
  };
  grid->addWidget(cell("仪器站"), 0, 0);
  grid->addWidget(cell("I1"), 0, 1, 1, 2);
  grid->addWidget(cell("I2"), 0, 3, 1, 2);
  grid->addWidget(cell("观测次序"), 1, 0);
  const char* columns[4] = {"A尺读数a1", "B尺读数b1", "A尺读数a2", "B尺读数b2"};
  for (int k = 0; k < 4; ++k) grid->addWidget(cell(columns[k]), 1, 1 + k);
  for (int row = 0; row < 4; ++row) grid->addWidget(cell(std::to_string(row + 1).c_str()), 2 + row, 0);
  for (int k = 0; k < 4; ++k)
    for (int row = 0; row < 4; ++row) {
      // Numbers run down a column before moving right, the order in which ComputeIangle averages
      // groups of four. Column 2 and row 1 give index 9, the second a2 reading.
      const int index = 4 * k + row;
      text1_[index] = box(QStringLiteral("Text1_%1").arg(index), defaults.readings[index]);
      grid->addWidget(text1_[index], 2 + row, 1 + k);
    }
  grid->addWidget(cell("中数"), 6, 0);
  for (int k = 0; k < 4; ++k) {
    text1_[16 + k] = box(QStringLiteral("Text1_%1").arg(16 + k), "");
    QPalette p = text1_[16 + k]->palette();
    p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    text1_[16 + k]->setPalette(p);
    grid->addWidget(text1_[16 + k], 6, 1 + k);
  }
  grid->addWidget(cell("高差"), 7, 0);
  for (int i = 0; i < 2; ++i) {
    text1_[20 + i] = box(QStringLiteral("Text1_%1").arg(20 + i), "");
    // Lifts the limit of 90 set by box, so that each height difference can fill the two columns it
    // spans: h1 from column 1, h2 from column 3.
    text1_[20 + i]->setMaximumWidth(QWIDGETSIZE_MAX);
    grid->addWidget(text1_[20 + i], 7, 1 + 2 * i, 1, 2);
  }

  label15_ = new QLabel("◇=", this);
  label15_->setObjectName("Label1_15");
  label14_ = new QLabel("I角=", this);
  label14_->setObjectName("Label1_14");

  auto* buttons = new QHBoxLayout;
  const char* captions[3] = {"清除", "计算", "退出"};
  buttons->addStretch();
  for (int i = 0; i < 3; ++i) {
    command1_[i] = new QPushButton(captions[i], this);
    command1_[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
    command1_[i]->setAutoDefault(false);
    buttons->addWidget(command1_[i]);
  }

  auto* page = new QVBoxLayout(this);
  page->addLayout(distances);
  page->addLayout(grid);
  page->addWidget(label15_);
  page->addWidget(label14_);
  page->addLayout(buttons);
}

// Indices other than 14 and 15 give nullptr, which the caller must expect.
QLabel* Iangle::Label1(int index) const { return index == 14 ? label14_ : index == 15 ? label15_ : nullptr; }

IangleInput Iangle::Input() const {
  IangleInput in;
  for (int i = 0; i < 2; ++i) in.distances[i] = text2_[i]->text().toStdString();
  // Stops at 15: the boxes from 16 on hold results, so text typed there does not enter a
  // computation.
  for (int i = 0; i < 16; ++i) in.readings[i] = text1_[i]->text().toStdString();
  return in;
}

void Iangle::Form_Load() { shell::DockUnderToolbar(this); }

void Iangle::Command1_Click(int index) {
  switch (index) {
    case 0:
      // Empties inputs and results alike, without bringing the defaults back; the two labels lose
      // their captions too, whereas a failed computation restores them.
      for (QLineEdit* b : text1_) b->clear();
      label14_->clear();
      label15_->clear();
      return;
    case 1: {
      const IangleOutput out = ComputeIangle(Input());
      if (out.failed) {
        // No result stays on the window that these boxes did not give.
        for (int k = 16; k < 22; ++k) text1_[k]->clear();
        label14_->setText("I角=");
        label15_->setText("◇=");
        ShowIangleFailure(out.why);
        return;
      }
      Show(out);
      return;
    }
    case 2:
      close();
      return;
    default:
      return;
  }
}

void Iangle::Show(const IangleOutput& out) {
  // A successful computation gives four means, for boxes 16 to 19; a fifth would land in the h1
  // box. Below, an absent optional leaves the old text standing.
  for (std::size_t k = 0; k < out.means.size(); ++k) text1_[16 + k]->setText(Q(out.means[k]));
  if (out.h1) text1_[20]->setText(Q(*out.h1));
  if (out.h2) text1_[21]->setText(Q(*out.h2));
  if (out.deltaLine) label15_->setText(Q(*out.deltaLine));
  if (out.iAngleLine) label14_->setText(Q(*out.iAngleLine));
}

}  // namespace dravik::survey
