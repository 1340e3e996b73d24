#include "cad/host/input_text.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

namespace dravik::cad {

namespace {

std::string_view TrimBlanks(std::string_view s) {
  std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string_view::npos ? std::string_view() : s.substr(a, b - a + 1);
}

}  // namespace

bool ParseNumberText(std::string_view text, double& out) {
  std::string_view t = TrimBlanks(text);
  if (t.empty()) return false;
  const char* first = t.data();
  const char* last = t.data() + t.size();
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last && std::isfinite(out);
}

bool ParsePointText(std::string_view text, Point3& out) {
  std::vector<double> v;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    double d;
    if (!ParseNumberText(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start),
                         d))
      return false;
    v.push_back(d);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (v.size() < 2 || v.size() > 3) return false;
  out = {v[0], v[1], v.size() == 3 ? v[2] : 0};
  return true;
}

}  // namespace dravik::cad
