#include "app/registration.h"

#include "shell/fck.h"

namespace dravik::app {

void RegisterAllCommands() {
  static bool done = false;
  if (done) return;
  done = true;
  shell::RegisterShellCommands();
}

}  // namespace dravik::app
