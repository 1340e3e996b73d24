/*
 * Connects command names to dialog handlers through two shared registries. One gets a factory per
 * form, so registration builds no dialog. The other gets lambdas that look their form up again on
 * each run instead of keeping a pointer to it, so a command still works after its dialog was
 * closed and made anew. The one integer a command receives goes to the handler as a control index,
 * mouse button or key, or is ignored.
 */
#include "survey_ui/registration.h"

#include <QApplication>
#include <functional>
#include <string>

#include "shell/commands.h"
#include "survey_ui/common_tools_dialog.h"
#include "survey_ui/iangle_dialog.h"
#include "survey_ui/projection_dialog.h"
#include "survey_ui/stake_out_dialog.h"

namespace dravik::survey {

namespace {

// Registers "<form>_<control>": the handler of the loaded form.
template <class Form>
void RegisterControl(const char* form, const char* control, std::function<void(Form&, int)> handler) {
  // The joined name is a new string, so control may point to a short-lived buffer. The form
  // pointer itself is captured and read on later runs, so it must outlive the command, as the
  // string literals passed below do.
  shell::CommandRegistry::Instance().Register(std::string(form) + "_" + control, [form, handler](int index) {
    // The dialogs are windows: without the window system there is no
    // dialog to run the control of.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // The cast gives null for a missing form or one of another type, and the command then ends
    // without calling the handler.
    if (auto* w = qobject_cast<Form*>(shell::DialogRegistry::Instance().Form(form))) handler(*w, index);
  });
}

}  // namespace

void RegisterSurveyCommands() {
  if (!shell::FirstRegistration<RegisterSurveyCommands>()) return;

  auto& dialogs = shell::DialogRegistry::Instance();
  dialogs.Register("HDcal", [] { return new HDcal; });
  dialogs.Register("Iangle", [] { return new Iangle; });
  dialogs.Register("zbfy", [] { return new zbfy; });
  dialogs.Register("tool", [] { return new tool; });

  // A negative index falls back to 0: -1 arrives as 0, while 3 is passed unchanged.
  RegisterControl<HDcal>("HDcal", "Option2", [](HDcal& w, int i) { w.Option2_Click(i < 0 ? 0 : i); });
  RegisterControl<HDcal>("HDcal", "Command1", [](HDcal& w, int) { w.Command1_Click(); });
  RegisterControl<HDcal>("HDcal", "Command2", [](HDcal& w, int) { w.Command2_Click(); });
  RegisterControl<HDcal>("HDcal", "Command3", [](HDcal& w, int) { w.Command3_Click(); });
  RegisterControl<HDcal>("HDcal", "Command4", [](HDcal& w, int) { w.Command4_Click(); });
  RegisterControl<HDcal>("HDcal", "Command5", [](HDcal& w, int) { w.Command5_Click(); });
  RegisterControl<HDcal>("HDcal", "Command7", [](HDcal& w, int) { w.Command7_Click(); });
  RegisterControl<HDcal>("HDcal", "Label11", [](HDcal& w, int i) { w.Label11_Click(i < 0 ? 0 : i); });

  // The fallback here is 1, unlike the 0 used for the other indexed controls; an explicit 0 still
  // goes through as 0.
  RegisterControl<Iangle>("Iangle", "Command1", [](Iangle& w, int i) { w.Command1_Click(i < 0 ? 1 : i); });

  RegisterControl<zbfy>("zbfy", "Command13", [](zbfy& w, int) { w.Command13_Click(); });
  RegisterControl<zbfy>("zbfy", "Command22", [](zbfy& w, int i) { w.Command22_Click(i < 0 ? 0 : i); });

  RegisterControl<tool>("tool", "Command16", [](tool& w, int) { w.Command16_Click(); });
  RegisterControl<tool>("tool", "Command6", [](tool& w, int) { w.Command6_Click(); });
  RegisterControl<tool>("tool", "Command1", [](tool& w, int) { w.Command1_Click(); });
  RegisterControl<tool>("tool", "Command2", [](tool& w, int) { w.Command2_Click(); });
  RegisterControl<tool>("tool", "Command3", [](tool& w, int) { w.Command3_Click(); });
  // Events other than a click (shell/commands.h names them).
  RegisterControl<tool>("tool", "Frame5_DblClick", [](tool& w, int) { w.Frame5_DblClick(); });
  // The integer carries the mouse button; the position is fixed at 0, 0.
  RegisterControl<tool>("tool", "Form_MouseDown", [](tool& w, int button) { w.Form_MouseDown(button, 0, 0); });
  for (int i = 0; i < 4; ++i) {
    const std::string item = "Text15_" + std::to_string(i) + "_KeyPress";
    // The handler runs after the loop has ended, so i is captured by value; the command's own
    // integer is the key.
    RegisterControl<tool>("tool", item.c_str(), [i](tool& w, int key) { w.Text15_KeyPress(i, key); });
  }
}

}  // namespace dravik::survey
