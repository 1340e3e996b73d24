// The editing and selection commands, registered with the command registry
// under the control names of their menu items.
#pragma once

namespace dravik::editing {

// Registers every command of the selection, extended-data, conversion,
// text, wipeout and text-file items.  Running it again does nothing.
void RegisterEditingCommands();

}  // namespace dravik::editing
