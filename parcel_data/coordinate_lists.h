// Coordinate lists in and out of the boundary-point dialog's commands: the
// lists drawn back as polylines (one point a line, name, north, east,
// separated by commas, blanks or Tabs) and the annotation report (name,
// east, north).  The two layouts differ in their order on purpose: other
// programs read both as they are.
//
// Pure functions: the commands read and write the files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravik::parcel_data {

enum class ListSeparator { None, Comma, Blank, Tab };

// The separator of a whole list, judged from its first line trimmed of
// blanks: a comma among its first 50 characters makes it comma-separated,
// else a blank blank-separated, else a Tab Tab-separated; else none.
ListSeparator DetectSeparator(std::string_view firstLine);

// Field n (from 1) of a line by the list's separator, trimmed of blanks:
// with the comma and the Tab every separator ends a field; with the blank,
// runs of blanks separate and blanks at the ends do not count.  Nothing
// ("" and false) for a field the line does not reach.
bool ListField(std::string_view line, ListSeparator sep, int n, std::string& field);

struct ListPoint {
  std::string name;
  double north = 0;  // drawing y
  double east = 0;   // drawing x
};

struct ParsedList {
  std::vector<ListPoint> points;  // in file order, blank lines left out
  std::vector<int> badLines;      // 1-based numbers of lines that are no point
};

// Reads every line as name, north, east (further fields ignored).  A line
// of only blanks is skipped; a line with fewer than three fields or a
// coordinate that is not wholly a number is bad and gives no point.
ParsedList ParseCoordinateList(const std::vector<std::string>& lines, ListSeparator sep);

// The box text listing bad lines: "第3、7行不是“点名,北坐标,东坐标”格式，未绘图。"
std::string BadLinesMessage(const std::vector<int>& badLines);

// A line of the annotation report: name,east,north with three decimals.
std::string AnnotationReportLine(std::string_view name, double east, double north);

// The five points (x, y, 0 triples) of the search square of half-size r
// about (x, y), the last repeating the first.
std::vector<double> SearchSquare(double x, double y, double r);

}  // namespace dravik::parcel_data
