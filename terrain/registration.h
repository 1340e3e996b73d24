// The terrain, elevation and vegetation commands, registered with the
// command registry under the control names of the menu host's items and of
// the map checking dialog's menus "等高线", "高程", "控制点" and "植被"
// ("MAPcheck_" and the item's control name).
#pragma once

namespace dravik::terrain {

// Registers every terrain command.  Running it again does nothing.
void RegisterTerrainCommands();

}  // namespace dravik::terrain
