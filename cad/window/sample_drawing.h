// A small topographic sheet in the manner of the surveying add-on, made by
// the program so that there is always a drawing to start with and to test
// against: scale 1:500 (USERR1 500), 250 m by 250 m about the Gauss-Krüger
// position (x 500000, y 2500000).
//
// Layers and what stands on them:
//   TK    the sheet frame and its title "幸福村" with the scale "1:500"
//   JMD   houses: closed lightweight polylines with the feature code
//         "141101" under the application "SOUTH", and their structure texts
//         ("砼4", "混3", "砖1")
//   DLSS  a road: its two edges (code "164100") and a dashed centre line
//   DGX   contours at 1 m (lightweight polylines at their height as
//         elevation), every fifth an index contour in colour 3 with the code
//         "201102", the others "201101"; one height label on a wipeout
//   GCD   elevation points: references of the block "gc200" with the height
//         as z, code "202101" under "south", and their annotations (height
//         with two decimals, middle-left 0.6 east of the point, code
//         "202111")
//   SXSS  a pond: its shore line and a hatch of parallel lines
//   ZJ    Chinese annotation texts: the road, the pond, the village
#pragma once

#include <memory>
#include <string>

#include "cad/db/drawing.h"

namespace dravik::cad {

// The lower left corner of the sheet and its size in drawing units.
inline constexpr double kSampleLeft = 500000;
inline constexpr double kSampleBottom = 2500000;
inline constexpr double kSampleSize = 250;

std::unique_ptr<Drawing> MakeSampleDrawing();

// Writes the sample sheet as a DXF file (atomically); throws on failure.
void WriteSampleDrawing(const std::string& path);

}  // namespace dravik::cad
