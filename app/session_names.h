// The names a session gives (commands, forms and their controls), found as
// the program registers them: the check made before a run and the run itself
// find every name here, in the same way.
#pragma once

#include <QObject>
#include <QWidget>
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
// Takes every name of the session as the program registers it: "" when all
// are known, else the first unknown one with its line.
std::string ResolveNames(std::vector<cad::SessionStep>& steps);

}  // namespace dravik::app
