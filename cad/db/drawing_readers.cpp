/*
 * Keeps the list of readers at work on drawings and ends the program when a drawing changes under
 * one of them. Adding a reader makes its drawing ready first, then raises the drawing's own count,
 * which its check uses, and the total that PauseDrawingReaders() looks at; removing it lowers
 * both. ChangedUnderReaders() passes a breach to the installed handler and aborts if that returns.
 */
#include "cad/db/drawing_readers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace dravik::cad {

namespace {

struct Registered {
  DrawingReader* reader;
  Drawing* drawing;
};

// Touched on the program's thread only; the count lets the many callers of
// PauseDrawingReaders (every automation call) pass at the cost of a load.
std::vector<Registered>& Readers() {
  static std::vector<Registered> readers;
  return readers;
}
std::atomic<int> registered{0};

void AbortChangedUnderReaders(const char* what, int readers) {
  std::fprintf(stderr,
               "dravik: %s changed a drawing while %d reader(s) of it ran on other threads; "
               "PauseDrawingReaders() must come first (cad/db/drawing_readers.h)\n",
               what, readers);
  std::abort();
}
std::atomic<ChangedUnderReadersHandler> handler{&AbortChangedUnderReaders};

}  // namespace

void ChangedUnderReaders(const char* what, int readers) {
  handler.load()(what, readers);
  std::abort();  // a handler that returned
}

void ExpectNoReadersOf(const Drawing* d, const char* what) {
  if (d) d->expectNoReaders(what);
}

ChangedUnderReadersHandler SetChangedUnderReadersHandler(ChangedUnderReadersHandler h) {
  // Null puts the default handler back, so there is one to call at any time.
  return handler.exchange(h ? h : &AbortChangedUnderReaders);
}

void AddDrawingReader(DrawingReader* reader, Drawing& d) {
  auto& r = Readers();
  // Adding the same reader twice must not raise the count twice, since one removal takes it down
  // by one only.
  if (std::any_of(r.begin(), r.end(), [&](const Registered& x) { return x.reader == reader; })) return;
  d.readyForReaders();
  r.push_back({reader, &d});
  d.readers_.fetch_add(1, std::memory_order_relaxed);
  registered.store(static_cast<int>(r.size()), std::memory_order_relaxed);
}

void RemoveDrawingReader(DrawingReader* reader) {
  auto& r = Readers();
  auto it = std::find_if(r.begin(), r.end(), [&](const Registered& x) { return x.reader == reader; });
  // Removing a reader that is not listed does nothing, so a reader may be removed again after it
  // has stopped.
  if (it == r.end()) return;
  it->drawing->readers_.fetch_sub(1, std::memory_order_relaxed);
  r.erase(it);
  registered.store(static_cast<int>(r.size()), std::memory_order_relaxed);
}

void PauseDrawingReaders() {
  if (registered.load(std::memory_order_relaxed) == 0) return;
  // A reader unregisters itself as it stops.
  std::vector<DrawingReader*> now;
  // Pausing goes over a copy, as each removal would upset a loop over the list itself.
  for (const Registered& x : Readers()) now.push_back(x.reader);
  for (DrawingReader* reader : now) reader->Pause();
}

}  // namespace dravik::cad
