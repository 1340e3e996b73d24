// The names a session gives (commands, forms and their controls), found as
// the program registers them: the check made before a run and the run itself
// find every name here, in the same way.
#pragma once

#include <QObject>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cad/host/scripted_session.h"

namespace dravik::app {

// The file-drop handler a `drop` line runs (the toolbar's).
inline constexpr const char* kDropHandler = "MaiFrm_Form_OLEDragDrop";

// The object name of the control a step names: item i of a control array
// is "CONTROL_i" (the naming every window follows).
std::string ControlName(const cad::SessionStep& s);
// The control of a form a step names: the exact name first, else without
// regard to case, as the forms' own language finds a name.
QObject* ControlOf(QWidget* form, const cad::SessionStep& s);
// A command name "FORM_CONTROL" of a registered dialog whose control has no
// command of its own: (form, control), the longest form name that fits,
// found without regard to case as the forms' own language finds names
// ("mapcheck_command8" gives "MAPcheck", "command8").  The runner clicks
// such a button.
std::optional<std::pair<std::string, std::string>> ButtonOf(const std::string& commandName);
class FormControls;

// Every name of a session taken as the program registers it (commands,
// forms and controls are found without regard to case, as the forms' own
// language finds them).  The check before a run looks each name up once
// and keeps the answer; the run, reading the steps again, takes each name
// as the check found it.
class SessionNames {
 public:
  SessionNames();
  ~SessionNames();
  // The step's names as registered: "" when all are known, else the
  // unknown one with its line ("第 4 行: 未知命令 X").
  std::string Check(cad::SessionStep& step);
  // The forms the check loaded to find their controls are unloaded, so
  // that the run loads them afresh.
  void EndCheck();
  // The step's names as the check found them.
  void Take(cad::SessionStep& step) const;

 private:
  static std::string Key(const cad::SessionStep& s);
  static void Apply(cad::SessionStep& s, const std::pair<std::string, std::string>& names);
  std::string Find(cad::SessionStep& s);
  std::vector<std::string> commandNames_, formNames_;
  std::unique_ptr<FormControls> controls_;
  std::map<std::string, std::pair<std::string, std::string>> known_;  // key: name, control
};

}  // namespace dravik::app
