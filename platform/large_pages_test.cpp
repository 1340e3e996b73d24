// The heap's room on large pages, read back from what the system says of
// the process's memory.  Every case checks what holds on this system:
// where it gives no large pages on request, that none are asked for.
#include "platform/large_pages.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/memory.h"

namespace dravik::platform {
namespace {

using testsupport::LargePagesKb;
using testsupport::ProcessKb;
using testsupport::SystemGivesLargePagesOnRequest;
using testsupport::ThreadHeapsKb;
using testsupport::ThreadHeapsNow;

TEST(LargePages, ARoomAsLargeAsTheDrawingCallsFor) {
  constexpr std::size_t kMb = std::size_t{1} << 20;
  EXPECT_EQ(HeapRoomForDrawing(0), 0u);
  EXPECT_EQ(HeapRoomForDrawing(3 * kMb), 0u) << "a small drawing needs none";
  EXPECT_EQ(HeapRoomForDrawing(16 * kMb), 48 * kMb);
  EXPECT_EQ(HeapRoomForDrawing(16 * kMb + 1), 50 * kMb) << "whole large pages";
  EXPECT_EQ(HeapRoomForDrawing(std::uintmax_t{4} << 40), 1024 * kMb) << "never more than a gigabyte";
  EXPECT_EQ(HeapRoomForDrawing(std::uintmax_t{1} << 63), 1024 * kMb) << "no overflow in the three times";
}

TEST(LargePages, ARoomAsLargeAsACommandsNewObjects) {
  constexpr std::size_t kMb = std::size_t{1} << 20;
  EXPECT_EQ(HeapRoomForNewObjects(0), 0u);
  EXPECT_EQ(HeapRoomForNewObjects(3 * kMb), 0u) << "a few new objects need none";
  EXPECT_EQ(HeapRoomForNewObjects(4 * kMb), 4 * kMb);
  EXPECT_EQ(HeapRoomForNewObjects(40 * kMb + 1), 42 * kMb) << "whole large pages";
  EXPECT_EQ(HeapRoomForNewObjects(std::uintmax_t{4} << 40), 1024 * kMb) << "never more than a gigabyte";
}

// The room taken for a drawing: its objects on large pages where the
// system gives them, and the address space no larger than asked for.
TEST(LargePages, TheDrawingsObjectsLieOnLargePagesWhereTheSystemGivesThem) {
  const long sizeBefore = ProcessKb("/proc/self/status", "VmSize:");
  const std::size_t room = KeepHeapOnLargePages(std::size_t{64} << 20);
  EXPECT_LE(ProcessKb("/proc/self/status", "VmSize:") - sizeBefore, 80 * 1024) << "the room asked for, not more";
  if (!SystemGivesLargePagesOnRequest()) {
    EXPECT_EQ(room, 0u) << "no large pages where the system gives none";
    return;
  }
  ASSERT_GE(room, std::size_t{60} << 20);
  const long before = LargePagesKb();
  // a drawing's many small objects, written as they are made
  std::vector<std::unique_ptr<char[]>> objects;
  for (int i = 0; i < 100000; ++i) {
    objects.emplace_back(new char[200]);
    std::memset(objects.back().get(), 1, 200);
  }
  EXPECT_GE(LargePagesKb() - before, 8 * 1024) << "20 MB of objects, of which at least 8 MB on large pages";
  // freed, the heap's top is kept while the drawing is open
  objects.clear();
  EXPECT_GE(LargePagesKb() - before, 8 * 1024);
}

// `count` objects of 200 bytes, each written with `value` as it is made: a
// drawing's many small objects.
void MakeObjects(std::vector<std::unique_ptr<char[]>>& into, int count, char value) {
  for (int i = 0; i < count; ++i) {
    into.emplace_back(new char[200]);
    std::memset(into.back().get(), value, 200);
  }
}

// What the process keeps in memory of 20 MB of objects made on the first
// thread and freed, in kilobytes.
long KeptOfObjectsFreed() {
  const long rss = ProcessKb("/proc/self/status", "VmRSS:");
  {
    std::vector<std::unique_ptr<char[]>> freed;
    freed.reserve(100000);
    MakeObjects(freed, 100000, 1);
  }
  return ProcessKb("/proc/self/status", "VmRSS:") - rss;
}

// A thread's heap is on large pages from its first large page on, though
// the C library wrote its record of the heap there before the heap could be
// asked for them: a thread that fills its heap by megabytes (a drawing's
// reader) finds its first objects on a large page as well.  In a process
// of its own, whose threads' heaps are fresh.
TEST(LargePages, AThreadsFirstObjectsLieOnALargePage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // the heap made usable by megabytes, as a drawing's readers have it
        ::mallopt(M_TOP_PAD, 8 << 20);
        int failed = 0;
        std::thread reader([&] {
          const long before = LargePagesKb();
          if (KeepThreadHeapOnLargePages() != SystemGivesLargePagesOnRequest()) failed |= 1;
          // a megabyte and a half of objects: the heap's first large page
          std::vector<std::unique_ptr<char[]>> objects;
          objects.reserve(8000);
          MakeObjects(objects, 7500, 1);
          const long large = LargePagesKb() - before;
          if (SystemGivesLargePagesOnRequest() ? large < 2048 : large != 0) failed |= 2;
        });
        reader.join();
        std::exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

// The memory of the heap the calling thread's objects come from that its
// threads may use, in kilobytes (the heap's part open to them).
long UsableKbOfThisThreadsHeap() {
  void* probe = std::malloc(16);
  const auto start = reinterpret_cast<std::uintptr_t>(probe) & ~((std::uintptr_t{64} << 20) - 1);
  std::free(probe);
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::uintptr_t from = std::stoull(line.substr(0, line.find('-')), nullptr, 16);
    if (from == start)
      return static_cast<long>(std::stoull(line.substr(line.find('-') + 1), nullptr, 16) - from) / 1024;
  }
  return -1;
}

// Threads done filling heaps of their own on large pages (a drawing's
// readers) leave each heap ending inside a large page that the system
// keeps whole.  A heap whose last large page lies mostly unused gives it
// back as its thread marks its end; the others keep theirs till the ends
// are given back.  Then the heaps keep in memory next to nothing beside
// their objects, which hold what they held, and take objects again; the
// first thread's heap, the drawing's room, stays as it was (a mark made
// there is none), and the settings are back: the heaps keep their tops as
// the room asked (objects freed stay in memory till the drawing closes)
// and grow by the step asked for (a heap made meanwhile starts that large).
// In a process of its own whose threads' heaps are fresh, two threads
// alive at once, each filling a heap of its own some way into its second
// large page.
struct HeapEndCase {
  const char* name;
  int objectsKb;     // of each thread's heap
  bool givenAtOnce;  // most of its last large page unused
};

class ThreadsDone : public ::testing::TestWithParam<HeapEndCase> {};

TEST_P(ThreadsDone, GiveBackTheirHeapsEnds) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator lays out no heap of the C library's";
#endif
  if (!SystemGivesLargePagesOnRequest()) GTEST_SKIP() << "no large pages on request here";
  const HeapEndCase c = GetParam();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int failed = 0;
        KeepHeapOnLargePages(std::size_t{64} << 20);
        const std::size_t step = SetHeapGrowthStep(std::size_t{8} << 20);  // as a drawing's readers have it
        constexpr int kThreads = 2;
        ThreadHeapEnds ends;
        std::vector<std::vector<std::unique_ptr<char[]>>> objects(kThreads);
        for (auto& list : objects) list.reserve(20000);  // the lists in the first thread's heap
        std::latch marked(kThreads + 1);
        std::latch checked(1);
        std::vector<std::thread> threads;
        for (int k = 0; k < kThreads; ++k)
          threads.emplace_back([&, k] {
            KeepThreadHeapOnLargePages();
            MakeObjects(objects[k], c.objectsKb * 1024 / 200, static_cast<char>('a' + k));
            ends.mark();
            marked.arrive_and_wait();
            checked.wait();  // its heap not free for another thread yet
          });
        marked.arrive_and_wait();
        const long sizeBefore = ProcessKb("/proc/self/status", "VmSize:");
        ends.mark();  // the first thread's heap is the room
        const ThreadHeapsKb asMarked = ThreadHeapsNow();
        // a heap made now starts as large as the step asked for
        long usable = 0;
        std::thread([&] { usable = UsableKbOfThisThreadsHeap(); }).join();
        if (usable < 8 * 1024) failed |= 1;
        checked.count_down();
        for (std::thread& t : threads) t.join();
        SetHeapGrowthStep(step);
        ends.giveBack();
        const ThreadHeapsKb after = ThreadHeapsNow();
        std::fprintf(stderr, "kept beside the objects: %ld kB as marked, %ld kB after\n",
                     asMarked.resident - asMarked.inUse, after.resident - after.inUse);
        // given back, a few pages are kept each; not yet, more
        const long keptAsMarked = asMarked.resident - asMarked.inUse;
        if (c.givenAtOnce ? keptAsMarked > kThreads * 64 : keptAsMarked < kThreads * 128) failed |= 2;
        if (after.resident - after.inUse > kThreads * 64) failed |= 4;
        if (ProcessKb("/proc/self/status", "VmSize:") < sizeBefore - 8 * 1024) failed |= 8;  // the room stays
        for (int k = 0; k < kThreads; ++k)
          for (const auto& object : objects[k])
            if (object[0] != 'a' + k || object[199] != 'a' + k) failed |= 16;
        std::thread later([&] {
          std::vector<std::unique_ptr<char[]>> more;
          MakeObjects(more, 10000, 'z');
          for (const auto& object : more)
            if (object[199] != 'z') failed |= 32;
        });
        later.join();
        // the first thread's objects freed stay in memory, as the room asked
        if (KeptOfObjectsFreed() < 16 * 1024) failed |= 64;
        std::exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
}
// The heaps' objects (with their headers and the mark) end at about 2.7,
// 3.5 and 3.9 MB: 1.3, 0.6 and 0.2 MB of their second large page unused.
INSTANTIATE_TEST_SUITE_P(LargePages, ThreadsDone,
                         ::testing::Values(HeapEndCase{"MostOfTheLastLargePageUnused", 2560, true},
                                           HeapEndCase{"AThirdUnused", 3300, false},
                                           HeapEndCase{"LittleUnused", 3700, false}),
                         [](const ::testing::TestParamInfo<HeapEndCase>& info) { return info.param.name; });

// Where no drawing's room was asked for, the C library trims the heaps
// itself and their ends are its own: nothing is marked or given back, and
// its setting stays, so that the first thread's objects freed go back to
// the system as they would have.  In a process of its own.
TEST(LargePages, WithoutADrawingsRoomTheHeapsEndsAreTheLibrarys) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator lays out no heap of the C library's";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int failed = 0;
        ThreadHeapEnds ends;
        std::vector<std::unique_ptr<char[]>> objects;
        objects.reserve(20000);
        std::thread reader([&] {
          KeepThreadHeapOnLargePages();
          MakeObjects(objects, 2560 * 1024 / 200, 1);
          ends.mark();
        });
        reader.join();
        const ThreadHeapsKb before = ThreadHeapsNow();
        ends.giveBack();
        if (ThreadHeapsNow().resident != before.resident) failed |= 1;
        if (KeptOfObjectsFreed() > 8 * 1024) failed |= 2;
        std::exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

// A thread other than the first fills a heap of its own with large arrays
// (the builder of a drawing's spatial index): with the heap kept on large
// pages, so are the arrays.  Asked for a drawing's room there (a drawing
// read on a thread), the thread has its own heap on large pages and the
// first thread's heap is not grown.  Each in a process of its own, whose
// threads' heaps are all fresh, with arrays of up to 32 MB made on the heap
// as they are once a room was asked for.
class AThreadsHeap : public ::testing::TestWithParam<bool> {};

TEST_P(AThreadsHeap, HoldsItsObjectsOnLargePages) {
  const bool asDrawingsRoom = GetParam();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int failed = 0;
        ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
        std::thread reader([&] {
          const auto breakBefore = reinterpret_cast<std::uintptr_t>(::sbrk(0));
          if (asDrawingsRoom) {
            if (KeepHeapOnLargePages(std::size_t{64} << 20) != 0) failed |= 1;  // no room on the first heap
            if (reinterpret_cast<std::uintptr_t>(::sbrk(0)) != breakBefore) failed |= 2;
          } else if (KeepThreadHeapOnLargePages() != SystemGivesLargePagesOnRequest()) {
            failed |= 4;
          }
          const long before = LargePagesKb();
          std::vector<std::unique_ptr<char[]>> arrays;
          for (int i = 0; i < 5; ++i) {
            arrays.emplace_back(new char[std::size_t{4} << 20]);
            std::memset(arrays.back().get(), 1, std::size_t{4} << 20);
          }
          const long large = LargePagesKb() - before;
          // 20 MB of arrays, of which at least 8 MB on large pages (none
          // where the system gives none)
          if (SystemGivesLargePagesOnRequest() ? large < 8 * 1024 : large != 0) failed |= 8;
        });
        reader.join();
        std::exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
}
INSTANTIATE_TEST_SUITE_P(LargePages, AThreadsHeap, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AskedForADrawingsRoom" : "KeptOnLargePages";
                         });

// A program that never asked for a room (its drawings all small) keeps its
// free pages when a drawing closes: the C library gives back the heap's
// top itself, and handing back the pages between live objects would make
// the next command fault each one in again.  Run in a process of its own,
// where no room was ever asked for.
// A command's room (a clip's new objects) is no drawing's: after it as
// well, the free pages stay for the next command.
class ClosingWithoutADrawingsRoom : public ::testing::TestWithParam<bool> {};

TEST_P(ClosingWithoutADrawingsRoom, KeepsTheFreePagesForTheNextCommand) {
  const bool commandRoom = GetParam();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (commandRoom) KeepHeapOnLargePages(std::size_t{64} << 20, RoomKept::ForTheNextCommands);
        std::vector<std::unique_ptr<char[]>> objects;
        for (int i = 0; i < 400000; ++i) {
          objects.emplace_back(new char[200]);
          std::memset(objects.back().get(), 1, 200);
        }
        // every hundredth kept: 80 MB of free pages between live objects
        for (std::size_t i = 0; i < objects.size(); ++i)
          if (i % 100) objects[i].reset();
        const long before = ProcessKb("/proc/self/status", "VmRSS:");
        GiveBackFreeMemory();
        const long given = before - ProcessKb("/proc/self/status", "VmRSS:");
        std::exit(given < 8 * 1024 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
INSTANTIATE_TEST_SUITE_P(LargePages, ClosingWithoutADrawingsRoom, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "AfterACommandsRoom" : "WithNoRoomAskedFor";
                         });

// A drawing closed gives its memory back: the resident size falls back
// near where it stood before the drawing's objects were made.
TEST(LargePages, MemoryIsGivenBackWhenADrawingCloses) {
  KeepHeapOnLargePages(std::size_t{128} << 20);
  const long before = ProcessKb("/proc/self/status", "VmRSS:");
  {
    std::vector<std::unique_ptr<char[]>> objects;
    for (int i = 0; i < 400000; ++i) {
      objects.emplace_back(new char[200]);
      std::memset(objects.back().get(), 1, 200);
    }
    EXPECT_GE(ProcessKb("/proc/self/status", "VmRSS:") - before, 60 * 1024) << "80 MB of objects";
  }
  GiveBackFreeMemory();
  EXPECT_LE(ProcessKb("/proc/self/status", "VmRSS:") - before, 16 * 1024);
}

// A large array brought in at once: its memory is resident (on large pages
// where the system gives them) before it is written, and what it held
// already stays, up to the bytes on either side that share its pages.
TEST(LargePages, AnArrayBroughtInIsResidentAndKeepsWhatItHeld) {
  constexpr std::size_t kBytes = std::size_t{24} << 20;
  constexpr std::size_t kEdge = 3000;  // shares a page with the array's ends
  // a mapping of its own: nothing of it is resident before
  auto* block = static_cast<unsigned char*>(std::malloc(kBytes + 2 * kEdge));
  ASSERT_NE(block, nullptr);
  unsigned char* const array = block + kEdge;
  std::memset(block, 0x5a, kEdge);
  std::memset(array + kBytes, 0xa5, kEdge);
  array[0] = 1;
  array[kBytes - 1] = 2;
  const long before = ProcessKb("/proc/self/status", "VmRSS:");
  const long hugeBefore = LargePagesKb();
  BringIn(array, kBytes);
  EXPECT_GE(ProcessKb("/proc/self/status", "VmRSS:") - before, 20 * 1024);
  if (SystemGivesLargePagesOnRequest()) {
    EXPECT_GE(LargePagesKb() - hugeBefore, 16 * 1024);
  }
  EXPECT_EQ(array[0], 1);
  EXPECT_EQ(array[kBytes - 1], 2);
  for (std::size_t i = 0; i < kEdge; ++i) {
    ASSERT_EQ(block[i], 0x5a) << i;
    ASSERT_EQ(array[kBytes + i], 0xa5) << i;
  }
  std::free(block);
}

// An array apart from the heap goes back to the system as it is freed,
// though the thread's heap it would otherwise lie in keeps its free memory
// (a drawing's room asked for) and other objects were made after it; a
// small one is the heap's, and holds what is written to it as well.  In a
// process of its own, on a thread whose heap is fresh.
TEST(LargePages, AnArrayApartGoesBackAsItIsFreed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        KeepHeapOnLargePages(std::size_t{64} << 20);
        int failed = 0;
        std::thread reader([&] {
          KeepThreadHeapOnLargePages();
          std::vector<double, ApartAllocator<double>> small(100, 1.5);
          auto array = std::make_unique<std::vector<double, ApartAllocator<double>>>(std::size_t{1} << 20, 2.5);
          std::vector<std::unique_ptr<char[]>> after;
          for (int i = 0; i < 1000; ++i) after.emplace_back(new char[200]());
          const long before = ProcessKb("/proc/self/status", "VmRSS:");
          array.reset();
          const long given = before - ProcessKb("/proc/self/status", "VmRSS:");
          if (given < 7 * 1024) failed |= 1;  // of 8 MB
          if (small[99] != 1.5) failed |= 2;
        });
        reader.join();
        std::exit(failed);
      },
      ::testing::ExitedWithCode(0), "");
}

// An array with room to grow keeps in memory only what has been written of
// it, on a thread whose heap is on large pages too (where the room would
// come in with the large page its written part ends in), and holds what is
// written as the array grows past its room.
TEST(LargePages, AnArraysRoomIsNotInMemoryTillItIsUsed) {
  constexpr std::size_t kPage = 4096;
  auto resident = [&](const void* p, std::size_t bytes) {
    const auto from = reinterpret_cast<std::uintptr_t>(p) / kPage * kPage;
    const std::size_t pages = (reinterpret_cast<std::uintptr_t>(p) + bytes - from + kPage - 1) / kPage;
    std::vector<unsigned char> in(pages);
    if (::mincore(reinterpret_cast<void*>(from), pages * kPage, in.data()) != 0) return std::size_t{0};
    return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) * kPage;
  };
  std::size_t written = 0, room = 0, small = 0;
  bool held = true;
  std::thread builder([&] {
    KeepThreadHeapOnLargePages();
    std::vector<std::uint64_t, RoomApartAllocator<std::uint64_t>> array;
    array.reserve(std::size_t{1} << 20);                                            // 8 MB
    for (std::uint64_t i = 0; i < (std::size_t{3} << 17); ++i) array.push_back(i);  // 3 MB written
    written = resident(array.data(), 3 * (std::size_t{1} << 20));
    room = resident(array.data() + array.size(), (array.capacity() - array.size()) * sizeof(std::uint64_t));
    for (const std::size_t full = array.capacity(); array.size() <= full;)
      array.push_back(array.size());  // past its room
    for (std::size_t i = 0; i < array.size(); ++i) held = held && array[i] == i;
    std::vector<int, RoomApartAllocator<int>> few(10, 7);  // the heap's
    small = few[9] == 7 ? few.size() : 0;
  });
  builder.join();
  EXPECT_EQ(written, std::size_t{3} << 20);
  EXPECT_LE(room, std::size_t{64} << 10) << "of 5 MB of room";
  EXPECT_TRUE(held);
  EXPECT_EQ(small, 10u);
}

// Memory brought in on one thread leaves the process's memory map free to
// change on another between its large pages: a block mapped and given back
// meanwhile waits at most for a step, not for the whole array (128 MB took
// some 200 ms to bring in on a virtual machine).  Where the system hands
// the memory over too fast to tell, nothing is asserted.
TEST(LargePages, BringingInLetsTheMemoryMapChangeMeanwhile) {
  constexpr std::size_t kBytes = std::size_t{128} << 20;
  void* array = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(array, MAP_FAILED);
  std::atomic<bool> done{false};
  const auto begun = std::chrono::steady_clock::now();
  std::thread bringer([&] {
    BringIn(array, kBytes);
    done = true;
  });
  std::chrono::steady_clock::duration longest{};
  int changes = 0;
  while (!done) {
    const auto start = std::chrono::steady_clock::now();
    void* block = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    ::munmap(block, 4096);
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
    ++changes;
  }
  bringer.join();
  const auto whole = std::chrono::steady_clock::now() - begun;
  EXPECT_GE(ProcessKb("/proc/self/status", "VmRSS:"), 120 * 1024) << "all of it brought in";
  ::munmap(array, kBytes);
  if (whole < std::chrono::milliseconds(200)) GTEST_SKIP() << "brought in too fast to tell";
  // a change waiting for the whole array would wait about as long as it took
  EXPECT_LT(longest * 2, whole) << changes << " changes of the map meanwhile";
}

}  // namespace
}  // namespace dravik::platform
