// Areas and lengths of entities, as the automation interface's Area,
// Length, ArcLength and Circumference properties give them.
#pragma once

#include "cad/db/entity.h"

namespace dravik::cad {

/// Area as the automation interface's Area property: closed or open
/// polylines (closed by their chord), circles, arcs (the segment between
/// arc and chord), regions, hatches, solids.  0 for other kinds.
double area(const Entity& e);
/// Length: lines, polylines (bulge-aware), arcs (ArcLength), circles
/// (Circumference).  0 for other kinds.
double length(const Entity& e);

}  // namespace dravik::cad
