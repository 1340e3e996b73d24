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

}  // namespace dravik::testsupport
