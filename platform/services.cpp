/*
 * Keeps the one set of services in force and routes the program's calls for boxes, paths, time and
 * programs through it. Services::Real builds the set for this machine from a PlatformConfig read
 * from the settings file; Install swaps a set in and hands back the old one, which ScopedServices
 * uses to restore it. Install must come before the free functions, since they go through
 * Current(), which throws when nothing is installed.
 */
#include "platform/services.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "platform/basic_text.h"
#include "platform/curl_mail.h"
#include "platform/qt_services.h"
#include "platform/xlsx_spreadsheet.h"

namespace dravik::platform {

namespace fs = std::filesystem;

namespace {

// An unset or empty HOME falls back to the working directory.
fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  return fs::current_path();
}

// Starts with null pointers, which is how HasCurrent recognises that nothing is installed.
Services& Slot() {
  static Services current;
  return current;
}

}  // namespace

PlatformConfig PlatformConfig::FromFile(const fs::path& settingsFile) {
  PlatformConfig c;
  c.settingsFile = settingsFile;
  c.drivesRoot = HomeFolder() / "Dravik";
  IniSettingsStore machine(settingsFile, kPlatformSection);
  // An empty value counts as unset and leaves the default in place.
  if (auto root = machine.Read("drives"); !root.empty()) c.drivesRoot = root;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (auto folder = machine.Read(std::string("drive.") + letter); !folder.empty()) c.drives[letter] = folder;
  // These three are copied even when empty, because "" itself selects the built-in or desktop
  // program.
  c.viewer = machine.Read("viewer");
  c.browser = machine.Read("browser");
  c.spreadsheet = machine.Read("spreadsheet");
  if (auto wb = machine.Read("workbook"); !wb.empty()) c.workbook = wb;
  return c;
}

PlatformConfig PlatformConfig::ForThisUser() { return FromFile(DefaultSettingsFile()); }

Services Services::Real() { return Real(PlatformConfig::ForThisUser()); }

Services Services::Real(const PlatformConfig& config) {
  Services s;
  s.settings = std::make_shared<IniSettingsStore>(config.settingsFile, kSettingsSection);
  s.boxes = std::make_shared<QtMessageBoxes>();
  s.inputs = std::make_shared<QtInputBoxes>();
  s.files = std::make_shared<QtFileDialogs>();
  s.keys = std::make_shared<QtKeyState>();
  auto launcher = std::make_shared<DesktopLauncher>(config.viewer, config.browser, config.spreadsheet);
  s.launcher = launcher;
  auto paths = std::make_shared<PathMap>(config.drivesRoot);
  // Drives are mapped before the workbook path is resolved below; otherwise a drive.D setting
  // would not apply to a workbook on D:.
  for (const auto& [letter, folder] : config.drives) paths->MapDrive(letter, folder);
  s.paths = paths;
  s.clock = std::make_shared<SystemClock>();
  s.spreadsheet = std::make_shared<XlsxSpreadsheet>(paths->ForWriting(config.workbook), launcher, s.clock);
  s.mail = std::make_shared<CurlMailTransport>();
  s.secrets = std::make_shared<KeychainSecretStore>();
  return s;
}

// The boxes pointer stands for the whole set, so a Services without boxes counts as not installed.
bool HasCurrent() { return Slot().boxes != nullptr; }

Services& Current() {
  if (!HasCurrent())
    throw std::logic_error(
        "no platform services installed: call platform::Install(Services::Real()) "
        "in the program, or use a ScriptedPlatform in tests");
  return Slot();
}

// Uses Slot() rather than Current(), which would throw on the first install; the returned set is
// then empty.
Services Install(Services services) {
  Services previous = std::move(Slot());
  Slot() = std::move(services);
  return previous;
}

ScopedServices::ScopedServices(Services services) : previous_(Install(std::move(services))) {}
ScopedServices::~ScopedServices() { Install(std::move(previous_)); }

Answer MsgBox(const std::string& text, Icon icon, Buttons buttons, const std::string& title) {
  // The request takes the title second, unlike this function's parameters.
  return Current().boxes->Show({text, title, icon, buttons});
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) {
  return Current().inputs->Ask({prompt, title, defaultText}).value_or(std::string());
}

fs::path NativePath(const std::string& windowsPath) { return Current().paths->ToNative(windowsPath); }
fs::path NativePathForWriting(const std::string& windowsPath) { return Current().paths->ForWriting(windowsPath); }

std::tm LocalNow() {
  const auto& clock = Current().clock;
  // Covers only a set without a clock; with no services installed, Current() still throws.
  return clock ? clock->Now() : SystemClock().Now();
}

// ---- Shell -----------------------------------------------------------------

bool Shell(std::string_view commandLine) {
  const std::string line = basic::Trim(commandLine);
  // The program is the first word (a quoted path may hold blanks).
  std::string program, argument;
  if (!line.empty() && line.front() == '"') {
    // Without a closing quote, the rest of the line is the program and there is no argument.
    const std::size_t end = line.find('"', 1);
    program = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    argument = end == std::string::npos ? std::string() : line.substr(end + 1);
  } else {
    // An unquoted program path with blanks ("C:\Program Files\…\IEXPLORE.EXE x"):
    // the program ends after ".exe".
    const std::string upper = basic::UCase(line);
    // For "notepad.exe d:\watch.txt" the match is at 7, so the program is the first 11 characters.
    // The position found in the upper-case copy is used on the original, so both must have the
    // same length.
    std::size_t end = upper.find(".EXE");
    end = end == std::string::npos ? line.find(' ') : end + 4;
    program = line.substr(0, end);
    argument = end == std::string::npos ? std::string() : line.substr(end);
  }
  argument = basic::Trim(argument);
  // The size test keeps a lone quote from counting as both ends.
  if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"')
    argument = argument.substr(1, argument.size() - 2);
  const std::size_t slash = program.find_last_of("\\/");
  const std::string name = basic::UCase(slash == std::string::npos ? program : program.substr(slash + 1));

  auto& s = Current();
  if (name == "NOTEPAD.EXE" || name == "NOTEPAD") {
    // Notepad without a file is refused; otherwise the Windows path is translated, while a browser
    // address is passed on unchanged.
    if (argument.empty()) return false;
    return s.launcher->OpenTextFile(s.paths->ToNative(argument));
  }
  if (name == "IEXPLORE.EXE" || name == "IEXPLORE") return s.launcher->OpenUrl(argument);
  return false;
}

}  // namespace dravik::platform
