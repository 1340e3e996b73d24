#include "app/session_names.h"

#include <QCoreApplication>
#include <QEvent>
#include <optional>
#include <stdexcept>

#include "platform/basic_text.h"
#include "platform/scripted.h"
#include "platform/text_file.h"
#include "shell/commands.h"
#include "shell/widgets.h"

namespace dravik::app {

using cad::SessionStep;
using Kind = SessionStep::Kind;
using shell::Q;

namespace {

std::string S(const QString& s) { return s.toStdString(); }
// A name from the session as the transcript shows it (a NUL escaped).
std::string Shown(const std::string& name) { return platform::TranscriptText(name); }

// The name among names that is name, else the one that is name without
// regard to case; "" when there is none or more than one.
std::string NoCaseMatch(const std::vector<std::string>& names, const std::string& name) {
  std::string found;
  for (const auto& n : names) {
    if (n == name) return n;
    if (platform::basic::EqualsNoCase(n, name)) {
      if (!found.empty()) return {};
      found = n;
    }
  }
  return found;
}

}  // namespace

// The controls of the forms a session names, looked up in the forms as they
// load, before anything runs: each form is loaded once (with services of
// its own, so that nothing it does while loading reaches the run) and
// unloaded again, so that the run loads it afresh.
class FormControls {
 public:
  ~FormControls() {
    auto& dialogs = shell::DialogRegistry::Instance();
    for (const auto& name : loaded_)
      if (QWidget* w = dialogs.Loaded(name)) {
        w->close();
        delete w;
      }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The control's name as the form spells it (without the item's "_i"),
  // or nothing when the form has no such control.
  std::optional<std::string> Resolve(const SessionStep& s) {
    auto& dialogs = shell::DialogRegistry::Instance();
    if (!ui_) {
      ui_.emplace();
      ui_->CancelUnanswered();
    }
    if (!dialogs.Loaded(s.name)) loaded_.push_back(s.name);
    QWidget* form = dialogs.Form(s.name);
    QObject* c = form ? ControlOf(form, s) : nullptr;
    if (!c) return std::nullopt;
    std::string name = S(c->objectName());
    if (const std::string item = "_" + std::to_string(s.index); s.index >= 0 && name.ends_with(item))
      name.resize(name.size() - item.size());
    return name;
  }

 private:
  std::optional<platform::ScriptedPlatform> ui_;  // installed while the forms load
  std::vector<std::string> loaded_;
};

// The object name of the control a step names: item i of a control array
// is "CONTROL_i" (the naming every window follows).
std::string ControlName(const SessionStep& s) {
  return s.control + (s.index >= 0 ? "_" + std::to_string(s.index) : "");
}

// The control of a form a step names, found as the forms' own language
// finds a name: the exact name first, else without regard to case.  The
// check before a run and the run itself both find controls here.
QObject* ControlOf(QWidget* form, const SessionStep& s) {
  const QString name = Q(ControlName(s));
  if (form->objectName() == name) return form;
  if (QWidget* c = form->findChild<QWidget*>(name)) return c;
  if (QAction* a = form->findChild<QAction*>(name)) return a;
  if (form->objectName().compare(name, Qt::CaseInsensitive) == 0) return form;
  for (QObject* o : form->findChildren<QObject*>())
    if ((qobject_cast<QWidget*>(o) || qobject_cast<QAction*>(o)) &&
        o->objectName().compare(name, Qt::CaseInsensitive) == 0)
      return o;
  return nullptr;
}

std::optional<std::pair<std::string, std::string>> ButtonOf(const std::string& commandName) {
  std::optional<std::pair<std::string, std::string>> best;
  for (const auto& form : shell::DialogRegistry::Instance().Names())
    if (commandName.size() > form.size() + 1 && commandName[form.size()] == '_' &&
        platform::basic::EqualsNoCase(std::string_view(commandName).substr(0, form.size()), form) &&
        (!best || form.size() > best->first.size()))
      best = std::make_pair(form, commandName.substr(form.size() + 1));
  return best;
}

SessionNames::SessionNames()
    : commandNames_(shell::CommandRegistry::Instance().Names()),
      formNames_(shell::DialogRegistry::Instance().Names()),
      controls_(std::make_unique<FormControls>()) {}

SessionNames::~SessionNames() = default;

void SessionNames::EndCheck() { controls_.reset(); }

std::string SessionNames::Check(SessionStep& s) {
  const std::string key = Key(s);
  if (key.empty()) return {};
  if (const auto found = known_.find(key); found != known_.end()) {
    Apply(s, found->second);
    return {};
  }
  const std::string at = "第 " + std::to_string(s.line) + " 行: ";
  const std::string unknown = Find(s);
  if (!unknown.empty()) return at + unknown;
  known_.emplace(key, std::make_pair(s.name, s.control));
  return {};
}

void SessionNames::Take(SessionStep& s) const {
  const std::string key = Key(s);
  if (key.empty()) return;
  const auto found = known_.find(key);
  if (found == known_.end()) throw std::logic_error("未经检查的名称 " + key);
  Apply(s, found->second);
}

// What a step's names are looked up by: the same names give the same
// answer, so each is looked up once however often the session gives it.
std::string SessionNames::Key(const SessionStep& s) {
  switch (s.kind) {
    case Kind::Command:
      return "command " + s.name;
    case Kind::Set:
    case Kind::Show:
      return "control " + s.name + "." + ControlName(s);
    case Kind::Drop:
      return "drop";
    case Kind::Setting:
    case Kind::Type:
      return {};
  }
  return {};
}

void SessionNames::Apply(SessionStep& s, const std::pair<std::string, std::string>& names) {
  s.name = names.first;
  if (s.kind == Kind::Set || s.kind == Kind::Show) s.control = names.second;
}

// Looks a step's names up as the program registers them; "" when all are
// known, else what is unknown.
std::string SessionNames::Find(SessionStep& s) {
  const auto& commands = shell::CommandRegistry::Instance();
  switch (s.kind) {
    case Kind::Command: {
      if (const std::string registered = NoCaseMatch(commandNames_, s.name); !registered.empty()) {
        s.name = registered;
        return {};
      }
      const auto button = ButtonOf(s.name);
      if (!button) return "未知命令 " + Shown(s.name);
      SessionStep target = s;
      target.name = button->first;
      target.control = button->second;
      const auto control = controls_->Resolve(target);
      if (!control)
        return "未知命令 " + Shown(s.name) + " (窗体 " + target.name + " 没有控件 " + Shown(ControlName(target)) + ")";
      s.name = target.name + "_" + *control;
      return {};
    }
    case Kind::Drop:
      if (!commands.HasFiles(kDropHandler)) return "没有处理拖放文件的命令";
      return {};
    case Kind::Set:
    case Kind::Show: {
      const std::string form = NoCaseMatch(formNames_, s.name);
      if (form.empty()) return "未知窗体 " + Shown(s.name);
      s.name = form;
      const auto control = controls_->Resolve(s);
      if (!control) return "窗体 " + form + " 没有控件 " + Shown(ControlName(s));
      s.control = *control;
      return {};
    }
    case Kind::Setting:
    case Kind::Type:
      return {};
  }
  return {};
}

}  // namespace dravik::app
