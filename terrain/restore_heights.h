// Restoring the heights of elevation points from their annotations: the
// menu items "恢复高程点位_自动" and "恢复高程点位_手工" of the menu host's
// "CASS" menu.  Each annotation on "GCD" writes its value into the z of its
// point; a pair that is done goes to "GCD1", the annotation in cyan.
#pragma once

#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::terrain {

// The CASS strings that turn the drawing's elevation point symbols into
// plain "gc200" references on "gcd" with the elevation point code, sent
// before the annotations are gathered (trailing blanks included).
const std::vector<std::string>& ElevationPointPreparation();

// The automatic command: the annotation probe about every annotation on
// "GCD"; a single block reference on "GCD" within it takes the height.
// Ends with the box that points the user to what is left.
void RestoreHeightsAutomatic();

// The manual command: every annotation on "GCD" in turn, shown in blue,
// and the user picks its point.
void RestoreHeightsManual();

}  // namespace dravik::terrain
