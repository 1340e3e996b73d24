// The program's heap on large pages.  A drawing's objects lie spread over
// tens of megabytes, and a command that touches a few of them at each of
// its many steps (a clip of ten thousand parcels: each parcel's entity, its
// records, the handle index, the new region) meets most of them on a page
// the processor has to look up again: with pages of 4 KB it spends more time
// on the lookups than on the work.  Pages of 2 MB cover the same objects
// with a few hundred entries.
//
// The room is set up as a drawing is read, as large as the drawing calls
// for, and given back when a drawing closes: a program that never opens a
// large drawing takes no more address space than the C library's heap, and
// one that closed a large drawing does not keep its peak.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace dravik::platform {

// The room a drawing of `fileBytes` on disk calls for: about what its
// objects take once read (a few times the file), none for a small one.
std::size_t HeapRoomForDrawing(std::uintmax_t fileBytes);

// The room a command about to make about `bytes` of new objects calls for
// (a clip of ten thousand parcels: each one's new outline, the pieces it was
// made from and their undo copies), none for a small one.  Those objects
// come from fresh memory, a fault for each small page they land on.
std::size_t HeapRoomForNewObjects(std::uintmax_t bytes);

// Who gives a room's memory back.
enum class RoomKept {
  // A drawing's: GiveBackFreeMemory, when a drawing closes, hands back the
  // heap's free memory, so that a large drawing closed leaves no peak.
  UntilTheDrawingCloses,
  // A command's: its freed pages stay in for the commands after, whose new
  // objects land on them without a fault each (the next clip's on the same
  // pages); it makes closing a drawing hand back nothing.
  ForTheNextCommands,
};

// Sets up at least `room` bytes at the top of the heap that the system
// backs with large pages as they are first used, where it gives them on
// request (Linux's transparent huge pages, "madvise" or "always"); elsewhere
// it does nothing.  The room is address space only: memory is taken as the
// heap comes to use it, and the top of the heap is kept when freed (until
// GiveBackFreeMemory, for a drawing's room).  A heap that can hand out its
// first megabyte or so from free memory of its own (a drawing closed, a
// command's room kept) is not grown: no room is set up then, and what that
// memory does not hold lands on ordinary pages.  The room is on the heap of
// the program's first thread; called on a thread with a heap of its own (a
// drawing read on a thread), it has that heap on large pages instead, as
// KeepThreadHeapOnLargePages does, and sets up no room.  Returns the bytes
// of room on large pages set up by this call (0 when none was set up or the
// system gives none).
std::size_t KeepHeapOnLargePages(std::size_t room, RoomKept kept = RoomKept::UntilTheDrawingCloses);

// Has the heap the calling thread's objects come from backed by large pages
// as it grows, where the system gives them on request.  The C library gives
// each thread but the program's first a heap of its own, mapped apart (up
// to 64 MB each); a thread that fills tens of megabytes of it (a reader of
// a large drawing, the builder of its spatial index) would otherwise take a
// fault for each small page, each of which costs far more on a virtual
// machine than the work that fills it.  The library makes more of such a
// heap usable in steps as it fills, and only large pages wholly inside what
// is usable come as large pages: it serves a heap that grows by megabytes
// at a time (large arrays, or room made ahead of the objects that fill it).
// The heap's first large page, which the library wrote before it could be
// asked for large pages, is made one at once.  Called again as the
// thread's heap grows, it takes in the heap the thread now uses.  The
// first thread's heap is left to KeepHeapOnLargePages.  Returns whether a
// thread's heap was set up.
bool KeepThreadHeapOnLargePages();

// Sets the step by which the heaps grow when they must (M_TOP_PAD of the
// C library, its own 128 KB unless asked otherwise): a drawing's readers
// have it megabytes while they read, so that the memory map changes
// seldom.  Returns the step it replaces, to be set again after.
std::size_t SetHeapGrowthStep(std::size_t bytes);

// The ends of the heaps of threads that are done filling them (a drawing's
// readers, each with a heap of its own on large pages).  Such a heap's
// objects end inside a large page, of which the system keeps the whole 2 MB
// in memory, the part past the last object too, and nothing fills it once
// the thread is done.  Each thread marks its heap's end as it finishes
// (mark, on that thread), and the part of the large page past its objects
// goes back to the system, as a heap gives back its top by itself where no
// drawing's room asked it to keep it: what is used of that large page is
// then small pages, slower to walk over.  So a heap whose last large page
// lies mostly unused gives it back at once, and the others when giveBack
// is called, once they are all done and a drawing just read has been
// walked over (or when the ends go).  Only where a drawing's room keeps
// the heaps' tops and the system gives large pages on request is anything
// marked.  The library's settings are the process's for the moment of a
// giving back, so that another heap freed into meanwhile may give back its
// end as well.
class ThreadHeapEnds {
 public:
  ThreadHeapEnds() = default;
  ~ThreadHeapEnds();
  ThreadHeapEnds(const ThreadHeapEnds&) = delete;
  ThreadHeapEnds& operator=(const ThreadHeapEnds&) = delete;
  // On the thread whose heap's end it marks, as it finishes (several
  // threads at once).
  void mark();
  // Gives back the ends of the heaps marked and not given back yet.
  void giveBack();

 private:
  std::mutex mutex_;
  std::vector<void*> marks_;
};

// Hands the heap's free memory back to the system: called when a drawing
// closes.  Only once a room was asked for, which stops the C library giving
// back the heap's top by itself; before, the free pages stay for the next
// command.
void GiveBackFreeMemory();

// Memory apart from the heap, for an array that is freed while the
// objects made beside it live on (the boxes a reader measures, once the
// spatial index holds its own): freed, it goes back to the system at once,
// where a block freed in a heap stays in as long as the heap lives.
// Brought in as it is made, as BringIn brings memory in (a call for each
// large page, not a fault for each small one): for an array made at its
// size and written whole.  A small array is the heap's.
void* AllocateApart(std::size_t bytes);
void FreeApart(void* p, std::size_t bytes);

// Memory apart from the heap for an array made with room to grow (a
// drawing's spatial index keeps a quarter more slots than it holds, for
// what a session adds): its pages come as they are first written, small
// ones, so that the room costs nothing until it is used.  On a heap of
// large pages (the thread's that builds the index) the system would keep
// it in memory with the large page it begins in.  FreeApart gives it back;
// a small array is the heap's.
void* ReserveApart(std::size_t bytes);

// An allocator of arrays apart from the heap, taken by `Take`.
template <class T, void* (*Take)(std::size_t) = AllocateApart>
struct ApartAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = ApartAllocator<U, Take>;
  };
  ApartAllocator() = default;
  template <class U>
  ApartAllocator(const ApartAllocator<U, Take>&) {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    if (void* p = Take(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t n) { FreeApart(p, n * sizeof(T)); }
  friend bool operator==(const ApartAllocator&, const ApartAllocator&) { return true; }
};
// Arrays with room to grow (ReserveApart).
template <class T>
using RoomApartAllocator = ApartAllocator<T, ReserveApart>;

// A block of at least `bytes` apart from the heap, on large pages as it is
// first written where the system gives them on request (a picture of the
// drawing window: a few faults of 2 MB instead of hundreds of 4 KB, each of
// which costs far more on a virtual machine); nullptr when the system has
// no memory for it.  FreeLargeBlock(p, bytes) gives it back.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* p, std::size_t bytes);

// Brings in the memory of [p, p + bytes) at once, on large pages where the
// system gives them (the whole large pages inside it): for a large array
// about to be written that would otherwise take a fault for each small
// page, each of which costs far more on a virtual machine.  Memory already
// in is left as it is; a system that refuses leaves it to the faults.
// It is brought in a large page at a time: the system holds the process's
// memory map for each call, and whatever would change the map meanwhile (a
// thread started, a block mapped or given back) waits, with every page
// fault of the other threads behind it, until the call is done.
void BringIn(void* p, std::size_t bytes);

}  // namespace dravik::platform
