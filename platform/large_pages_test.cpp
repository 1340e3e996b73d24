// The heap's room on large pages, read back from what the system says of
// the process's memory.
#include "platform/large_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace dravik::platform {
namespace {

bool SystemGivesLargePagesOnRequest() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string modes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

// Kilobytes of the process's memory on large pages, as the system counts it.
long LargePageKb() {
  std::ifstream in("/proc/self/smaps_rollup");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("AnonHugePages:", 0) == 0) return std::atol(line.c_str() + 14);
  return -1;
}

TEST(LargePages, TheHeapsObjectsLieOnLargePagesWhereTheSystemGivesThem) {
  const std::size_t room = KeepHeapOnLargePages();
  EXPECT_EQ(KeepHeapOnLargePages(), room) << "set up once";
  if (!SystemGivesLargePagesOnRequest()) {
    EXPECT_EQ(room, 0u);
    GTEST_SKIP() << "this system gives no large pages on request";
  }
  ASSERT_GE(room, std::size_t{256} << 20);
  const long before = LargePageKb();
  // a drawing's many small objects, written as they are made
  std::vector<std::unique_ptr<char[]>> objects;
  for (int i = 0; i < 100000; ++i) {
    objects.emplace_back(new char[200]);
    std::memset(objects.back().get(), 1, 200);
  }
  EXPECT_GE(LargePageKb() - before, 8 * 1024) << "20 MB of objects, of which at least 8 MB on large pages";
  // freed, the heap's top is kept: the next objects find their room again
  objects.clear();
  EXPECT_GE(LargePageKb() - before, 8 * 1024);
}

}  // namespace
}  // namespace dravik::platform
