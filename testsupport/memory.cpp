/*
 * Measures memory from the kernel's text files and from the C library's own malloc_info report.
 * ThreadHeapsNow joins the two views: the memory map gives what is resident, the library's report
 * what is in use. They are taken one after the other, not as one snapshot.
 */
#include "testsupport/memory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

namespace dravik::testsupport {

bool SystemGivesLargePagesOnRequest() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string modes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The kernel brackets the mode in force, as in "always [madvise] never", so the brackets are
  // part of the search. An unreadable file gives false.
  return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

// The key must open the line. For "VmRSS:" and "VmRSS:   1234 kB", atol skips the blanks and stops
// at the unit, giving 1234.
long ProcessKb(const char* file, const std::string& key) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  ADD_FAILURE() << "no " << key << " in " << file;
  return -1;
}

ThreadHeapsKb ThreadHeapsNow() {
  ThreadHeapsKb kb;
  // the heaps in the memory map: a part in use from an address aligned to
  // the heap's size, the rest of the 64 MB reserved without access
  constexpr std::uintptr_t kHeap = std::uintptr_t{64} << 20;
  struct Mapping {
    std::uintptr_t from = 0, to = 0;
    std::string access;
    long rss = 0;
  };
  std::vector<Mapping> maps;
  std::ifstream smaps("/proc/self/smaps");
  // Matches the line that opens a mapping: from, to, access, three skipped fields, then a name
  // that is empty for anonymous memory.
  const std::regex head(R"(^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$)");
  for (std::string line; std::getline(smaps, line);) {
    std::smatch m;
    if (std::regex_match(line, m, head)) {
      maps.push_back({std::stoull(m[1], nullptr, 16), std::stoull(m[2], nullptr, 16), m[3], 0});
      if (!m[4].str().empty()) maps.back().access.clear();  // a file's or the system's: no heap
    } else if (line.rfind("Rss:", 0) == 0 && !maps.empty()) {
      maps.back().rss = std::atol(line.c_str() + 4);
    }
  }
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const Mapping& m = maps[i];
    if (m.access != "rw-p" || m.from % kHeap != 0) continue;
    // A fully grown heap is one 64 MB mapping. Otherwise two neighbours must fill it: 132 KB of
    // "rw-p" followed by 65404 KB of "---p" make 65536 KB.
    const bool whole = m.to - m.from == kHeap;
    const bool withRest = i + 1 < maps.size() && maps[i + 1].from == m.to && maps[i + 1].access == "---p" &&
                          maps[i + 1].to == m.from + kHeap;
    if (whole || withRest) kb.resident += m.rss;
  }
  // what the library counts in each heap but the first thread's
  char* text = nullptr;
  std::size_t size = 0;
  if (std::FILE* out = ::open_memstream(&text, &size)) {
    ::malloc_info(0, out);
    // text and size are final only after fclose; the buffer is then copied and freed.
    std::fclose(out);
  }
  std::istringstream info(text ? std::string(text, size) : std::string());
  std::free(text);
  const std::regex heap(R"re(<heap nr="(\d+)">)re"),
      fastOrRest(R"re(<total type="(fast|rest)" count="\d+" size="(\d+)"/>)re"),
      current(R"re(<system type="current" size="(\d+)"/>)re");
  // In use is the heap's current size less its free chunks: 135168 - 0 (fast) - 4096 (rest) =
  // 131072 bytes, 128 KB. Heap 0 is passed over, and with nr back at -1 the report's closing
  // totals are not counted.
  long nr = -1, bytes = 0;
  for (std::string line; std::getline(info, line);) {
    std::smatch m;
    if (std::regex_search(line, m, heap)) {
      nr = std::stol(m[1]);
    } else if (nr >= 1 && std::regex_search(line, m, fastOrRest)) {
      bytes -= std::stol(m[2]);
    } else if (nr >= 1 && std::regex_search(line, m, current)) {
      bytes += std::stol(m[1]);
      nr = -1;  // the heap's last line of interest
    }
  }
  kb.inUse = bytes / 1024;
  return kb;
}

}  // namespace dravik::testsupport
