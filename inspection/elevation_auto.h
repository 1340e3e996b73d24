// Elevation accuracy statistics, automatic ("高程统计【自动】"): every check
// elevation (a text on the layer "gcd1") is matched with the map elevation
// text (layer "gcd") around it whose value is closest; the differences go
// into the report file in centimetres, those over 31 cm (as shown) are
// marked, and the map and check values are copied into a new sheet of the
// running spreadsheet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/host/value_types.h"

namespace dravik::inspection {

// A difference above this (centimetres, strictly) is marked.
inline constexpr double kElevationMarkLimitCm = 31;
// The first best difference: a map text must differ by less to match.
inline constexpr double kNoMatchDifference = 1000;

// A map elevation text caught around a check text.
struct MapElevation {
  std::string text;       // its string, unchanged
  host::Point3 position;  // insertion point
};

// The match of a check value among the map texts in the order given: the
// first whose |value − check| is below kNoMatchDifference and below that of
// every text before it.  Nothing when none qualifies.
struct ElevationMatch {
  MapElevation map;
  double difference = 0;  // metres
};
std::optional<ElevationMatch> BestMatch(double checkValue, const std::vector<MapElevation>& candidates);

// Whether a difference (metres) is marked: by the whole centimetres the
// report shows, so 12.31 against 12.00 and 20.31 against 20.00, both shown
// as 31, are both unmarked, and 32 is marked.
bool ElevationMarked(double difference);

// The report line number n of a matched check value:
// "1 原测,12.35,检测,12.3,差,5" or "2*原测,15.62,检测,15.2,差,42,位置,512.7,254.4".
std::string ElevationReportLine(int n, double checkValue, const ElevationMatch& match);

// The command.
void AutomaticElevationStatistics();

}  // namespace dravik::inspection
