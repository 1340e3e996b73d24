// 查找重复点: the traces a vertex entered twice leaves in a polyline, a
// segment of no length or the line running straight back over the segment
// it has just drawn, each marked with a flag line from the point down to the
// x axis.  The polylines themselves are not changed.
#pragma once

#include <vector>

#include "shell/host/automation.h"

namespace dravik::mapcheck {

// The whole command, as the menu item runs it.
void DuplicatePointSearch();

namespace duplicates {

// One part of a polyline as exploding it would give it: the segment from
// a vertex to the next (and, when the polyline is closed, from the last
// vertex back to the first), straight unless its bulge makes it an arc.  A
// segment of no length is a straight part whatever its bulge.
struct Part {
  host::Point3 start;
  host::Point3 end;
  bool straight = true;
};
// Nothing for an entity that is not a polyline or whose vertices cannot be
// read; bulges that cannot be read count as straight (3-D polylines).
std::vector<Part> PartsOf(const host::Entity& polyline);

// The value a coordinate is compared by: its text in the pattern "0.000"
// read back as a double.  Ends a millimetre or more apart never compare
// equal, at survey coordinates as anywhere else.
double ComparedValue(double coordinate);

// Every pair of straight parts i <= j where part j runs between the same
// two points as part i in the opposite direction (j = i: a part of no
// length), in the order i, then j.  Each find gives the true, unrounded
// start of part i: where its flag goes.
std::vector<host::Point3> FindReversals(const std::vector<Part>& parts);

}  // namespace duplicates
}  // namespace dravik::mapcheck
