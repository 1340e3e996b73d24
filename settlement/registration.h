// The settlement and house commands, registered under the control names of
// the map checking dialog MAPcheck ("MAPcheck_Command2",
// "MAPcheck_Autocad_jmd_zgcl", ...): its buttons Command2, Command3,
// Command5, Command6 and the items of its menu "|房屋".
#pragma once

namespace dravik::settlement {

// Registers every command of the subsystem.  Running it again does nothing.
void RegisterSettlementCommands();

}  // namespace dravik::settlement
