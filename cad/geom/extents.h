// Bounding boxes of entities in world coordinates, as the automation
// interface's GetBoundingBox and the drawing's extents take them.
#pragma once

#include "cad/db/entity.h"
#include "cad/db/types.h"

namespace dravik::cad {

class Drawing;

/// Bounding box in WCS; `d` resolves block references (INSERT).  An entity
/// without extent (empty text, raw kind without points) gives an empty box.
Box boundingBox(const Entity& e, const Drawing* d = nullptr);

}  // namespace dravik::cad
