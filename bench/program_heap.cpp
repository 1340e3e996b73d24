// Every benchmark program keeps its heap as the dravik program does (on
// large pages), so that what it measures is what a sitting of the program
// does; the peers measured as rows of the same program share that heap.
#include "platform/large_pages.h"

namespace {
const std::size_t kHeapRoom = dravik::platform::KeepHeapOnLargePages();
}  // namespace
