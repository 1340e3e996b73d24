#include "mapcheck/window_link.h"

namespace dravik::mapcheck {

namespace {
MapcheckWindow* g_window = nullptr;
}  // namespace

void SetOpenWindow(MapcheckWindow* window) {
  // The display of another window stays while this one is not open.
  if (window || shell::CurrentProgressDisplay() == g_window) shell::SetProgressDisplay(window);
  g_window = window;
}

MapcheckWindow* OpenWindow() { return g_window; }

void BringWindowToFront() {
  if (g_window) g_window->BringToFront();
}

}  // namespace dravik::mapcheck
