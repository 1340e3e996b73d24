// The clock the commands date their output by: the system's, or one that
// stands still (the headless runner and the tests), so that what a command
// dates, a file's date line or a sheet's name, reads the same on every run.
#pragma once

#include <ctime>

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

// Always the same moment: 12 December 2026, 15:53:20 unless set otherwise.
class FixedClock final : public Clock {
 public:
  std::tm Now() const override { return at; }
  std::tm at = [] {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 12;
    t.tm_hour = 15;
    t.tm_min = 53;
    t.tm_sec = 20;
    t.tm_wday = 6;
    t.tm_yday = 345;
    return t;
  }();
};

}  // namespace dravik::platform
