// The one QApplication of a test program, for tests of windows and menus.
#pragma once

#include <functional>

namespace dravik::testsupport {

// Makes the application object on first use; it draws offscreen unless
// the environment names another platform (QT_QPA_PLATFORM).
void EnsureQtApp();

// Runs the event loop until the condition holds; false when it still does
// not after ms milliseconds, a bound far above what a loaded machine needs,
// so that only a condition that never comes reaches it.
bool WaitFor(const std::function<bool()>& condition, int ms = 30000);

}  // namespace dravik::testsupport
