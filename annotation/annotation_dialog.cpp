#include "annotation/annotation_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "shell/commands.h"
#include "shell/dock.h"
#include "shell/toolbar_shared.h"
#include "shell/widgets.h"

namespace dravik::annotation {

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// The option rows inside the frame, twips from the frame's top.
constexpr int kOptionRowTops[] = {240, 600, 960, 1320, 1680};
constexpr int kOptionHeight = 255;

// The label row: from the left edge, each label as wide as its caption.
constexpr int kLabelTop = 60;
constexpr int kLabelHeight = 180;
constexpr int kLabelLeft = 60;
constexpr int kLabelCharWidth = 195;
constexpr int kLabelPadding = 60;
constexpr int kLabelGap = 90;

// Runs a command of this window when no other command is running.
void Run(const char* control, int index = -1) {
  auto& commands = shell::CommandRegistry::Instance();
  if (commands.Busy()) return;
  commands.Run(std::string(kMapZJForm) + "_" + control, index);
}

}  // namespace

MapZJ::MapZJ(QWidget* parent) : QWidget(parent) {
  setObjectName(kMapZJForm);
  setWindowTitle(Q(kMapZJCaption));
  // A fixed tool window: small caption bar, close box only.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  Layout();
  shell::FitCaptions(this);
  for (int i = 0; i < kFixedLabelCount; ++i)
    connect(label2_[i], &ClickLabel::Click, this, [this, i] { Label2_Click(i); });
  connect(command1_, &QPushButton::clicked, this, &MapZJ::Command1_Click);
  Form_Load();
}

void MapZJ::Layout() {
  setFixedSize(shell::TwipsToPixels(kMapZJWidth), shell::TwipsToPixels(kMapZJHeight));

  int left = kLabelLeft;
  for (int i = 0; i < kFixedLabelCount; ++i) {
    const FixedLabel& row = FixedLabelTable()[i];
    auto* label = new ClickLabel(Q(row.caption), this);
    label->setObjectName(QStringLiteral("Label2_%1").arg(i));
    const int width = static_cast<int>(label->text().size()) * kLabelCharWidth + kLabelPadding;
    label->setGeometry(shell::PixelRect(left, kLabelTop, width, kLabelHeight));
    label->setCursor(Qt::PointingHandCursor);
    if (row.red) label->setStyleSheet("color: red;");
    label2_[i] = label;
    left += width + kLabelGap;
  }

  frame2_ = new QGroupBox(Q("注记修改"), this);
  frame2_->setObjectName("Frame2");
  frame2_->setGeometry(shell::PixelRect(0, 300, 7815, 2055));
  // The caption in red; a style sheet on the title alone would drop the
  // frame's border, so the frame is drawn by the sheet too.
  frame2_->setStyleSheet(
      "QGroupBox { border: 1px solid #a0a0a0; margin-top: 7px; }"
      "QGroupBox::title { color: red; subcontrol-origin: margin; left: 6px; padding: 0 2px; }");
  options_ = new QButtonGroup(this);
  options_->setExclusive(true);
  for (int i = 0; i < kStyleClassCount; ++i) {
    const AnnotationClassStyle& row = AnnotationClassStyles()[i];
    auto* option = new QRadioButton(Q(row.caption), frame2_);
    option->setObjectName(QStringLiteral("Option1_%1").arg(i));
    option->setGeometry(shell::PixelRect(row.left, kOptionRowTops[row.row - 1], row.width, kOptionHeight));
    options_->addButton(option, i);
    option1_[i] = option;
  }
  command1_ = new QPushButton(Q("文字修改"), frame2_);
  command1_->setObjectName("Command1");
  command1_->setGeometry(shell::PixelRect(6450, 1620, 1155, 345));
  command1_->setAutoDefault(false);

  label1_ = new QLabel(Q("请先在南方CASS中“加入CASS环境”"), this);
  label1_->setObjectName("Label1");
  label1_->setGeometry(shell::PixelRect(60, 2400, 7725, 195));
}

void MapZJ::Form_Load() { shell::DockUnderToolbar(this); }

// The controls run what annotation/registration.cpp registers under
// "MapZJ_<control>": Label2 PlaceFixedLabel with the label's index
// (fixed_labels.h), Command1 RestyleAnnotationByClass with the selected
// option (restyle.h).
void MapZJ::Label2_Click(int index) { Run("Label2", index); }

void MapZJ::Command1_Click() { Run("Command1"); }

std::optional<int> MapZJ::SelectedOption() const {
  const int id = options_->checkedId();
  if (id < 0) return std::nullopt;
  return id;
}

void MapZJ::SelectOption(std::optional<int> index) {
  if (index && *index >= 0 && *index < kStyleClassCount) {
    option1_[*index]->setChecked(true);
    return;
  }
  // An exclusive group keeps one option checked: clear it outside the group.
  options_->setExclusive(false);
  for (QRadioButton* option : option1_) option->setChecked(false);
  options_->setExclusive(true);
}

}  // namespace dravik::annotation
