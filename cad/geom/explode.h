// Exploding entities into their pieces, as the automation interface's
// Explode and the command line's EXPLODE do.
#pragma once

#include <memory>
#include <vector>

#include "cad/db/entity.h"

namespace dravik::cad {

class Drawing;

/// Explode: the pieces the entity breaks into, as new entities with the
/// source's common properties (not yet in a drawing).  Lightweight and 2-D
/// polylines give lines and arcs; 3-D polylines lines; inserts the
/// block's entities transformed (nested inserts stay inserts); regions
/// their boundary curves, or one region per area when they have several.
/// Empty when the kind cannot be exploded.
std::vector<std::unique_ptr<Entity>> explode(const Entity& e, const Drawing& d);

}  // namespace dravik::cad
