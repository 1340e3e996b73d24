// Two drawing steps the parcel commands need that the shared command steps
// (shell/command_steps.h) do not offer yet.  Both skip what fails and show
// nothing.
#pragma once

#include <string>

#include "shell/host/automation.h"

namespace dravik::parcel_data {

// The entity's kind ("AcDbPolyline" ...), "" when it cannot be read.
std::string KindOf(const host::EntityPtr& entity);

// The layer of that name, added when the drawing lacks it.
void EnsureLayer(const host::DocumentPtr& doc, const std::string& name);

}  // namespace dravik::parcel_data
