// Numbers and points typed as text, read as the CAD reads them: at the
// command line's prompts and at the prompts of the automation API's
// Utility alike; and keywords, as the command line's prompts and the object
// selection prompt read them.
#pragma once

#include <string_view>

#include "cad/db/types.h"

namespace dravik::cad {

// Number text as the CAD reads it: the whole text (blanks around it aside)
// must be the number.
bool ParseNumberText(std::string_view text, double& out);
// "x,y" or "x,y,z".
bool ParsePointText(std::string_view text, Point3& out);
// Whether `typed` names the keyword `k`, in any case: the whole keyword,
// its capitals ("WPolygon": WP), or a longer part of it from its start
// when the capitals lead it (WPOL).
bool KeywordMatches(std::string_view typed, std::string_view k);

}  // namespace dravik::cad
