// What the map checking commands show in their dialog while it is open:
// the progress of a long command under "处理进度:" (entities done of
// entities selected; the dialog is the shell's progress display, so the
// walks of the other subsystems' commands on its menus show there too),
// and the dialog brought back to the front.  The commands never reach the
// window itself; the open dialog links itself here, and without it (the
// headless runner, tests of single commands) nothing is shown.
#pragma once

#include "shell/command_steps.h"

namespace dravik::mapcheck {

class MapcheckWindow : public shell::ProgressDisplay {
 public:
  // The dialog comes to the front, as activating it by its caption does.
  virtual void BringToFront() = 0;
};

// The open dialog links itself (nullptr when it closes).
void SetOpenWindow(MapcheckWindow* window);
MapcheckWindow* OpenWindow();

// One loop's progress (shell/command_steps.h).
using shell::LoopProgress;

// Brings the open dialog to the front; nothing when it is not open.
void BringWindowToFront();

}  // namespace dravik::mapcheck
