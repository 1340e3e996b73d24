// Extended data items as the automation interface gives and takes them
// (GetXData, SetXData of entity objects).
#pragma once

#include "cad/db/xdata.h"
#include "shell/host/automation.h"

namespace dravik::cad {

// An item's value as the automation interface gives it; the same for an
// item read in place.
host::Variant ToVariant(const XItem& it);
host::Variant ToVariant(const XItemView& it);
// An item of SetXData as the database keeps it.  A value of another kind
// than its code carries is refused as the CAD refuses it (invalid
// argument), except where the conversion is plain: a number written as a
// string (1000), a whole number as a real, a real without fraction as an
// integer.
XItem FromVariant(int code, const host::Variant& v);

}  // namespace dravik::cad
