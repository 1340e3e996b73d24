// The spatial cache of a drawing: model space's boxes in a spatial index,
// measured here, where entities can be measured.  The drawing makes one
// at its first query (Drawing::query, runsMeeting, extents) through the
// maker registered below, and tells it of every change after.
#pragma once

#include <memory>

#include "cad/db/drawing.h"

namespace dravik::cad {

/// A drawing's spatial cache; registered as the drawings' maker when the
/// program starts.
std::unique_ptr<SpatialCache> makeDrawingIndex(const Drawing& d);

}  // namespace dravik::cad
