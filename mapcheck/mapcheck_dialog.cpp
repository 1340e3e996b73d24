#include "mapcheck/mapcheck_dialog.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "mapcheck/mapcheck_controls.h"
#include "shell/commands.h"
#include "shell/dock.h"
#include "shell/toolbar_shared.h"
#include "shell/widgets.h"

namespace dravik::mapcheck {

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

using Handler = void (MAPcheck::*)();
struct ButtonHandler {
  const char* control;
  Handler handler;
};
const ButtonHandler kButtonHandlers[] = {
    {"Command1", &MAPcheck::Command1_Click}, {"Command2", &MAPcheck::Command2_Click},
    {"Command3", &MAPcheck::Command3_Click}, {"Command4", &MAPcheck::Command4_Click},
    {"Command5", &MAPcheck::Command5_Click}, {"Command6", &MAPcheck::Command6_Click},
    {"Command7", &MAPcheck::Command7_Click}, {"Command8", &MAPcheck::Command8_Click},
    {"Command9", &MAPcheck::Command9_Click},
};

}  // namespace

MAPcheck::MAPcheck(QWidget* parent) : QWidget(parent) {
  setObjectName(kMapcheckForm);
  setWindowTitle(Q(kMapcheckCaption));
  // A fixed tool window: small caption bar, close box only, not in the
  // taskbar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  Layout();
  shell::FitCaptions(this);
  for (const ButtonHandler& h : kButtonHandlers)
    connect(buttons_.at(h.control), &QPushButton::clicked, this, h.handler);
  SetOpenWindow(this);
  Form_Load();
}

MAPcheck::~MAPcheck() {
  if (OpenWindow() == this) SetOpenWindow(nullptr);
}

void MAPcheck::Layout() {
  auto* client = new QWidget(this);
  client->setObjectName("client");
  client->setFixedSize(shell::TwipsToPixels(kClientWidth), shell::TwipsToPixels(kClientHeight));
  for (const ButtonControl& b : MapcheckButtons()) {
    auto* button = new QPushButton(Q(b.caption), client);
    button->setObjectName(b.control);
    button->setGeometry(shell::PixelRect(b.left, b.top, b.width, kButtonHeight));
    button->setAutoDefault(false);
    buttons_[b.control] = button;
  }
  QPushButton* command1 = buttons_.at("Command1");
  command1->setToolTip(Q("检查当前图形数据的属性正确性[需设定CASS安装目录]，ESC可退出。"));
  // Command1 first in the tab order, then the grid row by row.
  QWidget* previous = command1;
  for (const ButtonControl& b : MapcheckButtons()) {
    if (buttons_.at(b.control) == command1) continue;
    setTabOrder(previous, buttons_.at(b.control));
    previous = buttons_.at(b.control);
  }

  label1_ = new QLabel(Q("处理进度:"), client);
  label1_->setObjectName("Label1");
  label1_->setGeometry(shell::PixelRect(90, 1560, 900, 255));
  progressBar1_ = new QProgressBar(client);
  progressBar1_->setObjectName("ProgressBar1");
  progressBar1_->setGeometry(shell::PixelRect(1000, 1530, 5325, 300));
  progressBar1_->setFormat(QStringLiteral("%v/%m"));
  ClearProgress();

  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("menuBar");
  menuBar_->setNativeMenuBar(false);
  BuildMenus();
  // The design's width holds its nine menu titles only in narrower fonts:
  // the window widens until every title shows, none behind the menu bar's
  // "»"; the buttons keep their places, the progress bar reaches across.
  const int wider = menuBar_->sizeHint().width() - client->width();
  if (wider > 0) {
    client->setFixedWidth(client->width() + wider);
    progressBar1_->resize(progressBar1_->width() + wider, progressBar1_->height());
  }

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->setMenuBar(menuBar_);
  page->addWidget(client);
  page->setSizeConstraint(QLayout::SetFixedSize);
}

void MAPcheck::BuildMenus() {
  std::vector<QMenu*> stack;  // stack[d] takes the entries of depth d + 1
  for (const MenuControl& m : MapcheckMenus()) {
    stack.resize(m.depth);
    switch (m.kind) {
      case MenuControl::Kind::Menu:
      case MenuControl::Kind::Sub: {
        QMenu* menu =
            m.kind == MenuControl::Kind::Menu ? menuBar_->addMenu(Q(m.caption)) : stack.back()->addMenu(Q(m.caption));
        menu->setObjectName(m.control);
        menu->menuAction()->setObjectName(m.control);
        connect(menu, &QMenu::aboutToShow, this, &MAPcheck::RefreshEnabled);
        stack.push_back(menu);
        break;
      }
      case MenuControl::Kind::Item: {
        QAction* item = stack.back()->addAction(Q(m.caption));
        item->setObjectName(m.control);
        items_[m.control] = item;
        connect(item, &QAction::triggered, this, [this, item] { MenuItem_Click(item); });
        break;
      }
    }
  }
}

void MAPcheck::Form_Load() { shell::DockUnderToolbar(this); }

void MAPcheck::showEvent(QShowEvent* event) {
  RefreshEnabled();
  QWidget::showEvent(event);
}

void MAPcheck::RefreshEnabled() {
  const auto& commands = shell::CommandRegistry::Instance();
  for (auto& [control, button] : buttons_) button->setEnabled(commands.Enabled(CommandName(control)));
  for (auto& [control, item] : items_) item->setEnabled(commands.Enabled(CommandName(control)));
}

void MAPcheck::Run(const std::string& control) { shell::CommandRegistry::Instance().Run(CommandName(control)); }

// The buttons run what is registered under "MAPcheck_<button>"
// (CommandName): by mapcheck/registration.cpp Command1 AttributeDataCheck
// and Command7 SkeletonLayerCheck (attribute_check.h), Command8
// QualityControlRun (qc_run.h); by mapcheck/poly_registration.cpp Command4
// RedundantPointDeletion and Command9 HouseCornerCheck; by
// settlement/registration.cpp Command2 SettlementDataReview, Command3
// HouseStructureCheck, Command5 CodeDivisionLines and Command6
// CheckShortHouseLines.  A button whose name is not registered is disabled.
void MAPcheck::Command1_Click() { Run("Command1"); }
void MAPcheck::Command2_Click() { Run("Command2"); }
void MAPcheck::Command3_Click() { Run("Command3"); }
void MAPcheck::Command4_Click() { Run("Command4"); }
void MAPcheck::Command5_Click() { Run("Command5"); }
void MAPcheck::Command6_Click() { Run("Command6"); }
void MAPcheck::Command7_Click() { Run("Command7"); }
void MAPcheck::Command8_Click() { Run("Command8"); }
void MAPcheck::Command9_Click() { Run("Command9"); }

void MAPcheck::MenuItem_Click(QAction* item) {
  if (!item || item->menu()) return;
  Run(item->objectName().toStdString());
}

QPushButton* MAPcheck::Button(const std::string& control) const {
  auto it = buttons_.find(control);
  return it == buttons_.end() ? nullptr : it->second;
}

QAction* MAPcheck::MenuItem(const std::string& control) const {
  auto it = items_.find(control);
  return it == items_.end() ? nullptr : it->second;
}

void MAPcheck::ShowProgress(int done, int total) {
  progressBar1_->setRange(0, total);
  progressBar1_->setValue(done);
  progressBar1_->setTextVisible(true);
  // The command runs in the window's own thread: paint now, not later.
  progressBar1_->repaint();
}

void MAPcheck::ClearProgress() {
  progressBar1_->setRange(0, 1);
  progressBar1_->setValue(0);
  progressBar1_->setTextVisible(false);
  progressBar1_->repaint();
}

void MAPcheck::BringToFront() {
  raise();
  activateWindow();
}

}  // namespace dravik::mapcheck
