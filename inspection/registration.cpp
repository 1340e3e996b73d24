#include "inspection/registration.h"

#include "inspection/check_recorder_window.h"
#include "inspection/elevation_auto.h"
#include "inspection/elevation_manual.h"
#include "inspection/plane_check.h"
#include "shell/commands.h"

namespace dravik::inspection {

void RegisterInspectionCommands() {
  if (!shell::FirstRegistration<RegisterInspectionCommands>()) return;
  auto& commands = shell::CommandRegistry::Instance();
  const shell::Registrar add;
  add("FCK_STSZ_chulipingmin", ProcessPlaneData);
  add("FCK_STSZ_tongjipinmian", PlaneStatistics);
  add("FCK_STSZ_shujufenfu", SheetDataStatistics);
  add("FCK_STSZ_gaochengtongjirengong", ManualElevationStatistics);
  add("FCK_STSZ_gaochengtongjizhidong", AutomaticElevationStatistics);
  shell::DialogRegistry::Instance().Register(kZljcForm, [] { return new ZLJC; });

  // The recorder's buttons act on its window, loaded first when needed
  // (what naming the form does), so that a session can plot, open and save
  // remark files.
  using Handler = void (ZLJC::*)();
  struct Button {
    const char* control;
    Handler handler;
  };
  for (const Button& b :
       {Button{"ZLJC_Command1", &ZLJC::Command1_Click}, Button{"ZLJC_Command2", &ZLJC::Command2_Click},
        Button{"ZLJC_Command3", &ZLJC::Command3_Click}, Button{"ZLJC_Command4", &ZLJC::Command4_Click},
        Button{"ZLJC_Command5", &ZLJC::Command5_Click}, Button{"ZLJC_Command6", &ZLJC::Command6_Click}})
    commands.Register(b.control, [handler = b.handler](int) {
      if (auto* w = qobject_cast<ZLJC*>(shell::DialogRegistry::Instance().Form(kZljcForm))) (w->*handler)();
    });
  // Events other than a click (shell/commands.h names them): the list's
  // double click and mouse-down (the button), a key in the remark box (its
  // character code, 13 for Enter).
  auto onRecorder = [&](const char* control, void (*run)(ZLJC&, int)) {
    commands.Register(control, [run](int index) {
      if (auto* w = qobject_cast<ZLJC*>(shell::DialogRegistry::Instance().Form(kZljcForm))) run(*w, index);
    });
  };
  onRecorder("ZLJC_List1_DblClick", [](ZLJC& w, int) { w.List1_DblClick(); });
  onRecorder("ZLJC_List1_MouseDown", [](ZLJC& w, int button) { w.List1_MouseDown(button); });
  onRecorder("ZLJC_Text1_KeyPress", [](ZLJC& w, int key) { w.Text1_KeyPress(key); });
}

}  // namespace dravik::inspection
