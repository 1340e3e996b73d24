// The session bus named only where the environment would have the D-Bus
// library launch one for the program.
#include "platform/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "testsupport/files.h"

namespace dravik::platform {
namespace {

// An environment variable set (or unset) for the life of the object.
class ScopedVariable {
 public:
  // Takes a copy of the old value before changing it, since the pointer from getenv need not stay
  // valid after setenv. Only the pointer to the name is kept, so the name must outlive the object;
  // the tests pass literals.
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (was_)
      ::setenv(name_, was_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  // Empty when the variable was unset, which differs from set to "": the destructor unsets it in
  // the first case and sets it in the second.
  std::optional<std::string> was_;
};

// A listening socket at `path`, as a user's session bus has one.
int ListenAt(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy stops one byte short of the array, so the zero from the initialisation still ends the
  // path.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  // Binding creates the socket file at the path, which is what the is_socket check finds.
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(fd, 1), 0);
  return fd;
}

TEST(LaunchNoSessionBus, NamesTheDisabledAddressOnlyWhereNoBusIsNamedOrFound) {
  // Unset leaves XDG_RUNTIME_DIR out of the environment; Empty sets it to a folder that exists but
  // holds no "bus".
  enum class Runtime { Unset, Empty, WithBus, WithFileNamedBus };
  struct Case {
    const char* what;
    std::optional<std::string> address;
    Runtime runtime;
    const char* expected;  // the address after the call; nullptr: unset
  };
  const Case cases[] = {
      {"a bus named", "unix:path=/run/user/1000/bus", Runtime::Empty, "unix:path=/run/user/1000/bus"},
      {"an empty address named", "", Runtime::Unset, ""},
      {"the session's bus at its place", std::nullopt, Runtime::WithBus, nullptr},
      {"a runtime folder without a bus", std::nullopt, Runtime::Empty, "disabled:"},
      {"a file, not a socket, named bus", std::nullopt, Runtime::WithFileNamedBus, "disabled:"},
      {"no runtime folder", std::nullopt, Runtime::Unset, "disabled:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    int listening = -1;
    if (c.runtime == Runtime::WithBus) listening = ListenAt((dir / "bus").string());
    if (c.runtime == Runtime::WithFileNamedBus) std::ofstream(dir / "bus") << "x";
    // Both guards are made inside the loop, so each case starts from the original environment. The
    // one for the address also undoes what LaunchNoSessionBus sets itself.
    const ScopedVariable runtime("XDG_RUNTIME_DIR",
                                 c.runtime == Runtime::Unset ? std::nullopt : std::optional(dir.path().string()));
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", c.address);
    const bool named = LaunchNoSessionBus();
    const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.expected) {
      ASSERT_NE(now, nullptr);
      EXPECT_STREQ(now, c.expected);
    } else {
      EXPECT_EQ(now, nullptr);
    }
    // True is expected only where the call set the address. "a bus named" expects an address too,
    // but it was there before, so the result is false; the case with a real socket expects none,
    // so it is false as well.
    EXPECT_EQ(named, !c.address && c.expected != nullptr);
    if (listening >= 0) ::close(listening);
  }
}

}  // namespace
}  // namespace dravik::platform
