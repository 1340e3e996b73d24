// What the system says of the test process's memory: for the tests of
// memory kept on large pages and brought in ahead.
#pragma once

#include <string>

namespace dravik::testsupport {

// Whether the system gives large pages to memory a program asks them for.
bool SystemGivesLargePagesOnRequest();

// Kilobytes of the process's memory as the system counts them: a line of
// /proc/self/smaps_rollup ("AnonHugePages:") or /proc/self/status
// ("VmRSS:", "RssAnon:", "VmSize:").  A line missing fails the test and
// reads -1.
long ProcessKb(const char* file, const std::string& key);

// The process's memory on large pages, in kilobytes.
inline long LargePagesKb() { return ProcessKb("/proc/self/smaps_rollup", "AnonHugePages:"); }

// The heaps the C library gives threads other than the first (each mapped
// apart, 64 MB of address space aligned to its size): what the system
// keeps of them in memory and what the library counts as in use in them
// (its objects and their headers), in kilobytes.  What lies between is
// free memory the heaps keep: their tops' pages in memory and the holes
// among their objects.
struct ThreadHeapsKb {
  long resident = 0;
  long inUse = 0;
};
ThreadHeapsKb ThreadHeapsNow();

}  // namespace dravik::testsupport
