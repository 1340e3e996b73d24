// Offset curves of entities, as the automation interface's Offset makes
// them.
#pragma once

#include <memory>
#include <vector>

#include "cad/db/entity.h"

namespace dravik::cad {

/// New entities at `distance` to the right of a line's or an open path's
/// direction; counter-clockwise closed paths, circles and arcs grow with a
/// positive distance (see offset.cpp for each kind).  Empty when the offset
/// collapses (circle radius <= 0) or the kind has none.
std::vector<std::unique_ptr<Entity>> offset(const Entity& e, double distance);

}  // namespace dravik::cad
