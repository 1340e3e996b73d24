#include "platform/large_pages.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace dravik::platform {

namespace {
// Whether the system gives large pages to the room a program asks them for.
bool LargePagesOnRequest() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string modes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}
}  // namespace

std::size_t KeepHeapOnLargePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD) && defined(M_TRIM_THRESHOLD)
  static std::size_t room = []() -> std::size_t {
    if (!LargePagesOnRequest()) return 0;
    constexpr std::size_t kRoom = std::size_t{512} << 20;  // address space; a large drawing's heap stays inside it
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    constexpr std::size_t kLibraryPad = std::size_t{128} << 10;  // the C library's own step of growth
    constexpr std::size_t kBlock = kLibraryPad - 4096;           // below what the library maps apart
    // The heap grows once by the whole room: the C library takes the
    // room as the step of its next growth, which the blocks below bring
    // about, and goes back to its own step after.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_TOP_PAD, static_cast<int>(kRoom));
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    void* taken[8] = {};
    for (void*& p : taken) {
      p = std::malloc(kBlock);
      if (reinterpret_cast<std::uintptr_t>(::sbrk(0)) != before) break;
    }
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    ::mallopt(M_TOP_PAD, static_cast<int>(kLibraryPad));
    std::size_t got = 0;
    const std::uintptr_t from = (before + kLargePage - 1) / kLargePage * kLargePage;
    const std::uintptr_t to = after / kLargePage * kLargePage;
    // a system without large pages on request refuses, and the room is an
    // ordinary heap's
    if (to > from && ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0) got = to - from;
    for (void* p : taken) std::free(p);
    return got;
  }();
  return room;
#else
  return 0;
#endif
}

}  // namespace dravik::platform
