// Small steps many commands share when they reach the drawing.
#pragma once

#include "shell/host/automation.h"

namespace dravik::shell {

// The active drawing of the connected CAD, or nullptr when there is none
// (no CAD connected, no drawing open); never fails to its caller.
host::DocumentPtr ActiveDocument();

// The entities of a selection set, in set order; members that cannot be
// read (erased since the selection) are left out, and nothing for no set.
host::Entities Items(const host::SelectionSetPtr& set);

}  // namespace dravik::shell
