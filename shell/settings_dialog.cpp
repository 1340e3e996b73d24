#include "shell/settings_dialog.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <variant>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/command_steps.h"
#include "shell/dock.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_files.h"
#include "shell/screen_placement.h"
#include "shell/settings.h"
#include "shell/widgets.h"

namespace dravik::shell {

namespace {

// A value of the extended data as the text box shows it.
std::string AsText(const host::Variant& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return platform::basic::CStr(*d);
  return {};
}

}  // namespace

const std::array<const char*, 8>& Seting::Keys() {
  static const std::array<const char*, 8> keys = {"ProgramSeting", "WorkPath", "BmpFormat", "qita2",
                                                  "qita3",         "qita4",    "qita5",     "qita6"};
  return keys;
}

Seting::Seting(QWidget* parent) : QDialog(parent) {
  setObjectName("Seting");
  setWindowTitle("设置");
  Layout();
  FixedDialogFrame(this);
  // The design gives the dialog no place of its own: the middle of the
  // screen, and nothing of it under the toolbar or a dialog docked to it.
  setProperty(kKeepClearProperty, true);
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(), frameSize());
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  connect(command1_, &QPushButton::clicked, this, &Seting::Command1_Click);
  connect(command2_, &QPushButton::clicked, this, &Seting::Command2_Click);
  connect(command3_, &QPushButton::clicked, this, &Seting::Command3_Click);
  connect(command4_, &QPushButton::clicked, this, &Seting::Command4_Click);
  connect(command5_, &QPushButton::clicked, this, &Seting::Command5_Click);
  Form_Load();
}

void Seting::Layout() {
  for (int k = 0; k < 8; ++k) {
    text_[k] = new QLineEdit(this);
    text_[k]->setObjectName(QStringLiteral("Text%1").arg(k + 1));
  }
  auto button = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  command1_ = button("Command1", "浏览");
  command2_ = button("Command2", "浏览");
  command3_ = button("Command3", "完成");
  command4_ = button("Command4", "取消");
  command5_ = button("Command5", ".");
  command5_->setFixedWidth(28);

  auto label = [this](const QString& caption) { return new QLabel(caption, this); };
  QLabel* scale = label("比例1：");
  scale->setToolTip("改比例尺影响到图幅号的输出");
  text_[6]->setToolTip("根据此内容删减文件名、注记宗地内容、四至说明中的字。");

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  // Two folder rows: wide box, 浏览 at the right.
  grid->addWidget(label("软件支持目录"), 0, 0);
  grid->addWidget(text_[0], 0, 1, 1, 3);
  grid->addWidget(command1_, 0, 4);
  grid->addWidget(label("资料存放目录"), 1, 0);
  grid->addWidget(text_[1], 1, 1, 1, 3);
  grid->addWidget(command2_, 1, 4);
  // Division code and central meridian.
  grid->addWidget(label("行政区编码"), 2, 0);
  grid->addWidget(text_[3], 2, 1);
  grid->addWidget(label("中央子午线"), 2, 2);
  grid->addWidget(text_[4], 2, 3);
  // Image format and scale.
  grid->addWidget(label("当前图像格式"), 3, 0);
  grid->addWidget(text_[2], 3, 1);
  grid->addWidget(scale, 3, 2);
  grid->addWidget(text_[5], 3, 3);
  // The two prefixes.
  grid->addWidget(label("删减前缀"), 4, 0);
  grid->addWidget(text_[6], 4, 1, 1, 3);
  grid->addWidget(command5_, 4, 4, Qt::AlignLeft);
  grid->addWidget(label("增加前缀"), 5, 0);
  grid->addWidget(text_[7], 5, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(command4_);
  buttons->addWidget(command3_);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(14, 14, 14, 12);
  page->addLayout(grid);
  page->addSpacing(6);
  page->addLayout(buttons);
  setMinimumWidth(440);
}

std::string Seting::Value(int k) const { return text_.at(k - 1)->text().toStdString(); }

void Seting::Form_Load() {
  for (int k = 0; k < 8; ++k) text_[k]->setText(Q(MaiMod::load_ini(Keys()[k])));
}

void Seting::BrowseInto(QLineEdit* box) {
  const std::string folder = MaiMod::BrowseForFolder("", 0);
  if (platform::basic::Trim(folder).empty()) {
    platform::MsgBox("任务取消！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
    return;
  }
  box->setText(Q(folder));
}

void Seting::Command1_Click() { BrowseInto(text_[0]); }

void Seting::Command2_Click() { BrowseInto(text_[1]); }

void Seting::Command3_Click() {
  if (!ConfirmSupportFolderReset()) return;
  try {
    for (int k = 0; k < 8; ++k) MaiMod::save_ini(Keys()[k], Value(k + 1));
  } catch (const host::HostError& e) {
    // The store could not be written (a folder of another user, a full
    // disk): say so and keep what was typed, so nothing is lost.
    platform::MsgBox(std::string("设置未能保存。\r\n") + e.what(), platform::Icon::Critical, platform::Buttons::Ok,
                     "错误");
    return;
  }
  close();
}

bool Seting::ConfirmSupportFolderReset() {
  if (!platform::basic::Trim(Value(1)).empty()) return true;
  // An empty support folder makes the next start write the first-run values
  // over eleven settings; the user should know before choosing it.
  const std::string text =
      "“软件支持目录”为空，下次启动时以下设置将恢复为默认值：\r\n"
      "软件支持目录、资料存放目录、当前图像格式、行政区编码、中央子午线、比例、删减前缀、增加前缀，"
      "以及三项内部设置（QiTa1、QiTa7、QiTa8）。\r\n是否仍要保存？";
  return platform::MsgBox(text, platform::Icon::Exclamation, platform::Buttons::YesNo, "警告") == platform::Answer::Yes;
}

void Seting::Command4_Click() { close(); }

void Seting::Command5_Click() {
  if (!host::ConnectPreamble()) return;
  // The dialog is modal: while it is on screen no click reaches the
  // drawing window, so it steps aside for the pick and comes back after it.
  // QWidget's own hide, not the dialog's: that one would end the modal loop
  // and with it the dialog and what the user typed.
  const bool wasVisible = isVisible();
  if (wasVisible) QWidget::setVisible(false);
  const auto owners = PickedOwners();
  if (wasVisible) {
    QWidget::setVisible(true);
    raise();
    activateWindow();
  }
  if (owners) text_[6]->setText(Q(*owners));
}

std::optional<std::string> Seting::PickedOwners() {
  host::ResumeNext step;
  host::EntityPtr entity;
  host::Point3 picked{};
  if (!step([&] { entity = host::AcadApp()->ActiveDocument()->Utility().GetEntity(picked, "请选择范围线："); }))
    return std::nullopt;
  // The owners of a parcel boundary stand at item 3 of its parcel record,
  // the feature-code application's record; another application's data
  // before it does not shift the items.
  const host::XDataArrays data = ReadFeatureRecord(entity);
  if (data.values.size() < 4) return std::nullopt;
  return AsText(data.values[3]);
}

}  // namespace dravik::shell
