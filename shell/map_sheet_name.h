// The name of a large-scale map sheet (survey/map_sheet.h), as the sheet
// frames carry it and the accuracy statistics list their check points
// under it.
#pragma once

#include <string>

namespace dravik::shell {

// The name of the sheet whose south-west corner is (north, east), metres:
// each coordinate in kilometres written with "0.00" (halves away from zero,
// a value that rounds to zero without its sign), north first, joined by
// "-".  The sheet from N 2500200, E 500250 is "2500.20-500.25", the one from
// N -200, E -250 "-0.20--0.25".  A corner off the sheet grid (a frame the
// user drew) is named the same way: N 2499800, E 499875 is
// "2499.80-499.88".
std::string MapSheetName(double north, double east);

}  // namespace dravik::shell
