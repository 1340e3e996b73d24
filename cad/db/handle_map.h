// Handle -> entity lookup of the drawing: an open-addressing hash table
// (linear probing), one array and no allocation per entry, since a
// drawing holds a hundred thousand entities and more.
//
// Handles come from the file, so a file could choose them to land in one
// slot (or one bucket of a standard container) and make every lookup walk
// them all.  Slots are therefore found by a hash keyed with a secret the
// process draws when it starts: no file can know where its handles land.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "cad/db/threads.h"
#include "cad/db/types.h"
#include "platform/large_pages.h"

namespace dravik::cad {

class Entity;

/// The process's secret for hashing handles (drawn once, at first use).
std::uint64_t handleHashKey();

/// A handle's hash keyed with the process's secret: a bijection of the
/// 64-bit handles whose every bit depends on every bit of the handle and of
/// the key.  Also the hasher of standard containers keyed by handles read
/// from a file (`std::unordered_map<Handle, T, HandleHash>`).
struct HandleHash {
  std::uint64_t key = handleHashKey();
  std::size_t operator()(Handle h) const noexcept {
    std::uint64_t x = h ^ key;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= (key | 1);
    x ^= x >> 29;
    return static_cast<std::size_t>(x);
  }
};

// A table's slots, all zero (free) when made.  A large table is taken from
// the system as pages brought in by one call (filling it slot by slot
// would fault each of its pages in on its own), large pages where the
// system has them: a drawing's load enters every entity at a place of
// its own in the table, and with small pages nearly each of those
// steps would first have to look up where its page lies.
template <class Slot>
class ZeroedSlots {
 public:
  ZeroedSlots() = default;
  explicit ZeroedSlots(std::size_t n, std::size_t threads = 1) : n_(n) {
    const std::size_t bytes = n * sizeof(Slot);
    if (bytes >= kMapped) {
      void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p != MAP_FAILED) {
        // neither is needed: without them the pages come as they are touched
#ifdef MADV_HUGEPAGE
        ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
        // pieces of whole large pages, at most one a thread
        constexpr std::size_t kLargePage = std::size_t{2} << 20;
        const std::size_t piece =
            (bytes / std::max<std::size_t>(threads, 1) + kLargePage - 1) / kLargePage * kLargePage;
        onThreads((bytes + piece - 1) / piece, [&](std::size_t k) {
          const std::size_t from = k * piece;
          platform::BringIn(static_cast<char*>(p) + from, std::min(piece, bytes - from));
        });
        p_ = static_cast<Slot*>(p);
        mapped_ = true;
        return;
      }
    }
    p_ = static_cast<Slot*>(std::calloc(n, sizeof(Slot)));
    if (!p_) throw std::bad_alloc();
  }
  ZeroedSlots(ZeroedSlots&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)), mapped_(std::exchange(o.mapped_, false)) {}
  ZeroedSlots& operator=(ZeroedSlots&& o) noexcept {
    ZeroedSlots(std::move(o)).swap(*this);
    return *this;
  }
  ~ZeroedSlots() {
    if (mapped_)
      ::munmap(p_, n_ * sizeof(Slot));
    else
      std::free(p_);
  }
  void swap(ZeroedSlots& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    std::swap(mapped_, o.mapped_);
  }
  bool empty() const { return n_ == 0; }
  std::size_t size() const { return n_; }
  Slot& operator[](std::size_t i) { return p_[i]; }
  const Slot& operator[](std::size_t i) const { return p_[i]; }
  const Slot* begin() const { return p_; }
  const Slot* end() const { return p_ + n_; }

 private:
  static constexpr std::size_t kMapped = 256u << 10;
  Slot* p_ = nullptr;
  std::size_t n_ = 0;
  bool mapped_ = false;
};

// Sixteen handles in a row take sixteen slots in a row, the run placed by
// the keyed hash: the entities a command makes get handles one after
// another, and finding their slots then reads one or two lines of memory,
// not one each.  A file can choose which of its handles share a run, not
// where runs land.  `mask` is the table's size less one (a power of two).
inline std::size_t HandleSlot(const HandleHash& hash, Handle h, std::size_t mask) {
  return ((hash(h >> 4) << 4) | (h & 15)) & mask;
}

/// Handles 0 and FFFFFFFFFFFFFFFF are never kept: the drawing gives
/// neither to an object (the last one marks an erased slot).
class HandleMap {
 public:
  Entity* get(Handle h) const {
    if (slots_.empty() || h == 0 || h == kTomb) return nullptr;
    for (std::size_t i = index(h);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.key == h) return s.value;
      if (s.key == 0) return nullptr;
    }
  }
  bool contains(Handle h) const { return get(h) != nullptr; }
  /// The entries the table holds.
  std::size_t size() const { return live_; }
  /// The slots the table holds (entries, tombstones and free ones).
  std::size_t capacity() const { return slots_.size(); }
  void set(Handle h, Entity* e) {
    if (h == 0 || h == kTomb) return;
    if ((used_ + 1) * 2 > slots_.size()) grow(roomFor(live_ + 1));
    std::size_t tomb = SIZE_MAX;
    for (std::size_t i = index(h);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.key == h) {
        s.value = e;
        return;
      }
      if (s.key == kTomb && tomb == SIZE_MAX) tomb = i;
      if (s.key == 0) {
        Slot& dst = tomb != SIZE_MAX ? slots_[tomb] : s;
        if (tomb == SIZE_MAX) ++used_;
        ++live_;
        dst = {h, e};
        return;
      }
    }
  }
  void erase(Handle h) {
    if (slots_.empty() || h == 0 || h == kTomb) return;
    for (std::size_t i = index(h);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.key == h) {
        s = {kTomb, nullptr};
        --live_;
        return;
      }
      if (s.key == 0) return;
    }
  }
  // Forgets every entry and gives the table back.
  void clear() {
    slots_ = Slots();
    mask_ = 0;
    used_ = 0;
    live_ = 0;
  }
  /// Room for `n` entries.  A large table's memory is brought in by up to
  /// `threads` threads, a piece each: fresh memory costs the system more
  /// to hand over than anything done with it, and a drawing's index of a
  /// hundred thousand entities takes megabytes of it.
  void reserve(std::size_t n, std::size_t threads = 1) {
    if (const std::size_t cap = SlotsFor(n); cap > slots_.size()) grow(cap, threads);
  }
  /// The slots a table reserved for `n` entries has.
  static std::size_t SlotsFor(std::size_t n) {
    std::size_t cap = 64;
    while (cap < n * 2) cap *= 2;
    return cap;
  }

  /// Entering from several threads at once, for the index of a large
  /// drawing (each entry a cache miss in the table, and one in the entity
  /// its handle is read from).  Between begin and finish() nothing else
  /// reads or changes the table; enter() may be called from any thread.
  /// Every handle entered is in the table neither before nor twice.
  ///
  /// The table is not grown meanwhile: enter() takes an entry only while
  /// the table is at most half full, as set() keeps it, and puts the rest
  /// aside, which finish() enters with set() once the threads are done.
  /// Room reserved for them all (reserve) makes that never happen; a
  /// table that filled would otherwise leave a thread probing for a free
  /// slot forever.
  class Concurrent {
   public:
    explicit Concurrent(HandleMap& map)
        : map_(map), room_(map.slots_.size() / 2 > map.used_ ? map.slots_.size() / 2 - map.used_ : 0) {}
    void enter(Handle h, Entity* e) {
      if (h == 0 || h == kTomb) return;
      if (taken_.fetch_add(1, std::memory_order_relaxed) >= room_) {
        const std::lock_guard lock(asideMutex_);
        aside_.emplace_back(h, e);
        return;
      }
      for (std::size_t i = map_.index(h);; i = (i + 1) & map_.mask_) {
        Slot& s = map_.slots_[i];
        Handle free = 0;
        if (std::atomic_ref<Handle>(s.key).compare_exchange_strong(free, h, std::memory_order_relaxed)) {
          s.value = e;
          return;
        }
      }
    }
    /// The entries counted in, and those put aside entered, once the
    /// threads that entered them are done (till then the table's counts
    /// leave them out).  Returns how many were put aside.
    std::size_t finish() {
      const std::size_t entered = std::min(taken_.exchange(0), room_);
      map_.used_ += entered;
      map_.live_ += entered;
      for (const auto& [h, e] : aside_) map_.set(h, e);
      return std::exchange(aside_, {}).size();
    }
    Concurrent(const Concurrent&) = delete;
    Concurrent& operator=(const Concurrent&) = delete;

   private:
    HandleMap& map_;
    const std::size_t room_;             // entries the table takes before it is half full
    std::atomic<std::size_t> taken_{0};  // entries offered (those from room_ on put aside)
    std::mutex asideMutex_;
    std::vector<std::pair<Handle, Entity*>> aside_;
  };

 private:
  struct Slot {
    Handle key = 0;  // 0 free, kTomb erased
    Entity* value = nullptr;
  };
  using Slots = ZeroedSlots<Slot>;
  static constexpr Handle kTomb = ~Handle{0};
  std::size_t index(Handle h) const { return HandleSlot(hash_, h, mask_); }
  // A table is full when half its slots are taken (entries and
  // tombstones): sixteen handles in a row share a run of slots, so the
  // probing goes by runs, and a fuller table makes a new handle walk many
  // runs to the free slot that tells it is not there.  A full table takes
  // for `live` entries the size it has when they fill at most a quarter of
  // it, the rest being tombstones (a command that makes and erases its
  // working entities by the hundred thousand would otherwise double the
  // table again and again for the few that stay), else twice that.
  std::size_t roomFor(std::size_t live) const {
    if (slots_.empty()) return 64;
    return live * 4 <= slots_.size() ? slots_.size() : slots_.size() * 2;
  }
  void grow(std::size_t cap, std::size_t threads = 1) {
    if (cap == slots_.size()) return sweepTombstones();
    Slots old = std::exchange(slots_, Slots(cap, threads));
    mask_ = cap - 1;
    used_ = 0;
    live_ = 0;
    for (const Slot& s : old)
      if (s.key != 0 && s.key != kTomb) set(s.key, s.value);
  }
  // The table rebuilt at its size in the memory it has: a command that
  // makes and erases its working entities by the hundred thousand rebuilds
  // it every few thousand of them, and a fresh table each time is memory
  // the system must clear and hand over again.  Tombstones become free
  // slots; then every entry, in the order of the slots from a slot that
  // was free before (no entry's probe runs across it), is taken out and
  // put back at the first free slot from its home, which lies on the way
  // it was found before: at its place or before it.  An entry thus never
  // passes over a free slot, and none put back loses its way, since only
  // slots after it are freed.
  void sweepTombstones() {
    std::size_t start = 0;
    while (slots_[start].key != 0) ++start;  // at most half the slots are taken
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].key == kTomb) slots_[i] = {};
    used_ = live_;
    for (std::size_t n = 1; n < slots_.size(); ++n) {
      const std::size_t at = (start + n) & mask_;
      const Slot entry = slots_[at];
      if (entry.key == 0) continue;
      std::size_t to = index(entry.key);
      while (slots_[to].key != 0 && to != at) to = (to + 1) & mask_;
      if (to == at) continue;
      slots_[to] = entry;
      slots_[at] = {};
    }
  }
  HandleHash hash_;
  Slots slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;  // slots not free (entries and tombstones)
  std::size_t live_ = 0;  // entries
};

/// A set of handles: the undo log notes each entity a command changes
/// once, and a check that colours every polyline of a sheet changes fifty
/// thousand; a standard set's node a handle cost more than the change.
/// Its table holds the handles alone, half the memory of a map's (a
/// handle is never taken out of a set but with all the others).  It keeps
/// handles 0 and FFFFFFFFFFFFFFFF too.
class HandleSet {
 public:
  /// True when `h` was not in the set before.
  bool insert(Handle h) {
    if (h == 0 || h == ~Handle{0}) {
      bool& in = h == 0 ? zero_ : last_;
      return !std::exchange(in, true);
    }
    if ((size_ + 1) * 2 > keys_.size()) grow();
    for (std::size_t i = HandleSlot(hash_, h, mask_);; i = (i + 1) & mask_) {
      Handle& k = keys_[i];
      if (k == h) return false;
      if (k == 0) {
        k = h;
        ++size_;
        return true;
      }
    }
  }
  bool contains(Handle h) const {
    if (h == 0) return zero_;
    if (h == ~Handle{0}) return last_;
    if (keys_.empty()) return false;
    for (std::size_t i = HandleSlot(hash_, h, mask_);; i = (i + 1) & mask_) {
      if (keys_[i] == h) return true;
      if (keys_[i] == 0) return false;
    }
  }
  /// Forgets every handle and gives the table back.
  void clear() {
    keys_ = ZeroedSlots<Handle>();
    mask_ = 0;
    size_ = 0;
    zero_ = last_ = false;
  }

 private:
  // at most half full, as HandleMap's table
  void grow() {
    const std::size_t cap = std::max<std::size_t>(64, keys_.size() * 2);
    ZeroedSlots<Handle> old = std::exchange(keys_, ZeroedSlots<Handle>(cap));
    mask_ = cap - 1;
    for (const Handle h : old) {
      if (h == 0) continue;
      std::size_t i = HandleSlot(hash_, h, mask_);
      while (keys_[i] != 0) i = (i + 1) & mask_;
      keys_[i] = h;
    }
  }
  HandleHash hash_;
  ZeroedSlots<Handle> keys_;  // 0 free
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
  bool zero_ = false, last_ = false;
};

}  // namespace dravik::cad
