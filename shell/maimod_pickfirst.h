// Handing a selection made by a command to the CAD as its current gripped
// (pickfirst) selection, through the Visual LISP bridge.
#pragma once

#include "shell/host/automation.h"

namespace dravik::shell::MaiMod {

// Selections larger than this are not gripped.
inline constexpr int kPickfirstLimit = 1500;

// The set's entities become the pickfirst selection: through one bridge,
// "(setq ss (ssadd))", one "(ssadd (handent \"H\")ss)" per entity in the
// set's order, "(sssetfirst nil ss)", "(setq ss nil)".  Handles no failure
// itself: a bridge that cannot be made, or an entity whose handle cannot be
// read, passes to the caller (expressions already evaluated stay in effect).
void SetPickFirst(const host::SelectionSetPtr& set);

// PickfirstHandoff: "(vl-load-com)" + CR and SetPickFirst when the set
// holds at most kPickfirstLimit entities, then "REDRAW " in every case;
// each step that fails is skipped.  Returns whether the set was gripped.
bool PickfirstHandoff(const host::DocumentPtr& doc, const host::SelectionSetPtr& set);

}  // namespace dravik::shell::MaiMod
