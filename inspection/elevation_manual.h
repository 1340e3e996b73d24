// Elevation accuracy statistics, manual ("高程统计【人工】"): each check
// elevation (a text on the layer "gcd1") is compared with the map's own
// elevation there, which the user points at: on flat ground the map's
// elevation note, on hilly ground two neighbouring contours between which
// the elevation is read off a temporary line.  One line per comparison on
// the command line and in the report file; no summary.
#pragma once

#include <optional>
#include <string>

namespace dravik::inspection {

// "山地->检测高程：45.2 图面高程：45.32 差值：12.0": the interpolated elevation
// with two decimals, the difference in centimetres taken from those two
// decimals.
std::string HillyGroundLine(const std::string& checkText, double mapElevation);

// " 平地高程->原图 12.5 实测 12.3 差值:20.0", or nothing when the map value is
// not a number or is 0, or the check value is not a number.
std::optional<std::string> FlatGroundLine(const std::string& checkText, const std::string& mapText);

// The command.
void ManualElevationStatistics();

}  // namespace dravik::inspection
