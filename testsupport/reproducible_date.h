// The moment a test's commands date their output by.  The program's clock is
// the system's; a test that expects a date or a sheet's name sets the
// variable SOURCE_DATE_EPOCH, as a reproducible run does, for as long as
// this object lives, and TZ with it, so that the local time the moment names
// is the same on every machine.  The earlier values come back afterwards.
//
//   testsupport::ReproducibleDate date;  // 2026-12-12 15:53:20
//   EXPECT_EQ(SheetTitle("平面统计", platform::LocalNow()), "平面统计 12-12 15.53.20");
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace dravik::testsupport {

class ReproducibleDate {
 public:
  // 12 December 2026, 15:53:20 UTC: the moment the tests' dates name.
  static constexpr std::time_t kTestMoment = 1797090800;

  // SOURCE_DATE_EPOCH set to `at` (nothing: unset, the system's time) and
  // TZ to `zone`.
  explicit ReproducibleDate(std::optional<std::time_t> at = kTestMoment, const std::string& zone = "UTC");
  ~ReproducibleDate();
  ReproducibleDate(const ReproducibleDate&) = delete;
  ReproducibleDate& operator=(const ReproducibleDate&) = delete;

 private:
  std::optional<std::string> epoch_, zone_;  // the values before
};

}  // namespace dravik::testsupport
