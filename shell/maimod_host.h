// Shared procedures every drawing command uses to reach the drawing:
// connecting, fresh named selection sets, selection filters, and naming an
// entity inside a command string.
#pragma once

#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::shell::MaiMod {

// The connect step as a procedure: the caller goes on whether or not a CAD
// was found (its drawing steps then fail and are skipped).
void ConnectAutoCAD();

// A fresh, empty selection set of that name in the active drawing: a set of
// the name is deleted first.  Returns nullptr when no set can be made (no
// CAD connected, no drawing open); never fails to its caller.
host::SelectionSetPtr NewSelectionSet(const std::string& name);
host::SelectionSetPtr NewSelectionSet2(const std::string& name);

// Turns code, value, code, value ... into the two filter arrays.  An odd
// number of entries fails with kSubscriptOutOfRange, a code that is not a
// number with kTypeMismatch, a code outside 16 bits with kOverflow.
void BuildFilter(std::vector<std::int16_t>& codes, std::vector<host::Variant>& values,
                 const std::vector<host::Variant>& pairs);
host::SelectionFilter BuildFilter(const std::vector<host::Variant>& pairs);

// "(handent \"2F3A\")": how a command string names an entity.  Fails as
// reading the handle fails (nothing, or an erased entity).
std::string HandentExpr(const host::EntityPtr& entity);

}  // namespace dravik::shell::MaiMod
