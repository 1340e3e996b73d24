// Work shared among threads: every job runs, and a job's failure reaches
// the caller instead of ending the program.
#include "cad/db/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace dravik::cad {
namespace {

TEST(OnThreads, EveryJobRunsAndWhatOneThrowsReachesTheCaller) {
  std::atomic<int> done{0};
  try {
    onThreads(8, [&](std::size_t k) {
      if (k == 3) throw std::runtime_error("job 3");
      ++done;
    });
    FAIL() << "the failure of job 3 was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "job 3");
  }
  EXPECT_EQ(done, 7);
}

TEST(OnThreads, ASingleJobRunsOnTheCallingThread) {
  std::thread::id ran;
  onThreads(1, [&](std::size_t) { ran = std::this_thread::get_id(); });
  EXPECT_EQ(ran, std::this_thread::get_id());
  EXPECT_EQ(threadsFor(1000, 16384), 1u);
}

}  // namespace
}  // namespace dravik::cad
