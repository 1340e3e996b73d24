#include "cad/db/drawing_readers.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace dravik::cad {

namespace {

// Touched on the program's thread only; the count lets the many callers of
// PauseDrawingReaders (every automation call) pass at the cost of a load.
std::vector<DrawingReader*>& Readers() {
  static std::vector<DrawingReader*> readers;
  return readers;
}
std::atomic<int> registered{0};

}  // namespace

void AddDrawingReader(DrawingReader* reader) {
  auto& r = Readers();
  if (std::find(r.begin(), r.end(), reader) != r.end()) return;
  r.push_back(reader);
  registered.store(static_cast<int>(r.size()), std::memory_order_relaxed);
}

void RemoveDrawingReader(DrawingReader* reader) {
  auto& r = Readers();
  r.erase(std::remove(r.begin(), r.end(), reader), r.end());
  registered.store(static_cast<int>(r.size()), std::memory_order_relaxed);
}

void PauseDrawingReaders() {
  if (registered.load(std::memory_order_relaxed) == 0) return;
  // A reader may unregister itself as it stops.
  const std::vector<DrawingReader*> now = Readers();
  for (DrawingReader* reader : now) reader->Pause();
}

}  // namespace dravik::cad
