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

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
char LowerAscii(char c) { return IsCapital(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `typed` is the capital letters of a keyword (its shortest
// accepted abbreviation; the whole keyword when it has none), in any case:
// its first run of capitals ("ObliqueAngle": O, "eXit": X, "WPolygon": WP).
// Every prompt answer is matched against every keyword of its prompt, so
// the capitals are read in place, not copied out.
bool IsAbbreviation(std::string_view typed, std::string_view k, std::size_t& capitals) {
  capitals = 0;
  bool same = true;
  for (char c : k)
    if (IsCapital(c)) {
      same = same && capitals < typed.size() && LowerAscii(typed[capitals]) == LowerAscii(c);
      ++capitals;
    } else if (capitals > 0) {
      break;
    }
  if (capitals == 0) {
    capitals = k.size();
    return equalsNoCase(typed, k);
  }
  return same && typed.size() == capitals;
}

// Whether the keyword's first letters are its capitals, in any case.
bool CapitalsLead(std::string_view k, std::size_t capitals) {
  std::size_t i = 0;
  for (char c : k)
    if (IsCapital(c)) {
      if (i >= capitals) break;
      if (LowerAscii(k[i]) != LowerAscii(c)) return false;
      ++i;
    }
  return i == capitals;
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

bool KeywordMatches(std::string_view typed, std::string_view k) {
  if (typed.empty()) return false;
  if (equalsNoCase(typed, k)) return true;
  std::size_t capitals = 0;
  if (IsAbbreviation(typed, k, capitals)) return true;
  // A longer part of the keyword, from its start, when the capitals lead it.
  return typed.size() > capitals && typed.size() < k.size() && CapitalsLead(k, capitals) &&
         equalsNoCase(typed, k.substr(0, typed.size()));
}

}  // namespace dravik::cad
