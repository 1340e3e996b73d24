// The inspection subsystem's commands and its dialog, registered with the
// command registry under their control names: the items of the tools
// menu's submenu "精度统计" and the check recorder "ZLJC" (which the
// toolbar's picture button and the item "|检查记录器" show).
#pragma once

namespace dravik::inspection {

// Registers the plane and elevation accuracy statistics, the check
// recorder's window "ZLJC" and its buttons ("ZLJC_Command1" …
// "ZLJC_Command6", acting on the window, which they load when needed).  Running it again does nothing.
void RegisterInspectionCommands();

}  // namespace dravik::inspection
