// Plane accuracy statistics: the positions of points on the finished map
// compared with the same points measured again in the field.
//
//   step 1 (FCK_STSZ_chulipingmin):  pairs every vertex of a check line
//     with its map position, picked by the user, inserted right after it;
//   step 2 (FCK_STSZ_tongjipinmian): the plane difference of every pair in
//     centimetres into the report file, pairs at or over the tolerance
//     marked, map and check coordinates with their sheet numbers and the
//     differences copied into a new sheet of the running spreadsheet;
//   step 3 (FCK_STSZ_shujufenfu):    a comma-separated data file copied into
//     the report file with the sheet number in front of every line.
//
// Coordinates follow the survey axes: a drawing point (x, y) is the survey
// point with north X = y and east Y = x; the report's "x" is north.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spreadsheet.h"
#include "shell/host/value_types.h"

namespace dravik::inspection {

// Scratch file of step 2: y, then x, of every vertex of the check line.
inline constexpr const char* kPlaneScratchFile = "d:\\bak1.txt";
inline constexpr const char* kPlaneScratchFile2 = "d:\\bak2.txt";

// One pair of a check line: the check point measured in the field ("检测")
// and the map's own position of it ("原测"), drawing x and y.
struct PlanePair {
  host::Point3 check;
  host::Point3 map;
};

// 100 × the distance of the two points: centimetres, never negative.
double PlaneDifference(const PlanePair& pair);

// The pairs of an alternating vertex list (check, map, check, map, ...) of
// x, y values; a last vertex without a partner is left out.
std::vector<PlanePair> PlanePairs(const std::vector<double>& xy);

// What step 2 reports: one line for every pair with a difference, numbered
// from 1 in pair order, and the check points of the pairs at or over the
// tolerance (each gets a FlagLine).  The mark goes by the difference as the
// line shows it, to a tenth of a centimetre, so that a pair shown as 10.0
// is marked at a tolerance of 10 whichever way it lies.
struct PlaneReport {
  std::vector<std::string> lines;
  std::vector<host::Point3> flagged;
};
PlaneReport MakePlaneReport(const std::vector<PlanePair>& pairs, float toleranceCm);

// The spreadsheet row of a report line: the map point's sheet number, then
// map X, map Y, check X, check Y and the difference as numbers, as the line
// shows them, and "*" after a marked difference; nothing for a line that
// does not have that form.
std::optional<std::vector<platform::CellValue>> PlaneSheetRow(std::string_view reportLine);

// Step 3's output line for one input line: the sheet number of fields 2
// (north) and 3 (east), then fields 1 to 6; nothing when the line has fewer
// than six fields or its fields 2 and 3 are not numbers.
std::optional<std::string> SheetDataLine(std::string_view line);

// Step 3's report of a data file's lines: the output lines of the good
// ones, blank lines left out, and each bad line named by its number (from
// 1) and text: "第3行：1,abc,500260.06,0,0,0".
struct SheetData {
  std::vector<std::string> lines;
  std::vector<std::string> bad;
};
SheetData SheetDataLines(const std::vector<std::string>& input);

// The scratch file's lines for a vertex list (x, y pairs): y, then x, each
// written so that it reads back exactly.
std::vector<std::string> ScratchLines(const std::vector<double>& xy);
// The vertex list back from the scratch file's lines; nothing when a line is
// not a number.
std::optional<std::vector<double>> ReadScratchLines(const std::vector<std::string>& lines);

// The three commands.
void ProcessPlaneData();     // "1处理平面数据"
void PlaneStatistics();      // "2统计平面数据"
void SheetDataStatistics();  // "3数据统计【分幅4乘5】"

}  // namespace dravik::inspection
