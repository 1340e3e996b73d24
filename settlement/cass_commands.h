// The CASS add-on's commands the settlement commands hand to the command
// line, each as one string holding the command and all its answers.  The
// add-on's outcome is never read back from the string itself; a caller
// that must know whether a symbol was drawn looks at the drawing.
#pragma once

#include <string>

#include "shell/host/value_types.h"

namespace dravik::settlement::cass {

// bmtobm, answers "3" (code to layer), "140001" and "lay", each ended by a
// blank: balconies drawn with the balcony code go to the layer "lay" before
// the house walk selects its outlines.
inline constexpr const char* kBalconiesToLay = "bmtobm 3 140001 lay ";

// The point-symbol command dd with its answers, each ended by a carriage
// return: "dd", the feature code, the insertion point as "x,y".
std::string DdAt(const std::string& code, const host::Point3& at);
// The same, then a direction as an angle in decimal degrees.
std::string DdAtAngle(const std::string& code, const host::Point3& at, double degrees);
// The same, then a direction as a second point "x,y".
std::string DdAtToward(const std::string& code, const host::Point3& at, const host::Point3& toward);

// A point as the command line takes it: the general forms of x and y
// joined by a comma; z is never typed.
std::string PointText(const host::Point3& p);

}  // namespace dravik::settlement::cass
