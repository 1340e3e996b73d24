#include "platform/session_bus.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace dravik::platform {

bool LaunchNoSessionBus() {
  namespace fs = std::filesystem;
  // named, even as an empty address: the library then looks no further
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
  // the bus of the user's session, where the library looks first
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::error_code failed;
    if (fs::is_socket(fs::path(runtime) / "bus", failed)) return false;
  }
  return ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0) == 0;
}

}  // namespace dravik::platform
