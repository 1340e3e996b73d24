#include "shell/commands.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <stdexcept>

#include "platform/busy_cursor.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/screen_placement.h"

namespace dravik::shell {

namespace {

// Counts a running command for as long as it runs, however it ends.
class RunningCount {
 public:
  explicit RunningCount(int& n) : n_(n) { ++n_; }
  ~RunningCount() { --n_; }

 private:
  int& n_;
};

// A command is one step of the drawing's undo, whatever it changed: the
// drawing active when it starts is bracketed by undo marks, so that U takes
// back all of it.  Without a running CAD or a drawing there is nothing to
// bracket; a drawing closed meanwhile needs no end.
class UndoBracket {
 public:
  explicit UndoBracket(const std::string& name) {
    try {
      doc_ = host::GetObject(host::kCadProgId)->ActiveDocument();
      if (doc_) doc_->StartUndoMark(name);
    } catch (const host::HostError&) {
      doc_.reset();
    }
  }
  ~UndoBracket() {
    try {
      if (doc_) doc_->EndUndoMark();
    } catch (const host::HostError&) {}
  }
  UndoBracket(const UndoBracket&) = delete;
  UndoBracket& operator=(const UndoBracket&) = delete;

 private:
  host::DocumentPtr doc_;
};

}  // namespace

void Registrar::operator()(const std::string& control, void (*command)()) const {
  CommandRegistry::Instance().Register(prefix_ + control, [command](int) { command(); });
}

void Registrar::operator()(const std::string& control, void (*command)(int index)) const {
  CommandRegistry::Instance().Register(prefix_ + control, [command](int index) { command(index); });
}

CommandRegistry& CommandRegistry::Instance() {
  static CommandRegistry registry;
  return registry;
}

void CommandRegistry::Register(const std::string& controlName, CommandFn fn) {
  Register(controlName, std::move(fn), {});
}

void CommandRegistry::Register(const std::string& controlName, CommandFn fn, EnabledFn enabled) {
  if (!commands_.emplace(controlName, Entry{std::move(fn), std::move(enabled)}).second)
    throw std::logic_error("command registered twice: " + controlName);
}

void CommandRegistry::Unregister(const std::string& controlName) { commands_.erase(controlName); }

bool CommandRegistry::Has(const std::string& controlName) const { return commands_.count(controlName) != 0; }

bool CommandRegistry::Enabled(const std::string& controlName) const {
  auto it = commands_.find(controlName);
  if (it == commands_.end()) return false;
  return !it->second.enabled || it->second.enabled();
}

std::vector<std::string> CommandRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : commands_) names.push_back(name);
  return names;
}

bool CommandRegistry::Run(const std::string& controlName, int index) const {
  auto it = commands_.find(controlName);
  if (it == commands_.end()) return false;
  // A copy: the command may register or unregister others while it runs.
  const CommandFn fn = it->second.fn;
  RunningCount running(running_);
  const platform::BusyCursor busy;
  UndoBracket undo(controlName);
  try {
    fn(index);
  } catch (const host::HostError&) {
    // The command ended at a failing step, as its convention allows.
  }
  return true;
}

void CommandRegistry::RegisterFiles(const std::string& handlerName, FilesFn fn) {
  if (!fileHandlers_.emplace(handlerName, std::move(fn)).second)
    throw std::logic_error("file handler registered twice: " + handlerName);
}

void CommandRegistry::UnregisterFiles(const std::string& handlerName) { fileHandlers_.erase(handlerName); }

bool CommandRegistry::HasFiles(const std::string& handlerName) const { return fileHandlers_.count(handlerName) != 0; }

bool CommandRegistry::RunFiles(const std::string& handlerName, const std::vector<std::string>& files) const {
  auto it = fileHandlers_.find(handlerName);
  if (it == fileHandlers_.end()) return false;
  const FilesFn fn = it->second;
  RunningCount running(running_);
  const platform::BusyCursor busy;
  UndoBracket undo(handlerName);
  try {
    fn(files);
  } catch (const host::HostError&) {}
  return true;
}

// ---- dialogs ----------------------------------------------------------------

namespace {

// Waits until the dialog is hidden or gone: a modal show of a plain window.
// A modal dialog stays above every window of the program while it is
// modal: the drawing window, brought to the front and maximised by one of
// its commands, would hide it and leave the toolbar blocked with nothing on
// the screen saying why.
class AboveWhileModal {
 public:
  explicit AboveWhileModal(QWidget* w) : w_(w), had_(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    if (!had_) Above(true);
  }
  ~AboveWhileModal() {
    if (w_ && !had_) Above(false);
  }
  AboveWhileModal(const AboveWhileModal&) = delete;
  AboveWhileModal& operator=(const AboveWhileModal&) = delete;

 private:
  void Above(bool on) {
    const bool shown = w_->isVisible();
    w_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) w_->show();  // changing the flags hides a shown window
  }
  QPointer<QWidget> w_;
  bool had_;
};

class HideWatcher : public QObject {
 public:
  HideWatcher(QWidget* w, QEventLoop& loop) : loop_(loop) {
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) loop_.quit();
    return false;
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

DialogRegistry& DialogRegistry::Instance() {
  static DialogRegistry registry;
  return registry;
}

void DialogRegistry::Register(const std::string& formName, DialogFactory make) {
  if (!factories_.emplace(formName, std::move(make)).second)
    throw std::logic_error("dialog registered twice: " + formName);
}

void DialogRegistry::Unregister(const std::string& formName) {
  if (QWidget* w = Loaded(formName)) {
    w->close();
    delete w;
  }
  loaded_.erase(formName);
  factories_.erase(formName);
}

bool DialogRegistry::Has(const std::string& formName) const { return factories_.count(formName) != 0; }

QWidget* DialogRegistry::Loaded(const std::string& formName) const {
  auto it = loaded_.find(formName);
  return it == loaded_.end() ? nullptr : it->second.data();
}

QWidget* DialogRegistry::Form(const std::string& formName) {
  if (QWidget* w = Loaded(formName)) return w;
  auto it = factories_.find(formName);
  if (it == factories_.end()) return nullptr;
  QWidget* w = it->second();
  if (!w) return nullptr;
  // A window of the toolbar's own, with the flags of its design.
  if (owner_ && !w->parentWidget()) w->setParent(owner_, w->windowFlags() | Qt::Window);
  // Closing a dialog unloads it: the next launch loads it from its design.
  w->setAttribute(Qt::WA_DeleteOnClose);
  // Enter presses the button that has the focus, as on the forms' own
  // platform (a dialog's buttons do so already).
  if (!qobject_cast<QDialog*>(w))
    for (QPushButton* b : w->findChildren<QPushButton*>()) b->setAutoDefault(true);
  loaded_[formName] = w;
  return w;
}

bool DialogRegistry::Show(const std::string& formName, ShowMode mode) {
  QWidget* w = Form(formName);
  if (!w) return false;
  if (mode == ShowMode::Modeless) {
    // One up already may lie off the screen, dragged there: it comes
    // back onto it, as one shown afresh is placed.
    if (w->isVisible()) ScreenPlacement::PlaceShownAgain(w);
    w->show();
    w->raise();
    w->activateWindow();
    return true;
  }
  if (modalDriver_) {
    QPointer<QWidget> guard(w);
    w->show();
    const ModalDriver driver = modalDriver_;
    driver(formName, w);
    if (guard) guard->close();
    return true;
  }
  // Modal to the toolbar's windows only: the drawing window stays free for
  // the picks, Esc and Enter the dialog's commands wait for.  Without the
  // toolbar (tests of single dialogs) nothing else of ours is open.
  const Qt::WindowModality modality = owner_ ? Qt::WindowModal : Qt::ApplicationModal;
  const AboveWhileModal above(w);
  const platform::UserTurn turn;
  if (auto* dialog = qobject_cast<QDialog*>(w)) {
    QPointer<QDialog> guard(dialog);
    dialog->setWindowModality(modality);
    dialog->exec();
    if (guard) guard->setWindowModality(Qt::NonModal);
    return true;
  }
  QPointer<QWidget> guard(w);
  QEventLoop loop;
  HideWatcher watcher(w, loop);
  w->setWindowModality(modality);
  w->show();
  w->raise();
  w->activateWindow();
  loop.exec();
  if (guard) {
    guard->removeEventFilter(&watcher);
    guard->setWindowModality(Qt::NonModal);
  }
  return true;
}

std::vector<std::string> DialogRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, make] : factories_) names.push_back(name);
  return names;
}

void DialogRegistry::SetOwner(QWidget* owner) { owner_ = owner; }

ModalDriver DialogRegistry::SetModalDriver(ModalDriver driver) {
  std::swap(driver, modalDriver_);
  return driver;
}

}  // namespace dravik::shell
