#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/services.h"
#include "testsupport/reproducible_date.h"

namespace dravik::platform {
namespace {

using testsupport::ReproducibleDate;

std::string Text(const std::tm& t) {
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
  return text;
}

// One clock, the system's: SOURCE_DATE_EPOCH stands it still only while set,
// at the moment it names, in the local time of the zone in force.
TEST(SystemClock, StandsWhereSourceDateEpochSaysOnlyWhileItIsSet) {
  {
    const ReproducibleDate date;
    EXPECT_EQ(Text(SystemClock().Now()), "2026-12-12 15:53:20");
    EXPECT_EQ(SourceDateEpoch(), ReproducibleDate::kTestMoment);
  }
  {
    const ReproducibleDate date(ReproducibleDate::kTestMoment, "CST-8");  // China Standard Time
    EXPECT_EQ(Text(SystemClock().Now()), "2026-12-12 23:53:20");
  }
  {
    const ReproducibleDate date(std::nullopt);
    // The system's time as the clock reads it: std::time reads a coarser
    // clock, up to a tick behind, and so a second behind across the turn of
    // a second.
    auto system = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
    const std::time_t before = system();
    std::tm now = SystemClock().Now();
    const std::time_t read = timegm(&now);
    EXPECT_GE(read, before);
    EXPECT_LE(read, system());
    EXPECT_EQ(SourceDateEpoch(), std::nullopt);
  }
}

TEST(SystemClock, AValueThatNamesNoMomentIsToldAndLeavesTheSystemsTime) {
  for (const char* bad : {"yesterday", "-1", "17970908OO", "1e9", " 1797090800", "99999999999999999999"}) {
    const ReproducibleDate date(std::nullopt);
    ::setenv(kSourceDateEpoch, bad, 1);
    std::string why;
    EXPECT_EQ(SourceDateEpoch(&why), std::nullopt) << bad;
    EXPECT_NE(why.find(bad), std::string::npos) << why;
    std::tm now = SystemClock().Now();
    EXPECT_LE(std::abs(timegm(&now) - std::time(nullptr)), 2) << bad;
  }
  const ReproducibleDate date(0);
  EXPECT_EQ(Text(SystemClock().Now()), "1970-01-01 00:00:00");
}

}  // namespace
}  // namespace dravik::platform
