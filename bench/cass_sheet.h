// The CASS-style topographic sheet the drawing benchmarks work on: houses
// as closed lightweight polylines with SOUTH feature codes, elevation
// points with their height texts, contours with many vertices, Chinese
// annotation, a few lines; about 120,000 entities (about 34 MB of DXF) at
// scale 1.
#pragma once

#include <memory>

#include "cad/db/drawing.h"

namespace dravik::bench {

constexpr double kSheetX0 = 38400000, kSheetY0 = 2540000;  // Gauss-Krüger coordinates of the sheet
constexpr double kSheetSize = 4000;                        // 4 km square at scale 1

/// The sheet at `scale` (1: about 120,000 entities); other scales keep the
/// density (the side grows with the square root of the count).  The same
/// scale always gives the same drawing.
std::unique_ptr<cad::Drawing> makeCassDrawing(double scale = 1);

}  // namespace dravik::bench
