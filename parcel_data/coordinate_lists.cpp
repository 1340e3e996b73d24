#include "parcel_data/coordinate_lists.h"

#include "parcel_data/boundary_points.h"
#include "platform/basic_text.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

namespace {
constexpr long kSeparatorWindow = 50;  // characters of the first line looked at
}  // namespace

ListSeparator DetectSeparator(std::string_view firstLine) {
  const std::string head = basic::Left(basic::Trim(firstLine), kSeparatorWindow);
  if (head.find(',') != std::string::npos) return ListSeparator::Comma;
  if (head.find(' ') != std::string::npos) return ListSeparator::Blank;
  if (head.find('\t') != std::string::npos) return ListSeparator::Tab;
  return ListSeparator::None;
}

bool ListField(std::string_view line, ListSeparator sep, int n, std::string& field) {
  field.clear();
  if (n < 1) return false;
  std::vector<std::string> parts;
  switch (sep) {
    case ListSeparator::Comma:
      parts = basic::Split(line, ",");
      break;
    case ListSeparator::Tab:
      parts = basic::Split(line, "\t");
      break;
    case ListSeparator::Blank: {
      std::string run;
      for (char c : line) {
        if (c == ' ') {
          if (!run.empty()) parts.push_back(std::move(run));
          run.clear();
        } else {
          run += c;
        }
      }
      if (!run.empty()) parts.push_back(std::move(run));
      break;
    }
    case ListSeparator::None:
      return false;
  }
  if (static_cast<std::size_t>(n) > parts.size()) return false;
  field = basic::Trim(parts[static_cast<std::size_t>(n) - 1]);
  return true;
}

ParsedList ParseCoordinateList(const std::vector<std::string>& lines, ListSeparator sep) {
  ParsedList out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (basic::Trim(line).empty()) continue;
    std::string name, north, east;
    ListPoint p;
    const bool whole = ListField(line, sep, 1, name) && ListField(line, sep, 2, north) && ListField(line, sep, 3, east);
    const auto n = whole ? basic::ParseNumber(north) : std::nullopt;
    const auto e = whole ? basic::ParseNumber(east) : std::nullopt;
    if (!n || !e) {
      out.badLines.push_back(static_cast<int>(i) + 1);
      continue;
    }
    out.points.push_back({name, *n, *e});
  }
  return out;
}

std::string BadLinesMessage(const std::vector<int>& badLines) {
  std::string numbers;
  for (std::size_t i = 0; i < badLines.size(); ++i) {
    if (i) numbers += "、";
    numbers += std::to_string(badLines[i]);
  }
  return "第" + numbers + "行不是“点名,北坐标,东坐标”格式，未绘图。";
}

std::string AnnotationReportLine(std::string_view name, double east, double north) {
  return std::string(name) + "," + DrawingCoordinate(east) + "," + DrawingCoordinate(north);
}

std::vector<double> SearchSquare(double x, double y, double r) {
  return {x - r, y - r, 0, x + r, y - r, 0, x + r, y + r, 0, x - r, y + r, 0, x - r, y - r, 0};
}

}  // namespace dravik::parcel_data
