// 门墩.支柱处理, 线转支柱 and 圆转支柱: simple drawn entities turned into the
// CASS point symbols of pillars and door piers through the add-on's dd
// command.  2D solids become the square pillar "143901" or the door pier
// "143702" (or get a flag line), one at a time on the user's answer;
// lightweight polylines become square pillars along their first edge;
// circles become round pillars "143902".
#pragma once

#include <string>

#include "shell/host/automation.h"

namespace dravik::settlement {

// "门墩.支柱处理" (MAPcheck_Autocad_jmd_mdzzcl).
void SolidsToPillars();
// "线转支柱" (MAPcheck_Autocad_jmd_xzzz).
void PolylinesToPillars();
// "圆转支柱" (MAPcheck_Autocad_jmd_yzzz).
void CirclesToPillars();

namespace pillar {

inline constexpr const char* kSolidQuestion = "Z支柱/M门墩/B标志/<Z>:";

// The direction of a solid as the symbol command is given it: the edge
// angle in radians stored in single precision, turned into a single-
// precision DmsAngle (dd.mmss) and read back as decimal degrees in double
// precision.  Away from whole minutes it is within 0.0002° of the edge
// direction; at whole minutes the single-precision DmsAngle can fall just
// below the minute (30.5° gives 30.5111089921126, read as 30°29′99.99″).
double SolidAngleDegrees(double radians);

// The single-precision DmsAngle of an angle in radians: degrees stored in
// single precision, then degrees, minutes and seconds taken with each step
// in single precision after a guard of 1e-10 is added to the magnitude.
float SingleArcToDms(float radians);

}  // namespace pillar
}  // namespace dravik::settlement
