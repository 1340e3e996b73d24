// The land-approval coordinate file: the red-line coordinates of
// construction-land parcels with the project's description, in its full
// version (any number of parcels with their islands) and in version 2.5
// (one parcel, labelled boundary points).
//
// The writers give the file's lines; the commands write them in one step
// (GBK, CR LF after every line), so a run that fails leaves no file.
//
// Coordinates follow the survey axes: every point line holds the north
// coordinate (drawing y) before the east one (drawing x).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::parcel_data {

// The eighteen boxes of the land-approval dialog, Text1(0) to Text1(17):
// project name, county name, county code, investment, use, total area, the
// land-class areas, reclaimed sea area and the zone.
using ProjectBoxes = std::array<std::string, 18>;
inline constexpr int kProjectNameBox = 0;
inline constexpr int kUseBox = 4;
inline constexpr int kZoneBox = 17;

// A ring as a flat x, y list (drawing units, metres) and the polyline's own
// area in square metres (arcs included).
struct ApprovalRing {
  std::vector<double> xy;
  double area = 0;
};

// Full version: "[项目信息]" with the project lines, "[属性描述]", down to
// and including "[地块坐标]".  Box texts are written as they stand.
std::vector<std::string> FullApprovalHead(const ProjectBoxes& boxes);

// The parcel's area in hectares as the file gives it: each island's area
// taken to four decimals of a hectare, those texts added, the sum taken
// from the outer area in hectares.
double FullApprovalArea(const ApprovalRing& outer, const std::vector<ApprovalRing>& islands);

// One parcel block of the full version: the header line (point count =
// outer vertices + 1, area, "地块"k, use & k, "面", three empty fields,
// "@"), then ring 1 and one ring per island, each closed by a line that
// repeats its first vertex.  use and zone come trimmed.
std::vector<std::string> FullApprovalParcel(int k, std::string_view use, std::string_view zone,
                                            const ApprovalRing& outer, const std::vector<ApprovalRing>& islands);

// Version 2.5 down to "[地块坐标]": date as "yyyy-mm-dd", coordSystem the
// settings value "zbxt=", zone the zone number written after "带号=".
std::vector<std::string> ApprovalHead25(std::string_view coordSystem, std::string_view date, std::string_view zone);

// The zone of version 2.5: the zone prefix the east coordinates carry (the
// millions of every east value, when all agree and are at least 1), else 38.
std::string ZoneOfEastings(const std::vector<double>& xy);

// The parcel ID of version 2.5: the prefix trimmed and upper-cased, or
// "地块编号" when that leaves nothing.
std::string ParcelId25(std::string_view prefixBox);

// The one parcel block of version 2.5: header (vertex count, area, ID,
// "地块"ID, "面", "F50-??", "公路城市道路", empty, "@"), then one line per
// vertex label,1,north,east with no closing line.
std::vector<std::string> ApprovalParcel25(std::string_view id, const std::vector<double>& xy, double area,
                                          const std::vector<std::string>& labels);

// A closed ring's vertex list without a last vertex that lies exactly on
// the first (such a vertex would be written twice under two numbers).
std::vector<double> WithoutRepeatedClosingVertex(std::vector<double> xy);

// Which rings of those found inside a boundary are its islands: the ones
// not lying inside another of them (a ring inside an island is that
// island's business, not subtracted again).  Containment is judged by the
// vertices; of two rings on the same vertices the first counts.
std::vector<std::size_t> OutermostRings(const std::vector<std::vector<double>>& rings);

// Text for the comma-separated lines must hold neither "," nor "@".
bool FitsListLine(std::string_view text);
// A project name that makes a file name: not empty after trimming, none of
// \ / : * ? " < > |, no control characters, not ending with a dot or blank.
bool IsValidFileName(std::string_view name);

}  // namespace dravik::parcel_data
