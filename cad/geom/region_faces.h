// An overlay's result back from GEOS as a region's faces: rings turned
// the region's way, chords on an arc joined back into it, rings narrower
// than their coordinates can tell left out.
#pragma once

#include "cad/db/entities.h"
#include "cad/geom/geos_library.h"
#include "cad/geom/region_arcs.h"

namespace dravik::cad::geosbridge {

/// A ring turned counter-clockwise (ccw) or clockwise.
void orient(Ring& r, bool ccw);
/// `a` becomes the overlay's result `out`.
void takeResult(const Geos& g, Region& a, GeomPtr out, const ArcTable& table);

}  // namespace dravik::cad::geosbridge
