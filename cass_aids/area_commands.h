// The CASS menu's area commands: areas of closed lines summed as the CAD
// measures them, computed from their coordinates, compared with each other,
// and a closed line enlarged about its centroid to a given area.
#pragma once

#include <string>

namespace dravik::cass_aids {

// "面积统计 [系统]": the CAD's own areas of the selected polylines (light-
// weight and old-style) summed; the count, the invalid count (no area or
// area 0) and the total in square metres and mu on the command line.
void AreaStatisticsSystem();
// The command-line text of the system statistics.
std::string SystemAreaPrompt(int count, int invalid, double total);

// "面积统计 [公式]": the coordinate-formula area of each selected
// lightweight polyline and their total, in a box for up to 10 polylines,
// otherwise in the report file opened in Notepad.
void AreaStatisticsFormula();

// "面积核对 [系统与公式]": each selected lightweight polyline whose formula
// area and the CAD's area differ by more than a typed tolerance is shown in
// a box and made red and 2 units wide; a closing box gives the count.
void AreaCheck();

// "缩放到批定面积[增大]": a copy of a picked closed line, scaled about its
// centroid until its area is within 0.01 square metres of a typed area,
// made red.  It only enlarges: a target below the line's area by more
// than 1/500 of it is refused.  The picked line is never changed; a
// target the line already has, an unreadable or smaller target or a copy
// that cannot be brought to it adds nothing and the box says why.
void ScaleToGivenArea();

}  // namespace dravik::cass_aids
