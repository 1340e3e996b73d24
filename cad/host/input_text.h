// Numbers and points typed as text, read as the CAD reads them: at the
// command line's prompts and at the prompts of the automation API's
// Utility alike.
#pragma once

#include <string_view>

#include "cad/db/types.h"

namespace dravik::cad {

// Number text as the CAD reads it: the whole text (blanks around it aside)
// must be the number.
bool ParseNumberText(std::string_view text, double& out);
// "x,y" or "x,y,z".
bool ParsePointText(std::string_view text, Point3& out);

}  // namespace dravik::cad
