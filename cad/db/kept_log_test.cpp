// The text log that keeps its newest lines: read oldest first however
// often it started a run afresh.
#include "cad/db/kept_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dravik::cad {
namespace {

// Logs of three lines given line 0..n-1: what is kept across the two runs,
// in order, read in place, by copies and by iterators, each line of its two
// parts.
TEST(KeptLinesTest, KeepsTheNewestLinesInTheOrderGiven) {
  for (int appended : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
    KeptLines log(3);
    for (int i = 0; i < appended; ++i) {
      const std::string_view kept = log.append("line ", std::to_string(i));
      EXPECT_EQ(kept, "line " + std::to_string(i));
    }
    std::vector<std::string> want;
    for (int i = std::max(0, appended - 3); i < appended; ++i) want.push_back("line " + std::to_string(i));
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.end()), want) << appended;
    ASSERT_EQ(log.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(log.line(i), want[i]) << appended << " " << i;
      EXPECT_EQ(log[i], want[i]) << appended << " " << i;
    }
    if (!want.empty()) {
      EXPECT_EQ(log.front(), want.front());
      EXPECT_EQ(log.back(), want.back());
      EXPECT_EQ((log.end() - 1)->size(), want.back().size());
    }
  }
}

}  // namespace
}  // namespace dravik::cad
