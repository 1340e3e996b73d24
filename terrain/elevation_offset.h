// Two short commands on heights and contours:
//
//   "高程加一常数" (menu host, "CASS"): every elevation point and elevation
//   annotation the user picks on "GCD" or "laheight" is shifted by one
//   height difference: a point moves along z, an annotation shows its
//   value plus the difference with two decimals, in cyan.
//   "等高线高程处理" (map checking dialog, "等高线"): every picked polyline
//   whose elevation lies from 150 up to, but not including, 170 turns
//   yellow.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik::terrain {

// The annotation's text after the shift: its value plus d with two
// decimals; nullopt for a text that does not begin with a number (it is
// no height and is left as it is).
std::optional<std::string> ShiftedAnnotation(std::string_view text, double d);

// The fixed band of the contour colouring: 150 <= elevation < 170.
bool InColouringBand(double elevation);

// "高程加一常数".
void OffsetElevations();
// "等高线高程处理".
void ColourContoursInBand();

}  // namespace dravik::terrain
