/*
 * Keeps named text values in one section of an INI file, or in memory under the same key rules.
 * The file store holds no values between calls: a read loads and parses the whole file, and a
 * write loads it, changes or adds one line and replaces the file with all the lines. Escape and
 * Unescape carry characters the layout would misread, and IniLines finds the section's range and
 * parses its entries. ReadSettingsSection uses the same parser to fill a memory store from a file.
 */
#include "platform/settings_store.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/basic_text.h"
#include "platform/text_file.h"

namespace dravik::platform {

namespace fs = std::filesystem;

// The first variable that is set and not empty decides. DRAVIK_CONFIG_DIR holds the file directly,
// while the other choices add the application's folder: HOME=/home/u gives
// /home/u/.config/Ruzedore/Ruzedore.ini. With none of them the current folder is the base.
fs::path DefaultSettingsFile() {
  if (const char* dir = std::getenv("DRAVIK_CONFIG_DIR"); dir && *dir) return fs::path(dir) / "Ruzedore.ini";
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    base = fs::current_path();
  }
  return base / kSettingsApplication / "Ruzedore.ini";
}

namespace {

const char kHex[] = "0123456789ABCDEF";

// Keys need more escaping than values, because the first "=" of a line ends the key and a leading
// "[", ";" or "#" would make the line something other than an entry. The key "casspath=" becomes
// "casspath%3D", while the value "a=b" stays as it is. "%" itself is escaped so that a value of
// "%3D" does not come back as "=".
std::string Escape(std::string_view s, bool key) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == s.size());
    const bool special = c == '%' || c == '\r' || c == '\n' || edgeBlank ||
                         (key && (c == '=' || (i == 0 && (c == '[' || c == ';' || c == '#'))));
    if (special) {
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      out += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A "%" that is not followed by two hex digits is kept as it stands, so a hand-written "100%"
    // reads as "100%". For "%3D" the digits are 3 and 13, and 3 * 16 + 13 = 61 is "=".
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string_view TrimWhite(std::string_view s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The file as lines, with the places of one section's entries.
struct IniLines {
  std::vector<std::string> lines;

  static IniLines Load(const fs::path& file) {
    IniLines ini;
    // Read as every Chinese text file of the users is: a file saved by a
    // Chinese Windows editor is GBK, and its section "[参数设定]" would not
    // be found in its bytes; a UTF-8 file may start with a byte-order mark.
    // The store writes the file back in UTF-8.
    if (auto text = ReadText(file)) ini.lines = SplitLines(*text);
    return ini;
  }

  // Blanks around the line and inside the brackets are ignored, so " [ x ] " names the section
  // "x". name may be null when only the answer matters.
  static bool IsSection(std::string_view line, std::string* name) {
    const std::string_view t = TrimWhite(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    if (name) *name = std::string(TrimWhite(t.substr(1, t.size() - 2)));
    return true;
  }

  // Parses an entry line into its unescaped key and value.
  static bool IsEntry(std::string_view line, std::string& key, std::string& value) {
    const std::string_view t = TrimWhite(line);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return false;
    // Splits at the first "=", so a value may hold more of them.
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    // Trimming comes before unescaping: blanks typed around "=" go, while a blank stored as %20
    // survives at the edge of the value.
    key = Unescape(TrimWhite(t.substr(0, eq)));
    value = Unescape(TrimWhite(t.substr(eq + 1)));
    return true;
  }

  // Index range [begin, end) of the section's body, or begin = -1.
  void Find(const std::string& section, long& begin, long& end) const {
    // The first header with the name opens the range and the next header of whatever name closes
    // it. For the lines "[a]", "x=1", "[b]", "y=2", section "b" gives begin 3 and end 4. The name
    // must match exactly, letter case included, unlike keys.
    begin = -1;
    end = static_cast<long>(lines.size());
    for (long i = 0; i < static_cast<long>(lines.size()); ++i) {
      std::string name;
      if (!IsSection(lines[static_cast<std::size_t>(i)], &name)) continue;
      if (begin >= 0) {
        end = i;
        return;
      }
      if (name == section) begin = i + 1;
    }
  }
};

void CheckKey(std::string_view key) {
  if (basic::Trim(key).empty()) throw SettingsError("设置项的名称不能为空");
}

}  // namespace

IniSettingsStore::IniSettingsStore(fs::path file, std::string section)
    : file_(std::move(file)), section_(std::move(section)) {}

std::string IniSettingsStore::Read(std::string_view key) {
  CheckKey(key);
  // Keeps a read from overlapping a write made through the same object; another store on the same
  // file has a mutex of its own.
  std::lock_guard lock(mutex_);
  const IniLines ini = IniLines::Load(file_);
  long begin, end;
  ini.Find(section_, begin, end);
  if (begin < 0) return {};
  std::string k, v;
  for (long i = begin; i < end; ++i)
    if (IniLines::IsEntry(ini.lines[static_cast<std::size_t>(i)], k, v) && basic::EqualsNoCase(k, key)) return v;
  return {};
}

void IniSettingsStore::Write(std::string_view key, std::string_view value) {
  CheckKey(key);
  // Held from the load to the replacement of the file. Otherwise two writes through this store
  // could start from the same old lines, and the later one would drop the earlier one's change.
  std::lock_guard lock(mutex_);
  IniLines ini = IniLines::Load(file_);
  long begin, end;
  ini.Find(section_, begin, end);
  std::string k, v;
  bool done = false;
  if (begin >= 0) {
    for (long i = begin; i < end && !done; ++i) {
      auto& line = ini.lines[static_cast<std::size_t>(i)];
      if (IniLines::IsEntry(line, k, v) && basic::EqualsNoCase(k, key)) {
        // Writes back the key as the file spells it, not as the caller does.
        line = Escape(k, true) + "=" + Escape(value, false);
        done = true;
      }
    }
    if (!done) {
      // After the section's last entry, before blank lines that part it from the next.
      long at = end;
      while (at > begin && TrimWhite(ini.lines[static_cast<std::size_t>(at - 1)]).empty()) --at;
      // With "[s]", "a=1", a blank line and "[t]", end is 3 and at steps back to 2, so the new
      // entry follows "a=1" and the blank line still parts the sections.
      ini.lines.insert(ini.lines.begin() + at, Escape(key, true) + "=" + Escape(value, false));
    }
  } else {
    // Parts the new section from what stands before it; an empty file gets no leading blank line.
    if (!ini.lines.empty() && !TrimWhite(ini.lines.back()).empty()) ini.lines.emplace_back();
    ini.lines.push_back("[" + section_ + "]");
    ini.lines.push_back(Escape(key, true) + "=" + Escape(value, false));
  }
  std::string text;
  for (const auto& line : ini.lines) text += line + "\n";
  std::error_code ec;
  // A failure here is not reported on its own: the write below then fails too and its message is
  // thrown.
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  std::string error;
  // The file holds the mail settings: readable by its owner alone, and an
  // older file written readable by others is tightened now.
  if (!WritePrivateFileAtomically(file_, text, &error)) throw SettingsError(error);
}

std::string MemorySettingsStore::Read(std::string_view key) {
  CheckKey(key);
  const auto it = values_.find(basic::UCase(key));
  return it == values_.end() ? std::string() : it->second.second;
}

std::vector<std::pair<std::string, std::string>> ReadSettingsSection(const fs::path& file, const std::string& section) {
  std::error_code ec;
  // Checked here because Load gives no lines for a file it cannot read, which would look just like
  // a missing section.
  if (!fs::is_regular_file(file, ec)) throw SettingsError("无法读取设置文件: " + file.string());
  const IniLines ini = IniLines::Load(file);
  long begin, end;
  ini.Find(section, begin, end);
  std::vector<std::pair<std::string, std::string>> entries;
  if (begin < 0) return entries;
  std::string k, v;
  for (long i = begin; i < end; ++i)
    if (IniLines::IsEntry(ini.lines[static_cast<std::size_t>(i)], k, v) && !basic::Trim(k).empty())
      entries.emplace_back(k, v);
  return entries;
}

// Entries of the file replace values already held under the same key; other values stay. A missing
// file throws before anything is changed.
void MemorySettingsStore::Load(const fs::path& file, const std::string& section) {
  for (const auto& [key, value] : ReadSettingsSection(file, section)) Write(key, value);
}

void MemorySettingsStore::Write(std::string_view key, std::string_view value) {
  CheckKey(key);
  auto& entry = values_[basic::UCase(key)];
  // An empty spelling marks an entry that operator[] has just made, since CheckKey refuses empty
  // keys. Later writes therefore keep the first spelling.
  if (entry.first.empty()) entry.first = std::string(key);
  entry.second = std::string(value);
}

}  // namespace dravik::platform
