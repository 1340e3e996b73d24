// The one place where the program chooses how it meets the world outside:
// the real services for a person at this machine, or scripted ones for
// tests (platform/scripted.h).
//
//   int main(...) {
//     QApplication app(argc, argv);
//     platform::Install(platform::Services::Real());
//     ...
//   }
//
//   // in a command:
//   auto& ui = platform::Current();
//   ui.boxes->Show({"没有留言信息！", "提示", platform::Icon::Critical});
//   const std::string folder = ui.settings->Read("Filepath");
//   platform::Shell("notepad.exe d:\\watch.txt");
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/key_state.h"
#include "platform/launcher.h"
#include "platform/mail.h"
#include "platform/paths.h"
#include "platform/secrets.h"
#include "platform/settings_store.h"
#include "platform/spreadsheet.h"

namespace dravik::platform {

// How this machine stands in for the Windows one: read from the section
// "平台" of the settings file; every key optional.
//   drives=/home/u/Dravik          root of the drive folders
//   drive.D=/data/reports          one drive's folder
//   viewer=gedit %f                text viewer ("" for the built-in one)
//   browser=firefox %u             web browser ("" for the desktop's)
//   spreadsheet=localc %f          spreadsheet program ("" for the desktop's)
//   workbook=D:\Dravik表格.xlsx    the workbook the spreadsheet stand-in writes
struct PlatformConfig {
  std::filesystem::path settingsFile;
  std::filesystem::path drivesRoot;
  std::map<char, std::filesystem::path> drives;
  std::string viewer;
  std::string browser;
  std::string spreadsheet;
  std::string workbook = "D:\\Dravik表格.xlsx";

  // This user's configuration (DefaultSettingsFile, home folder).
  static PlatformConfig ForThisUser();
  // The configuration kept in a given settings file.
  static PlatformConfig FromFile(const std::filesystem::path& settingsFile);
};

struct Services {
  std::shared_ptr<SettingsStore> settings;
  std::shared_ptr<MessageBoxes> boxes;
  std::shared_ptr<InputBoxes> inputs;
  std::shared_ptr<FileDialogs> files;
  std::shared_ptr<KeyState> keys;
  std::shared_ptr<Launcher> launcher;
  std::shared_ptr<PathMap> paths;
  std::shared_ptr<Spreadsheet> spreadsheet;
  std::shared_ptr<MailTransport> mail;
  // The desktop's keyring; none in scripted runs (the settings file keeps
  // the password then).
  std::shared_ptr<SecretStore> secrets;
  // What the commands date their output by.
  std::shared_ptr<Clock> clock;

  // Qt windows and Debian libraries; needs a QApplication for the windows.
  static Services Real();
  static Services Real(const PlatformConfig& config);
};

// The services in force.  Throws std::logic_error when none were installed,
// so that a test never falls through to real windows.
Services& Current();
bool HasCurrent();
// Makes services the ones in force, returning the previous ones.
Services Install(Services services);

// Installs services for the lifetime of this object and puts the previous
// ones back afterwards.
class ScopedServices {
 public:
  explicit ScopedServices(Services services);
  ~ScopedServices();
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  Services previous_;
};

// ---- the usual calls, through the current services -------------------------

// A message box; title "" shows "Dravik".
Answer MsgBox(const std::string& text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
              const std::string& title = {});
// An input box; "" when cancelled, as the classic InputBox answers.
std::string InputBox(const std::string& prompt, const std::string& title = {}, const std::string& defaultText = {});
// The path of this machine for a Windows path, for reading / for writing.
std::filesystem::path NativePath(const std::string& windowsPath);
std::filesystem::path NativePathForWriting(const std::string& windowsPath);
// The local time by the services' clock (the system's when none is set).
std::tm LocalNow();

}  // namespace dravik::platform
