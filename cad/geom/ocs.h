// Object coordinate systems: entities with an extrusion other than +Z keep
// their coordinates in the object coordinate system of the arbitrary axis
// algorithm; these convert to and from world coordinates where a
// computation needs them.
#pragma once

#include "cad/db/types.h"

namespace dravik::cad {

/// World coordinates of an OCS point for the extrusion `n`.
Point3 ocsToWcs(Point3 p, Point3 n);
Point3 wcsToOcs(Point3 p, Point3 n);

}  // namespace dravik::cad
