#include "shell/maimod_text.h"

#include <cmath>
#include <vector>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/error.h"

namespace dravik::shell::MaiMod {

namespace basic = platform::basic;

namespace {

// Field n of the line cut at sep, or nothing when there is no such field.
std::optional<std::string> Field(std::string_view line, std::string_view sep, int n) {
  const std::vector<std::string> parts = basic::Split(line, sep);
  if (n < 1 || static_cast<std::size_t>(n) > parts.size()) return std::nullopt;
  return basic::Trim(parts[static_cast<std::size_t>(n) - 1]);
}

std::string FieldOrRaise(std::string_view line, std::string_view sep, int n) {
  if (auto f = Field(line, sep, n)) return *f;
  host::Raise(host::kSubscriptOutOfRange, "下标越界");
}

}  // namespace

std::string GetCommaField(std::string_view line, int n) { return FieldOrRaise(line, ",", n); }
std::string GetCommaField2(std::string_view line, int n) { return FieldOrRaise(line, ",", n); }
std::string GetSlashField(std::string_view line, int n) { return FieldOrRaise(line, "/", n); }

std::string GetTabField(std::string_view line, int n) {
  if (auto f = Field(line, "\t", n)) return *f;
  platform::MsgBox("指定的字符串没有第" + basic::Str(n) + "个！", platform::Icon::Critical, platform::Buttons::Ok,
                   "提示");
  return {};
}

std::string GetSpaceField(std::string_view line, int n) {
  if (n < 1 || n > 6) return {};
  const std::string s = basic::Trim(line);
  std::size_t i = 0;
  for (int field = 1;; ++field) {
    const std::size_t end = std::min(s.find(' ', i), s.size());
    if (field == n) return s.substr(i, end - i);
    i = s.find_first_not_of(' ', end);
    if (i == std::string::npos) return {};
  }
}

std::string PadRight(std::string_view text, float width) {
  const long blanks = std::lrint(width) - basic::Len(basic::Trim(text));
  return std::string(text) + basic::Space(blanks);
}

namespace {

std::string DecimalsPattern(float digits, bool plus) {
  const long zeros = std::lrint(digits);
  return std::string(plus ? "+" : "") + "###0." + std::string(zeros > 0 ? static_cast<std::size_t>(zeros) : 0, '0');
}

}  // namespace

std::string FormatDecimals(double value, float digits, float plus) {
  return basic::Format(value, DecimalsPattern(digits, plus == 1 && value > 0));
}

std::string FormatDecimals(std::string_view value, float digits, float plus) {
  const auto v = basic::ParseNumber(value);
  if (!v) return std::string(value);
  return FormatDecimals(*v, digits, plus);
}

}  // namespace dravik::shell::MaiMod
