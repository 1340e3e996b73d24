#include "testsupport/qt_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>

#include "platform/qt_services.h"

namespace dravik::testsupport {

void EnsureQtApp() {
  if (QApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "dravik_tests";
  static char* argv[] = {name, nullptr};
  // As the program does: a window closed while its handler waits is not
  // freed under the handler.
  new platform::KeepingApplication(argc, argv);
}

bool WaitFor(const std::function<bool()>& condition, int ms) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace dravik::testsupport
