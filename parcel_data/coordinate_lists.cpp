#include "parcel_data/coordinate_lists.h"

#include <algorithm>
#include <new>

#include "parcel_data/boundary_points.h"
#include "platform/basic_text.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

namespace {
constexpr long kSeparatorWindow = 50;  // characters of the first line looked at

// basic::Trim without a copy: a list's line may be as long as the file.
std::string_view TrimmedView(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
}  // namespace

ListSeparator DetectSeparator(std::string_view firstLine) {
  // A character is at most four bytes: the window lies in the first
  // 4 * kSeparatorWindow bytes.
  const std::string head = basic::Left(TrimmedView(firstLine).substr(0, 4 * kSeparatorWindow), kSeparatorWindow);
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

namespace {

// The first three fields of a line as ListFields splits it, untrimmed; how
// many of them the line has.  Nothing is copied and nothing beyond the
// third field is looked at, so that a line costs no more than its bytes.
int FirstThreeFields(std::string_view line, ListSeparator sep, std::string_view (&fields)[3]) {
  int count = 0;
  switch (sep) {
    case ListSeparator::Comma:
    case ListSeparator::Tab: {
      const char c = sep == ListSeparator::Comma ? ',' : '\t';
      for (std::size_t start = 0; count < 3;) {
        const std::size_t end = std::min(line.find(c, start), line.size());
        fields[count++] = line.substr(start, end - start);
        if (end == line.size()) break;
        start = end + 1;
      }
      break;
    }
    case ListSeparator::Blank:
      for (std::size_t i = line.find_first_not_of(' '); i != std::string_view::npos && count < 3;
           i = line.find_first_not_of(' ', i)) {
        const std::size_t end = std::min(line.find(' ', i), line.size());
        fields[count++] = line.substr(i, end - i);
        i = end;
      }
      break;
    case ListSeparator::None:
      break;
  }
  return count;
}

}  // namespace

void CoordinateListParser::ReserveFor(std::uintmax_t bytes) {
  // The shortest point is ",1,2" and its line end.
  constexpr std::uintmax_t kShortestPointLine = 5;
  try {
    list_.points.reserve(static_cast<std::size_t>(std::min(bytes, kMaxCoordinateListBytes) / kShortestPointLine));
  } catch (const std::bad_alloc&) {}
}

void CoordinateListParser::Line(std::string_view line) {
  ++lineNumber_;
  if (!sep_) sep_ = DetectSeparator(line);
  if (TrimmedView(line).empty()) return;
  std::string_view fields[3];
  const int count = FirstThreeFields(line, *sep_, fields);
  const auto n = count == 3 ? basic::ParseNumber(TrimmedView(fields[1])) : std::nullopt;
  const auto e = n ? basic::ParseNumber(TrimmedView(fields[2])) : std::nullopt;
  if (!e) {
    if (list_.badLines.size() < kNamedBadLines) list_.badLines.push_back(lineNumber_);
    ++list_.badCount;
    return;
  }
  list_.points.push_back({std::string(TrimmedView(fields[0])), *n, *e});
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
  if (list.badCount > static_cast<long>(list.badLines.size())) numbers += "行等共" + std::to_string(list.badCount);
  return "第" + numbers + "行不是“点名,北坐标,东坐标”格式，未绘图。";
}

std::string AnnotationReportLine(std::string_view name, double east, double north) {
  return std::string(name) + "," + DrawingCoordinate(east) + "," + DrawingCoordinate(north);
}

std::vector<double> SearchSquare(double x, double y, double r) {
  return {x - r, y - r, 0, x + r, y - r, 0, x + r, y + r, 0, x - r, y + r, 0, x - r, y - r, 0};
}

}  // namespace dravik::parcel_data
