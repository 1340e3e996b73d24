#include "platform/basic_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/text_encoding.h"

namespace dravik::platform::basic {

// ---- text -----------------------------------------------------------------

namespace {

// Byte offset of the 0-based character index ci in s (s.size() past the end).
std::size_t ByteOffset(std::string_view s, long ci) {
  std::size_t i = 0;
  for (long k = 0; k < ci && i < s.size(); ++k) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    i = std::min(s.size(), i + n);
  }
  return i;
}

}  // namespace

long Len(std::string_view s) { return static_cast<long>(Utf8Length(s)); }

std::string Left(std::string_view s, long n) {
  if (n <= 0) return {};
  return std::string(s.substr(0, ByteOffset(s, n)));
}

std::string Right(std::string_view s, long n) {
  if (n <= 0) return {};
  const long len = Len(s);
  if (n >= len) return std::string(s);
  return std::string(s.substr(ByteOffset(s, len - n)));
}

std::string Mid(std::string_view s, long start, long n) {
  if (start < 1) start = 1;
  const std::size_t from = ByteOffset(s, start - 1);
  if (n < 0) return std::string(s.substr(from));
  const std::string_view rest = s.substr(from);
  return std::string(rest.substr(0, ByteOffset(rest, n)));
}

long InStr(std::string_view s, std::string_view find, long start) {
  if (start < 1) start = 1;
  const long len = Len(s);
  if (start > len + 1) return 0;
  const std::size_t from = ByteOffset(s, start - 1);
  const std::size_t at = s.find(find, from);
  if (at == std::string_view::npos) return 0;
  return static_cast<long>(Utf8Length(s.substr(0, at))) + 1;
}

std::string Space(long n) { return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string(); }

std::string LTrim(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a));
}

std::string RTrim(std::string_view s) {
  const std::size_t b = s.find_last_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string UCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::vector<std::string> Split(std::string_view s, std::string_view sep) {
  std::vector<std::string> parts;
  if (s.empty()) return parts;
  if (sep.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.find(sep, from);
    if (at == std::string_view::npos) {
      parts.emplace_back(s.substr(from));
      return parts;
    }
    parts.emplace_back(s.substr(from, at - from));
    from = at + sep.size();
  }
}

// ---- reading numbers -------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double ToDouble(const std::string& ascii) {
  double v = 0;
  const auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves v alone on overflow and underflow; strtod tells which.
    v = std::strtod(ascii.c_str(), nullptr);
  }
  return v;
}

// The number at the start of s: sign, digits with at most one point, and an
// exponent written E or D.  `end` is where the reading stopped; an exponent
// letter without digits after it is left unread.  Nothing when s starts
// with no digit.
struct LeadingNumber {
  double value = 0;
  std::size_t end = 0;
};

std::optional<LeadingNumber> ReadLeadingNumber(std::string_view s) {
  std::size_t i = 0;
  std::string num;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool digits = false;
  while (i < s.size() && IsDigit(s[i])) num += s[i++], digits = true;
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    while (i < s.size() && IsDigit(s[i])) num += s[i++], digits = true;
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) exp += s[j++];
      num += exp;
      i = j;
    }
  }
  if (num.front() == '.') num.insert(num.begin(), '0');
  const double v = ToDouble(num);
  return LeadingNumber{negative ? -v : v, i};
}

}  // namespace

double Val(std::string_view text) {
  // Strip the blanks first: Val reads "1 2.5" as 12.5.
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
  const auto n = ReadLeadingNumber(s);
  return n ? n->value : 0;
}

std::optional<double> ParseNumber(std::string_view text) {
  const std::string s = Trim(text);
  const auto n = ReadLeadingNumber(s);
  if (!n || n->end != s.size()) return std::nullopt;
  if (std::isinf(n->value)) return std::nullopt;  // overflow is a failure, not a number
  return n->value;
}

std::optional<double> ParseSingle(std::string_view text) {
  const auto v = ParseNumber(text);
  if (!v) return std::nullopt;
  return CSng(*v);
}

// ---- decimal forms ---------------------------------------------------------

namespace {

// A non-negative decimal number 0.digits × 10^point.
struct Decimal {
  std::string digits;  // no leading zero unless the number is zero
  int point = 0;       // digits before the decimal point
};

// |v| to sig significant digits (correctly rounded), trailing zeros kept.
Decimal ToDecimal(double v, int sig) {
  Decimal d;
  v = std::fabs(v);
  if (v == 0) {
    d.digits = "0";
    d.point = 1;
    return d;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", sig - 1, v);
  // buf: d.ddddde±XX
  std::string s(buf);
  const std::size_t e = s.find('e');
  for (std::size_t k = 0; k < e; ++k)
    if (IsDigit(s[k])) d.digits += s[k];
  d.point = std::atoi(s.c_str() + e + 1) + 1;
  return d;
}

void StripTrailingZeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

bool IsZero(const Decimal& d) { return d.digits.find_first_not_of('0') == std::string::npos; }

// Rounds d to `decimals` digits after the point, halves away from zero.
void RoundTo(Decimal& d, int decimals) {
  const long keep = static_cast<long>(d.point) + decimals;
  if (keep >= static_cast<long>(d.digits.size())) return;
  if (keep < 0) {
    d.digits = "0";
    d.point = 1;
    return;
  }
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    long k = keep - 1;
    while (k >= 0 && d.digits[static_cast<std::size_t>(k)] == '9') d.digits[static_cast<std::size_t>(k--)] = '0';
    if (k >= 0) {
      ++d.digits[static_cast<std::size_t>(k)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    }
  }
  if (d.digits.empty()) {
    d.digits = "0";
    d.point = 1;
  }
}

// Digits before the point ("" for a number below 1).
std::string IntegerDigits(const Decimal& d) {
  std::string out;
  for (int k = 0; k < d.point; ++k) out += k < static_cast<int>(d.digits.size()) ? d.digits[k] : '0';
  const std::size_t nz = out.find_first_not_of('0');
  return nz == std::string::npos ? std::string() : out.substr(nz);
}

// The first n digits after the point.
std::string FractionDigits(const Decimal& d, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) {
    const int idx = d.point + k;
    out += idx >= 0 && idx < static_cast<int>(d.digits.size()) ? d.digits[idx] : '0';
  }
  return out;
}

// The general form of |v| with up to sig significant digits; the leading
// zero of a number below 1 written when leadingZero.
std::string GeneralForm(double v, int sig, bool leadingZero) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return "Infinity";
  Decimal d = ToDecimal(v, sig);
  StripTrailingZeros(d);
  if (IsZero(d)) return "0";
  const int exp = d.point - 1;
  if (exp < -4 || exp >= sig) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    return out + e;
  }
  std::string ip = IntegerDigits(d);
  const int fracLen = static_cast<int>(d.digits.size()) - d.point;
  std::string fp = fracLen > 0 ? FractionDigits(d, fracLen) : std::string();
  if (ip.empty() && leadingZero) ip = "0";
  return fp.empty() ? ip : ip + "." + fp;
}

std::string Signed(double v, const std::string& body, bool blank) {
  if (v < 0 && body != "0") return "-" + body;
  return blank ? " " + body : body;
}

}  // namespace

std::string CStr(double v) { return Signed(v, GeneralForm(v, 15, true), false); }
std::string Str(double v) { return Signed(v, GeneralForm(v, 15, false), true); }
std::string CStrSingle(double v) { return Signed(v, GeneralForm(static_cast<float>(v), 7, true), false); }
std::string StrSingle(double v) { return Signed(v, GeneralForm(static_cast<float>(v), 7, false), true); }

std::string Format(double v, std::string_view pattern) {
  // Split the pattern into literal prefix, number part and literal suffix.
  auto isPlaceholder = [](char c) { return c == '0' || c == '#' || c == '.' || c == ','; };
  std::size_t a = 0;
  while (a < pattern.size() && !isPlaceholder(pattern[a])) ++a;
  std::size_t b = a;
  while (b < pattern.size() && isPlaceholder(pattern[b])) ++b;
  const std::string_view prefix = pattern.substr(0, a);
  const std::string_view number = pattern.substr(a, b - a);
  const std::string_view suffix = pattern.substr(b);
  if (number.empty()) return std::string(pattern);

  const std::size_t dot = number.find('.');
  const std::string_view intSpec = number.substr(0, dot);
  const std::string_view fracSpec = dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
  int intMin = 0;
  for (char c : intSpec)
    if (c == '0') ++intMin;
  const int fracMax = static_cast<int>(fracSpec.size());
  const std::size_t lastZero = fracSpec.find_last_of('0');
  const int fracMin = lastZero == std::string_view::npos ? 0 : static_cast<int>(lastZero) + 1;

  Decimal d = ToDecimal(v, 15);
  RoundTo(d, fracMax);
  std::string ip = IntegerDigits(d);
  std::string fp = FractionDigits(d, fracMax);
  while (static_cast<int>(fp.size()) > fracMin && fp.back() == '0') fp.pop_back();
  if (static_cast<int>(ip.size()) < intMin) ip.insert(0, static_cast<std::size_t>(intMin) - ip.size(), '0');

  std::string out(prefix);
  out += ip;
  if (dot != std::string_view::npos) out += "." + fp;
  out += suffix;
  // A value that rounds to zero is written without a sign.
  if (v < 0 && !IsZero(d)) out.insert(0, "-");
  return out;
}

// ---- rounding --------------------------------------------------------------

double RoundHalfAway(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  Decimal d = ToDecimal(v, 15);
  RoundTo(d, decimals);
  std::string s = "0." + d.digits + "e" + std::to_string(d.point);
  const double r = std::strtod(s.c_str(), nullptr);
  return v < 0 ? -r : r;
}

double CSng(double v) { return static_cast<double>(static_cast<float>(v)); }

}  // namespace dravik::platform::basic
