// The CASS compilation aids' commands, registered under the menu host's
// control names, and the feature-code search dialog "CASSDM" (shown by the
// toolbar's picture button).
#pragma once

namespace dravik::cass_aids {

// Registers every command and the dialog.  Running it again does nothing.
void RegisterCassAidsCommands();

}  // namespace dravik::cass_aids
