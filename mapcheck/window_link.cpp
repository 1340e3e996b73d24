#include "mapcheck/window_link.h"

namespace dravik::mapcheck {

namespace {
MapcheckWindow* g_window = nullptr;
}  // namespace

void SetOpenWindow(MapcheckWindow* window) { g_window = window; }

MapcheckWindow* OpenWindow() { return g_window; }

LoopProgress::LoopProgress(int total) : total_(total) {
  if (g_window && total_ > 0) {
    g_window->ShowProgress(0, total_);
    shownPercent_ = 0;
  }
}

LoopProgress::~LoopProgress() {
  if (g_window && total_ > 0) g_window->ClearProgress();
}

void LoopProgress::Step() {
  ++done_;
  if (!g_window || total_ <= 0) return;
  // Repainting once a percent keeps a loop over a large drawing fast.
  const int percent = static_cast<int>(100LL * done_ / total_);
  if (percent == shownPercent_ && done_ != total_) return;
  shownPercent_ = percent;
  g_window->ShowProgress(done_, total_);
}

void BringWindowToFront() {
  if (g_window) g_window->BringToFront();
}

}  // namespace dravik::mapcheck
