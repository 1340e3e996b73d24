// 删除冗余点: polylines that are no more than a point are removed: every
// lightweight polyline of two vertices lying less than 0.003 drawing units
// apart in x and in y.  The view follows each deletion and the number
// deleted is written on the command line.
#pragma once

#include <vector>

#include "shell/host/automation.h"

namespace dravik::mapcheck {

// The whole command, as the button runs it.
void RedundantPointDeletion();

namespace redundant {

// Closer than this in x and in y, the two vertices make a point.
inline constexpr double kPointSize = 0.003;

// A vertex list of at most four numbers (a two-vertex lightweight polyline)
// whose vertices differ by less than kPointSize in x and in y.  Longer
// lists, old-style polylines among them, are never points.
bool IsPointLike(const std::vector<double>& coords);

}  // namespace redundant
}  // namespace dravik::mapcheck
