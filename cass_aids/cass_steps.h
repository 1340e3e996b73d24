// What the CASS compilation aids share beyond the shell's command steps:
// the drawing of a command that ends at its first failure, and the
// entity-type filter of their selections.
#pragma once

#include <string>

#include "shell/command_steps.h"

namespace dravik::cass_aids {

using shell::ActiveDocument;
using shell::ConnectedDocument;
using shell::Items;
using shell::kReportFile;
using shell::Prompt;
using shell::RecreateSelectionSet;
using shell::SelectOnScreen;

// The active drawing for a command that ends at its first failure: throws
// HostError(kObjectRequired) when no CAD was ever reached or no drawing is
// open, so that the command ends there.
host::DocumentPtr RequiredDocument();

// The drawing itself; throws HostError(kObjectRequired) for nullptr, as a
// call on an object that was never obtained fails.
host::Document& Need(const host::DocumentPtr& doc);

// A one-pair filter on the entity type (group code 0): "LWPOLYLINE",
// "LWPOLYLINE,polyline".
host::SelectionFilter TypeFilter(const std::string& types);

}  // namespace dravik::cass_aids
