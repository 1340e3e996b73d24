// The program's heap on large pages.  A drawing's objects lie spread over
// tens of megabytes, and a command that touches a few of them at each of
// its many steps (a clip of ten thousand parcels: each parcel's entity, its
// records, the handle index, the new region) meets most of them on a page
// the processor has to look up again: with pages of 4 KB it spends more time
// on the lookups than on the work.  Pages of 2 MB cover the same objects
// with a few hundred entries.
#pragma once

#include <cstddef>

namespace dravik::platform {

// Sets up room for the heap that the system backs with large pages as it is
// first used, where the system gives them on request (Linux's transparent
// huge pages, "madvise" or "always"); elsewhere it does nothing.  The room
// is address space only: memory is taken as the heap comes to use it.  The
// top of the heap is then kept when freed, not handed back, so that the
// room stays as it was set up.  Called first thing by a program, once;
// returns the bytes of room set up (0 when there is none).
std::size_t KeepHeapOnLargePages();

}  // namespace dravik::platform
