// 阳台注记处理: the number texts "1" to "11" of the settlement layer sorted by
// what stands at their lower left.  A number with a structure character
// (砼, 混, 砖) in a small rectangle at its lower-left corner is a floor
// count of a house: it goes to the finished-house layer with a flag line.
// A number without one is a balcony or other figure: it goes to "LAY".
#pragma once

#include <string_view>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::settlement {

// "阳台注记处理" (MAPcheck_Autocad_jmd_ytzjcl).
void SortBalconyNumbers();

namespace balcony {

// Whether a text string, blanks at both ends removed, is one of "1" to "11".
bool IsNumberText(std::string_view text);
// Whether a text string, trimmed, is exactly 砼, 混 or 砖.
bool IsStructureText(std::string_view text);

// The search rectangle from the lower-left corner of a number text's
// bounding box: (x − 2.5, y − 0.5), (x − 2.5, y + 2), (x + 1, y + 2),
// (x + 1, y − 0.5), each with z 0, in drawing units whatever the scale.
std::vector<double> SearchRectangle(const host::Point3& lowerLeft);

}  // namespace balcony
}  // namespace dravik::settlement
