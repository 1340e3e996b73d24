// The log that keeps its newest entries: read oldest first however often
// it went round, and a full log fills the oldest entry's storage again.
#include "cad/db/kept_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dravik::cad {
namespace {

std::vector<int> Read(const KeptLog<int>& log) { return {log.begin(), log.end()}; }

// Logs of three entries given 0..n-1: what is kept, in order, read by
// iterators, by index and at both ends.
TEST(KeptLogTest, KeepsTheNewestInTheOrderGiven) {
  struct Case {
    int appended;
    std::vector<int> kept;
  };
  for (const Case& c : std::vector<Case>{{0, {}},
                                         {2, {0, 1}},
                                         {3, {0, 1, 2}},
                                         {4, {1, 2, 3}},
                                         {6, {3, 4, 5}},  // round exactly twice
                                         {8, {5, 6, 7}}}) {
    KeptLog<int> log(3);
    for (int i = 0; i < c.appended; ++i) log.append([&](int& entry) { entry = i; });
    EXPECT_EQ(Read(log), c.kept) << c.appended;
    ASSERT_EQ(log.size(), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(log[i], c.kept[i]) << c.appended << " " << i;
    if (!c.kept.empty()) {
      EXPECT_EQ(log.front(), c.kept.front());
      EXPECT_EQ(log.back(), c.kept.back());
      EXPECT_EQ(*(log.end() - 1), c.kept.back());
      EXPECT_EQ(log.end() - log.begin(), static_cast<std::ptrdiff_t>(c.kept.size()));
    }
  }
}

// Once full, the entry handed to be filled is the oldest one, its text and
// storage still in it: a line printed in its place takes no new memory.
TEST(KeptLogTest, AFullLogFillsTheOldestEntryAgain) {
  KeptLog<std::string> log(2);
  log.append([](std::string& s) { s.assign(100, 'a'); });
  log.append([](std::string& s) { s = "b"; });
  const char* storage = log.front().data();
  std::string found;
  const std::string& kept = log.append([&](std::string& s) {
    found = s;
    s.assign("c");
  });
  EXPECT_EQ(found, std::string(100, 'a'));
  EXPECT_EQ(kept.data(), storage);
  EXPECT_EQ(log.front(), "b");
  EXPECT_EQ(log.back(), "c");
  EXPECT_TRUE(std::find(log.begin(), log.end(), "c") != log.end());
}

}  // namespace
}  // namespace dravik::cad
