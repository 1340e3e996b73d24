// The map checking subsystem's commands and its dialog, registered with
// the command registry under the dialog's control names
// (mapcheck_controls.h).
#pragma once

namespace dravik::mapcheck {

// Registers the commands of the quality control run, the attribute and
// skeleton checks, the selections by code and text, entity marking, the
// conversions and the polyline checks (poly_registration.h), and the dialog
// "MAPcheck" (which the tools menu item
// "|图形质量控制" shows).  Running it again does nothing.
void RegisterMapcheckCommands();

}  // namespace dravik::mapcheck
