// Coordinate lists in and out of the boundary-point dialog's commands: the
// lists drawn back as polylines (one point a line, name, north, east,
// separated by commas, blanks or Tabs) and the annotation report (name,
// east, north).  The two layouts differ in their order on purpose: other
// programs read both as they are.
//
// Pure functions: the commands read and write the files.
#pragma once

#include <cstdint>
#include <optional>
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

// The largest file read as a coordinate list.  Real lists run to a few
// megabytes (a million points is some 40 MB); a file beyond this is no
// list, and is refused before anything is read.
inline constexpr std::uintmax_t kMaxCoordinateListBytes = std::uintmax_t{100} << 20;
// How many bad lines are named by number; the rest are counted.
inline constexpr std::size_t kNamedBadLines = 10;

struct ParsedList {
  std::vector<ListPoint> points;  // in file order, blank lines left out
  std::vector<int> badLines;      // 1-based numbers of the first kNamedBadLines lines that are no point
  long badCount = 0;              // all lines that are no point
};

// Reads a list a line at a time, so that a file need never be held whole:
// every line as name, north, east (further fields ignored).  A line of
// only blanks is skipped; a line with fewer than three fields or a
// coordinate that is not wholly a number is bad and gives no point.  The
// separator is the one given, or else the one the first line shows.
class CoordinateListParser {
 public:
  explicit CoordinateListParser(std::optional<ListSeparator> sep = std::nullopt) : sep_(sep) {}
  void Line(std::string_view line);
  // Room for as many points as a file of `bytes` can hold, taken before its
  // first line: the points then never move while the list grows, so the
  // memory resident stays near the points read (the room beyond them is
  // never touched).  Without the room, nothing is reserved.
  void ReserveFor(std::uintmax_t bytes);
  // None until the first line, and for a list without one.
  ListSeparator separator() const { return sep_.value_or(ListSeparator::None); }
  const ParsedList& list() const { return list_; }
  ParsedList Take() { return std::move(list_); }

 private:
  std::optional<ListSeparator> sep_;
  ParsedList list_;
  int lineNumber_ = 0;
};

// The whole list at once (CoordinateListParser with the separator given).
ParsedList ParseCoordinateList(const std::vector<std::string>& lines, ListSeparator sep);

// The box text naming bad lines: "第3、7行不是“点名,北坐标,东坐标”格式，未绘图。";
// beyond the lines named, the count: "第1、2、…、10行等共200000行不是…".
std::string BadLinesMessage(const ParsedList& list);

// A line of the annotation report: name,east,north with three decimals.
std::string AnnotationReportLine(std::string_view name, double east, double north);

// The five points (x, y, 0 triples) of the search square of half-size r
// about (x, y), the last repeating the first.
std::vector<double> SearchSquare(double x, double y, double r);

}  // namespace dravik::parcel_data
