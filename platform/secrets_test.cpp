// The keyring store against a real Secret Service: gnome-keyring on a
// private session bus, the stored password read back by libsecret's own
// secret-tool.
#include "platform/secrets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/mail.h"
#include "platform/settings_store.h"
#include "testsupport/files.h"
#include "testsupport/qt_app.h"

namespace dravik::platform {
namespace {

using testsupport::Child;
using testsupport::TempDir;

// The bus address of an unlocked keyring on a bus of its own, which this
// test program then uses as its desktop session.  It lives as long as the
// program: the session library ends a program whose session bus goes away,
// so the bus must not end before the program does.  The keyring ends when
// the program's end closes the pipe to it.
std::string PrivateKeyringSession() {
  static Child* session =
      new Child({"dbus-run-session", "--", "bash", std::string(DRAVIK_TEST_DATA_DIR) + "/keyring_session.sh"});
  static const std::string address = session->ReadLine();
  return address;
}

// Without a keyring first: a session bus once reached is kept for the
// program's life, so this case cannot follow the next one in one program.
TEST(KeychainSecretStore, WithoutAKeyringThePasswordStaysInTheSettingsFile) {
  testsupport::EnsureQtApp();
  TempDir home;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str(), 1);
  IniSettingsStore settings(home / "Ruzedore.ini");
  settings.Write(kMailPasswordKey, "pw-12345678");
  KeychainSecretStore keyring;
  EXPECT_FALSE(keyring.Available());
  EXPECT_FALSE(MovePasswordToKeyring(settings, keyring));
  EXPECT_EQ(settings.Read(kMailPasswordKey), "pw-12345678");
  EXPECT_EQ(MailConfig::Load(settings, &keyring).password, "pw-12345678");
}

TEST(KeychainSecretStore, ThePasswordMovesFromTheSettingsFileIntoTheDesktopsKeyring) {
  testsupport::EnsureQtApp();
  const std::string bus = PrivateKeyringSession();
  ASSERT_FALSE(bus.empty());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  TempDir home;

  const auto file = home / "Ruzedore.ini";
  IniSettingsStore settings(file);
  settings.Write("MailServer", "127.0.0.1");
  settings.Write(kMailPasswordKey, "pw-密码-12345678");
  KeychainSecretStore keyring;
  ASSERT_TRUE(keyring.Available());
  EXPECT_TRUE(MovePasswordToKeyring(settings, keyring));

  // The settings file keeps an empty value and no trace of the password.
  EXPECT_EQ(settings.Read(kMailPasswordKey), "");
  EXPECT_EQ(testsupport::ReadBytes(file).find("pw-"), std::string::npos);
  EXPECT_EQ(keyring.Read(kMailPasswordKey), "pw-密码-12345678");
  // Another client of the keyring finds it under the service "Dravik".
  std::string found;
  EXPECT_EQ(testsupport::RunProgram({"secret-tool", "lookup", "server", "Dravik", "user", kMailPasswordKey}, &found),
            0);
  EXPECT_EQ(found, "pw-密码-12345678");
  // The mail takes it from there.
  EXPECT_EQ(MailConfig::Load(settings, &keyring).password, "pw-密码-12345678");
}

}  // namespace
}  // namespace dravik::platform
