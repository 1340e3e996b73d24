#include "app/registration.h"

namespace dravik::app {

void RegisterAllCommands() {
  static bool done = false;
  if (done) return;
  done = true;
  // Each subsystem adds its registration call here as it lands.
}

}  // namespace dravik::app
