// The clock the commands date their output by: the system's.  A run is made
// to repeat itself to the second only when asked, by the convention of
// reproducible builds: when the environment variable SOURCE_DATE_EPOCH holds
// a number of seconds since 1970-01-01 00:00:00 UTC, the clock stands at
// that moment, read as the local time it names (TZ as everywhere else).
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace dravik::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // The local time now.
  virtual std::tm Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::tm Now() const override;
};

// The variable that stands the clock still.
inline constexpr const char* kSourceDateEpoch = "SOURCE_DATE_EPOCH";

// The moment SOURCE_DATE_EPOCH names, or nothing when it is unset or empty.
// A value that is not a whole number of seconds from 0 on names nothing:
// error (when given) then says why, in the users' words, and the clock goes
// on with the system's time.
std::optional<std::time_t> SourceDateEpoch(std::string* error = nullptr);

}  // namespace dravik::platform
