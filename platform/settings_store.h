// The per-user settings store: named text values of one application
// section, kept between runs.
//
// The program's own settings live under the application "Ruzedore", section
// "参数设定".  Key names are matched without regard to letter case (ASCII
// letters); a key never written reads as "".  Values are text, kept exactly
// (blanks and empty values included).
//
// On this platform the store is a UTF-8 text file in INI layout (one a
// person saved in GBK, as Chinese Windows editors do, is read as such), by default
// $XDG_CONFIG_HOME/Ruzedore/Ruzedore.ini (~/.config/Ruzedore/Ruzedore.ini),
// or $DRAVIK_CONFIG_DIR/Ruzedore.ini when that variable is set.  Other
// sections of the same file ("平台", the mapping of this machine) are kept
// untouched by writes.  A character that the layout would misread is
// written as %XX: "=" in a key name ("casspath=" is stored as
// "casspath%3D"), "%", line breaks, and blanks at either end of a value.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravik::platform {

// A failure of the store itself: an empty key name, a file that cannot be
// written.  Callers decide how to live with it.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The value under key (no case), or "" when absent.
  virtual std::string Read(std::string_view key) = 0;
  // Creates or overwrites the value; a key that matches an existing one
  // without regard to case replaces it, keeping the stored spelling.
  virtual void Write(std::string_view key, std::string_view value) = 0;
};

inline constexpr const char* kSettingsApplication = "Ruzedore";
inline constexpr const char* kSettingsSection = "参数设定";
inline constexpr const char* kPlatformSection = "平台";

// The settings file of this user (see above).
std::filesystem::path DefaultSettingsFile();

// One section of an INI-layout settings file.  The file is read at every
// Read, so a value put into it from outside is seen at once.
class IniSettingsStore : public SettingsStore {
 public:
  IniSettingsStore(std::filesystem::path file, std::string section = kSettingsSection);
  std::string Read(std::string_view key) override;
  void Write(std::string_view key, std::string_view value) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  std::string section_;
  std::mutex mutex_;
};

// The entries of one section of a settings file, in the file's order, keys
// and values unescaped.  A section the file lacks gives none; a file that
// cannot be read throws SettingsError.
std::vector<std::pair<std::string, std::string>> ReadSettingsSection(const std::filesystem::path& file,
                                                                     const std::string& section = kSettingsSection);

// A store held in memory: the store of scripted runs.  It may start from
// the program's section of a settings file (which it never writes back).
class MemorySettingsStore : public SettingsStore {
 public:
  std::string Read(std::string_view key) override;
  void Write(std::string_view key, std::string_view value) override;
  // Takes every entry of the section of the file (ReadSettingsSection).
  void Load(const std::filesystem::path& file, const std::string& section = kSettingsSection);
  // Every key with its stored spelling.
  const std::map<std::string, std::pair<std::string, std::string>>& entries() const { return values_; }

 private:
  std::map<std::string, std::pair<std::string, std::string>> values_;  // UCase(key) -> (key, value)
};

}  // namespace dravik::platform
