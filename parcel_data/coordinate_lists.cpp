#include "parcel_data/coordinate_lists.h"

#include <algorithm>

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

namespace {

// The fields of a line by the list's separator, untrimmed.
std::vector<std::string_view> ListFields(std::string_view line, ListSeparator sep) {
  std::vector<std::string_view> parts;
  switch (sep) {
    case ListSeparator::Comma:
    case ListSeparator::Tab: {
      const char c = sep == ListSeparator::Comma ? ',' : '\t';
      std::size_t start = 0;
      for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == c) {
          parts.push_back(line.substr(start, i - start));
          start = i + 1;
        }
      break;
    }
    case ListSeparator::Blank:
      for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ') {
          ++i;
          continue;
        }
        const std::size_t end = std::min(line.find(' ', i), line.size());
        parts.push_back(line.substr(i, end - i));
        i = end;
      }
      break;
    case ListSeparator::None:
      break;
  }
  return parts;
}

}  // namespace

bool ListField(std::string_view line, ListSeparator sep, int n, std::string& field) {
  field.clear();
  if (n < 1) return false;
  const auto parts = ListFields(line, sep);
  if (static_cast<std::size_t>(n) > parts.size()) return false;
  field = basic::Trim(parts[static_cast<std::size_t>(n) - 1]);
  return true;
}

void CoordinateListParser::Line(std::string_view line) {
  ++lineNumber_;
  if (!sep_) sep_ = DetectSeparator(line);
  if (basic::Trim(line).empty()) return;
  const auto fields = ListFields(line, *sep_);
  const auto n = fields.size() >= 3 ? basic::ParseNumber(basic::Trim(fields[1])) : std::nullopt;
  const auto e = n ? basic::ParseNumber(basic::Trim(fields[2])) : std::nullopt;
  if (!e) {
    if (list_.badLines.size() < kNamedBadLines) list_.badLines.push_back(lineNumber_);
    ++list_.badCount;
    return;
  }
  list_.points.push_back({basic::Trim(fields[0]), *n, *e});
}

ParsedList ParseCoordinateList(const std::vector<std::string>& lines, ListSeparator sep) {
  CoordinateListParser parser(sep);
  for (const auto& line : lines) parser.Line(line);
  return parser.Take();
}

std::string BadLinesMessage(const ParsedList& list) {
  std::string numbers;
  for (std::size_t i = 0; i < list.badLines.size(); ++i) {
    if (i) numbers += "、";
    numbers += std::to_string(list.badLines[i]);
  }
  if (list.badCount > static_cast<long>(list.badLines.size()))
    numbers += "行等共" + std::to_string(list.badCount);
  return "第" + numbers + "行不是“点名,北坐标,东坐标”格式，未绘图。";
}

std::string AnnotationReportLine(std::string_view name, double east, double north) {
  return std::string(name) + "," + DrawingCoordinate(east) + "," + DrawingCoordinate(north);
}

std::vector<double> SearchSquare(double x, double y, double r) {
  return {x - r, y - r, 0, x + r, y - r, 0, x + r, y + r, 0, x - r, y + r, 0, x - r, y - r, 0};
}

}  // namespace dravik::parcel_data
