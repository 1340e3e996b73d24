// The CASS menu's symbol and note commands: water-surface elevation notes,
// tidying annotation heights and bracketing the fish-pond character, wall
// gates, and a circle replaced by a closed fitted outline.  All sizes are
// fixed drawing units; none depends on the map scale.
#pragma once

#include <string>

#include "shell/host/automation.h"

namespace dravik::cass_aids {

// "注记水面高程": at each picked point a short line with the elevation
// above it and the survey date below it, on layer "zj", until a pick at
// (0, 0), Esc or any failing step.  A point with z ≠ 0 asks for the label
// position.
void NoteWaterSurfaceElevation();
// The date of the note: four-digit year, two-digit month and day joined by
// ".", "2013.12.06".
std::string SurveyDateText(int year, unsigned month, unsigned day);

// "鱼字加括号": every single-line text on layers "ZJ" and "sxss": heights
// above 1.75 become 1.75, "水泥" (or "水 泥") becomes height 1.5 and
// rotation 0, "鱼" becomes "（鱼）".  Esc stops it.
void BracketFishTexts();

// "添加围墙门": pairs of picked points, each drawn as a wall gate three
// times the picked width about its middle, with the code "143601" on layer
// "JMD", until a pick or step fails.  OSMODE is the user's again afterwards.
void AddWallGates();

// "地物反向(圆)": a picked circle replaced by a closed four-vertex outline
// of its size with its colour, linetype, layer and extended data, then
// curve-fitted by the CAD's polyline editor.
void CircleToOutline();
// The outline's vertices of a circle: top, right, bottom, left (clockwise
// from the top), as x, y pairs.
std::vector<double> CircleOutline(const host::Point3& centre, double radius);

}  // namespace dravik::cass_aids
