// The spatial cache of a drawing: model space's boxes in a spatial index,
// measured here, where entities can be measured.  The drawing makes one
// at its first query (Drawing::query, runsMeeting, extents) through the
// maker registered below, and tells it of every change after.
#pragma once

#include <memory>
#include <vector>

#include "cad/db/drawing.h"

namespace dravik::cad {

/// A drawing's spatial cache; registered as the drawings' maker when the
/// program starts.
std::unique_ptr<SpatialCache> makeDrawingIndex(const Drawing& d);

/// Widens `extents` by a model space entity as the drawing's extents count
/// it: by the boxes of its runs when it is indexed in runs, not at all when
/// it has no usable box.  `d` is the drawing its block references name.
void extendModelExtents(Box& extents, const Entity& e, const Drawing* d);

/// A model space entity's boxes as the index holds it: its bounding box
/// and, when it is indexed in runs, the runs' boxes (else none).
void measureForIndex(const Entity& e, const Drawing* d, Box& box, std::vector<Box>& runs);
/// The same from boxes measureForIndex gave.
void extendModelExtents(Box& extents, const Box& box, const std::vector<Box>& runs);

}  // namespace dravik::cad
