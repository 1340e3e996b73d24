#include "platform/clock.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace dravik::platform {

std::optional<std::time_t> SourceDateEpoch(std::string* error) {
  const char* value = std::getenv(kSourceDateEpoch);
  if (!value || !*value) return std::nullopt;
  long long seconds = -1;
  const char* end = value + std::strlen(value);
  const auto [p, ec] = std::from_chars(value, end, seconds);
  // localtime_r takes any time_t, but a year beyond four digits is no date
  // a file of the commands could carry.
  constexpr long long kLast = 253402300799;  // 9999-12-31 23:59:59 UTC
  if (ec != std::errc() || p != end || seconds < 0 || seconds > kLast) {
    if (error)
      *error = std::string("环境变量 ") + kSourceDateEpoch + " 须是 1970 年以来的秒数 (0 到 " + std::to_string(kLast) +
               " 的整数), 现为 \"" + value + "\"";
    return std::nullopt;
  }
  return static_cast<std::time_t>(seconds);
}

std::tm SystemClock::Now() const {
  const std::time_t now =
      SourceDateEpoch().value_or(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace dravik::platform
