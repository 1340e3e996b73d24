/*
 * Connects names to the boundary-point and land-approval dialogs and to two sheet-drawing
 * functions. The dialogs are registered as factories, and their event procedures as commands that
 * look the form up at run time, so no window is created during registration. The integer given to
 * a command is passed on as a control index or mouse button where the procedure takes one.
 */
#include "parcel_data/parcel_points_registration.h"

#include <QApplication>
#include <functional>
#include <string>

#include "parcel_data/boundary_point_dialog.h"
#include "parcel_data/land_approval_dialog.h"
#include "parcel_data/sheet_drawing_commands.h"
#include "shell/commands.h"

namespace dravik::parcel_data {

namespace {

// Registers "<form>_<procedure>": the procedure of the loaded form (loaded
// first when needed, as naming the form does).
template <class Form>
void RegisterProcedure(const char* form, const std::string& procedure, std::function<void(Form&, int)> handler) {
  // The handler is copied into the command, but form is kept as a bare pointer, so callers must
  // pass a string that lives as long as the registry, such as the form-name constants.
  shell::CommandRegistry::Instance().Register(std::string(form) + "_" + procedure, [form, handler](int index) {
    // Without the window system there is no dialog to run the control of.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // A null form or one of another class fails the cast, and the command does nothing.
    if (auto* w = qobject_cast<Form*>(shell::DialogRegistry::Instance().Form(form))) handler(*w, index);
  });
}

}  // namespace

void RegisterParcelPointCommands() {
  auto& dialogs = shell::DialogRegistry::Instance();
  dialogs.Register(kFrmzbForm, [] { return new frmzb; });
  dialogs.Register(kYdbpForm, [] { return new YDBP; });

  using Click = void (frmzb::*)();
  const std::pair<const char*, Click> clicks[] = {
      {"Command1", &frmzb::Command1_Click},       {"Command2", &frmzb::Command2_Click},
      {"Command3", &frmzb::Command3_Click},       {"Command4", &frmzb::Command4_Click},
      {"Command5", &frmzb::Command5_Click},       {"Command6", &frmzb::Command6_Click},
      {"Command7", &frmzb::Command7_Click},       {"Command8", &frmzb::Command8_Click},
      {"List1_DblClick", &frmzb::List1_DblClick}, {"List2_DblClick", &frmzb::List2_DblClick},
  };
  // These procedures take no argument, so the command's index is dropped.
  for (const auto& [procedure, click] : clicks)
    RegisterProcedure<frmzb>(kFrmzbForm, procedure, [click](frmzb& w, int) { (w.*click)(); });
  // Here the index says which check box of the array was clicked.
  RegisterProcedure<frmzb>(kFrmzbForm, "Check1", [](frmzb& w, int i) { w.Check1_Click(i); });
  RegisterProcedure<frmzb>(kFrmzbForm, "Command2_MouseDown",
                           [](frmzb& w, int button) { w.Command2_MouseDown(button); });

  RegisterProcedure<YDBP>(kYdbpForm, "Command1", [](YDBP& w, int) { w.Command1_Click(); });
  RegisterProcedure<YDBP>(kYdbpForm, "Check1", [](YDBP& w, int) { w.Check1_Click(); });

  auto& commands = shell::CommandRegistry::Instance();
  commands.Register("FCK_vu整理_插入规划地形图", [](int) { InsertPlanningSheets(); });
  commands.Register("FCK_vu整理_打开数字化图", [](int) { OpenLandSurveySheet(); });
}

}  // namespace dravik::parcel_data
