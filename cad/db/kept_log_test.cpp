// The logs that keep their newest entries: read oldest first however often
// they went round, and a full log writes again in the memory it has.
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

// The text log against the same table: lines kept across its two runs,
// read in place, by copies and by iterators, each line of its two parts.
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
