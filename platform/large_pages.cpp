#include "platform/large_pages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace dravik::platform {

namespace {
// Whether the system gives large pages to the room a program asks them for.
bool LargePagesOnRequest() {
  static const bool given = [] {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string modes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
  }();
  return given;
}

constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kLibraryPad = std::size_t{128} << 10;  // the C library's own step of growth

// Whether a room was asked for, which stops the C library giving back the
// heap's top by itself: only then has a closing drawing to give it back.
// A trim where none is held back hands back the free pages a program of
// small drawings uses again at once, and its next command takes a fault
// for each (a clip of ten thousand parcels ran four times as long).
std::atomic<bool> roomAskedFor{false};

// Whether the heaps keep their tops when freed (a room was set up), which
// only the setting of the C library's threshold of trimming below makes
// them do; the settings change under this lock.
constexpr int kKeptTop = 1 << 30;
std::atomic<bool> topsKept{false};
std::mutex settingsMutex;
std::size_t heapStep = kLibraryPad;  // the heaps' step of growth (SetHeapGrowthStep), under the lock

#if defined(__GLIBC__) && defined(M_TOP_PAD)
// The C library's step of a heap's growth, which it takes as an int.
void SetTopPad(std::size_t bytes) {
  ::mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(bytes, std::size_t{1} << 30)));
}
#endif
}  // namespace

namespace {
// Below a few megabytes the lookups cost nothing worth a room.
constexpr std::uintmax_t kSmall = std::uintmax_t{4} << 20;

// Whole large pages of room for `bytes`, never more than a gigabyte.
std::size_t WholeRoom(std::uintmax_t bytes) {
  constexpr std::uintmax_t kLargest = std::uintmax_t{1} << 30;
  const std::uintmax_t room = std::min(bytes, kLargest);
  return static_cast<std::size_t>((room + kLargePage - 1) / kLargePage * kLargePage);
}
}  // namespace

std::size_t HeapRoomForDrawing(std::uintmax_t fileBytes) {
  // A drawing's objects take about three times its file once read.
  if (fileBytes < kSmall) return 0;
  return WholeRoom(std::min<std::uintmax_t>(fileBytes, std::uintmax_t{1} << 40) * 3);
}

std::size_t HeapRoomForNewObjects(std::uintmax_t bytes) { return bytes < kSmall ? 0 : WholeRoom(bytes); }

namespace {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
// The C library's heaps for threads other than the first: mapped apart, each
// as large as twice the largest step of its mapping threshold and aligned to
// that size, so the heap an object lies in starts at its address rounded
// down to it.
constexpr std::uintptr_t kThreadHeap = std::uintptr_t{2} * 4 * 1024 * 1024 * sizeof(long);

// The start of the heap of its own that the calling thread's objects come
// from, or 0 where they come from the first thread's heap (the program's
// first thread, or a thread sharing that heap once the library gave every
// heap it keeps), which lies below the break.
std::uintptr_t ThreadHeapStart() {
  if (::gettid() == ::getpid()) return 0;
  void* probe = std::malloc(1);
  const auto at = reinterpret_cast<std::uintptr_t>(probe);
  std::free(probe);
  if (!probe || at < reinterpret_cast<std::uintptr_t>(::sbrk(0))) return 0;
  return at & ~(kThreadHeap - 1);
}

// The thread's heap starting at `start` (not 0) on large pages: the whole
// heap, the part not yet in use as well, for the library makes more of it
// usable as the thread's objects grow, and the flag stays with it.  Its
// first large page holds the library's own record of the heap, written
// before it could be marked, and would stay small pages, each a fault of
// its own and each a lookup as the objects on it are read: it is made a
// large page now, which on a virtual machine makes reading a large sheet
// some five per cent faster.  A system without the request (Linux 6.1)
// refuses it, and the page stays as it was.
#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;  // the request's number, which older C libraries' headers do not name
#endif
bool OnLargePages(std::uintptr_t start) {
  if (::madvise(reinterpret_cast<void*>(start), kThreadHeap, MADV_HUGEPAGE) != 0) return false;
  ::madvise(reinterpret_cast<void*>(start), kLargePage, kCollapse);  // refused: small pages, as before
  return true;
}
#endif
}  // namespace

bool KeepThreadHeapOnLargePages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (!LargePagesOnRequest()) return false;
  const std::uintptr_t start = ThreadHeapStart();
  return start != 0 && OnLargePages(start);
#else
  return false;
#endif
}

std::size_t KeepHeapOnLargePages(std::size_t room, RoomKept kept) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD) && defined(M_TRIM_THRESHOLD)
  if (room == 0) return 0;
  if (kept == RoomKept::UntilTheDrawingCloses) roomAskedFor = true;
  if (!LargePagesOnRequest()) return 0;
  const std::lock_guard lock(settingsMutex);
  // Freed, a heap's top stays (until GiveBackFreeMemory), so that the room
  // stays as it was set up.
  ::mallopt(M_TRIM_THRESHOLD, kKeptTop);
  topsKept = true;
  // Blocks of up to 32 MB (a command's arrays over the whole sheet) come
  // from the room as well, not from fresh memory of small pages.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // A thread with a heap of its own (a drawing read on a thread) has that
  // heap on large pages: the first thread's heap is not grown from there,
  // nor the library's step of growth changed under that thread's feet.
  if (const std::uintptr_t start = ThreadHeapStart(); start != 0) {
    OnLargePages(start);
    return 0;
  }
  constexpr std::size_t kBlock = kLibraryPad - 4096;  // below what the library maps apart
  // The heap grows once by the whole room: the C library takes the room as
  // the step of its next growth, which the blocks below bring about, and
  // goes back to its own step after.
  SetTopPad(room);
  const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  void* taken[8] = {};
  for (void*& p : taken) {
    p = std::malloc(kBlock);
    if (reinterpret_cast<std::uintptr_t>(::sbrk(0)) != before) break;
  }
  const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  SetTopPad(heapStep);
  std::size_t got = 0;
  const std::uintptr_t from = (before + kLargePage - 1) / kLargePage * kLargePage;
  const std::uintptr_t to = after / kLargePage * kLargePage;
  // a system without large pages on request refuses, and the room is an
  // ordinary heap's
  if (to > from && ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0) got = to - from;
  for (void* p : taken) std::free(p);
  return got;
#else
  (void)room;
  (void)kept;
  return 0;
#endif
}

std::size_t SetHeapGrowthStep(std::size_t bytes) {
#if defined(__GLIBC__) && defined(M_TOP_PAD)
  const std::lock_guard lock(settingsMutex);
  SetTopPad(bytes);
  return std::exchange(heapStep, bytes);
#else
  return bytes;
#endif
}

namespace {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD) && defined(M_TRIM_THRESHOLD)
// A mark is a block of a thread's heap large enough that freeing it has
// the C library look at that heap's top (as it does for no smaller block).
constexpr std::size_t kMark = std::size_t{64} << 10;

// The marks freed while the heaps keep nothing past their tops: the
// library then hands back to the system the memory of each mark's heap
// past its last object (its top), as it does with no room asked for; the
// heap itself stays as large, so that what a later thread takes from it
// changes no mapping.  Then the settings are back as they were.
void FreeGivingBackTops(void* const* marks, std::size_t n) {
  const std::lock_guard lock(settingsMutex);
  SetTopPad(0);
  ::mallopt(M_TRIM_THRESHOLD, 0);
  for (std::size_t i = 0; i < n; ++i) std::free(marks[i]);
  ::mallopt(M_TRIM_THRESHOLD, kKeptTop);
  SetTopPad(heapStep);
}
#endif
}  // namespace

ThreadHeapEnds::~ThreadHeapEnds() { giveBack(); }

// Where the mark ends, the heap's objects end (it is taken from the heap's
// top, where no free block of the heap is as large): what lies unused of
// the large page there is known.  A heap whose last large page lies mostly
// unused gives it back at once; the small pages of what is used there cost
// the walks over a drawing's objects less than the memory.
void ThreadHeapEnds::mark() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD) && defined(M_TRIM_THRESHOLD)
  if (!topsKept || !LargePagesOnRequest() || ThreadHeapStart() == 0) return;
  void* block = std::malloc(kMark);
  if (!block) return;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(block) + kMark;
  if ((kLargePage - end % kLargePage) % kLargePage >= kLargePage / 2) return FreeGivingBackTops(&block, 1);
  const std::lock_guard lock(mutex_);
  marks_.push_back(block);
#endif
}

void ThreadHeapEnds::giveBack() {
  const std::lock_guard lock(mutex_);
  if (marks_.empty()) return;
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(M_TOP_PAD) && defined(M_TRIM_THRESHOLD)
  FreeGivingBackTops(marks_.data(), marks_.size());
#endif
  marks_.clear();
}

void GiveBackFreeMemory() {
#if defined(__GLIBC__)
  if (roomAskedFor) ::malloc_trim(kLibraryPad);
#endif
}

namespace {
// below this, the heap's: a mapping of its own costs a change of the
// process's memory map and at least a page
constexpr std::size_t kApartFrom = std::size_t{64} << 10;
}  // namespace

void* AllocateApart(std::size_t bytes) {
  if (bytes < kApartFrom) return std::malloc(bytes ? bytes : 1);
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  BringIn(p, bytes);
  return p;
}

void* ReserveApart(std::size_t bytes) {
  if (bytes < kApartFrom) return std::malloc(bytes ? bytes : 1);
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef MADV_NOHUGEPAGE
  // where the system gives large pages unasked, a page begun would bring
  // in the room after it up to 2 MB
  ::madvise(p, bytes, MADV_NOHUGEPAGE);
#endif
  return p;
}

void FreeApart(void* p, std::size_t bytes) {
  if (!p) return;
  if (bytes < kApartFrom)
    std::free(p);
  else
    ::munmap(p, bytes);
}

namespace {
std::size_t WholeLargePages(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }
}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (bytes == 0 || bytes > (std::size_t{1} << 40)) return nullptr;
  const std::size_t size = WholeLargePages(bytes);
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  // Mapped a large page more than asked for, and trimmed to a block that
  // starts on a large page's boundary: only whole, aligned large pages are
  // given as such.
  void* mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto base = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t start = (base + kLargePage - 1) / kLargePage * kLargePage;
  if (start > base) ::munmap(mapped, start - base);
  if (const std::uintptr_t tail = base + size + kLargePage - (start + size); tail > 0)
    ::munmap(reinterpret_cast<void*>(start + size), tail);
  void* block = reinterpret_cast<void*>(start);
  if (LargePagesOnRequest()) ::madvise(block, size, MADV_HUGEPAGE);  // refused: ordinary pages
  return block;
#else
  return std::aligned_alloc(kLargePage, size);
#endif
}

void BringIn(void* p, std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
  const auto from = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t to = from + bytes;
  const std::uintptr_t largeFrom = (from + kLargePage - 1) / kLargePage * kLargePage;
  const std::uintptr_t largeTo = to / kLargePage * kLargePage;
  if (largeTo > largeFrom && LargePagesOnRequest())
    ::madvise(reinterpret_cast<void*>(largeFrom), largeTo - largeFrom, MADV_HUGEPAGE);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t pageTo = (to + page - 1) / page * page;
  for (std::uintptr_t at = from / page * page; at < pageTo;) {
    const std::uintptr_t next = std::min<std::uintptr_t>(pageTo, (at / kLargePage + 1) * kLargePage);
    ::madvise(reinterpret_cast<void*>(at), next - at, MADV_POPULATE_WRITE);
    at = next;
  }
#else
  (void)p;
  (void)bytes;
#endif
}

void FreeLargeBlock(void* p, std::size_t bytes) {
  if (!p) return;
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  ::munmap(p, WholeLargePages(bytes));
#else
  (void)bytes;
  std::free(p);
#endif
}

}  // namespace dravik::platform
