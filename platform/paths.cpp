#include "platform/paths.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/basic_text.h"

namespace dravik::platform {

namespace fs = std::filesystem;

PathMap::PathMap(fs::path root) : root_(std::move(root)) {}

void PathMap::MapDrive(char letter, fs::path folder) { drives_[Upper(letter)] = std::move(folder); }

fs::path PathMap::DriveFolder(char letter) const {
  letter = Upper(letter);
  const auto it = drives_.find(letter);
  return it != drives_.end() ? it->second : root_ / std::string(1, letter);
}

bool PathMap::IsWindowsAbsolute(std::string_view p) {
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) return true;
  return !p.empty() && p[0] == '\\';
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The path without the prefix that only tells Windows how to read it:
// "\\?\D:\x" and "\\.\D:\x" are "D:\x"; "\\?\UNC\server\share\x" is the
// network path "\\server\share\x", which begins at the current drive's root
// as "\server\share\x" does.  *device is set when a prefix was there: what
// follows it is never relative to the current folder of this process (a
// device "\\.\COM1", a name "\\.\x.dxf"), so a caller roots it at the
// current drive when it names no drive.
std::string_view WithoutDevicePrefix(std::string_view p, bool* device) {
  *device = false;
  if (p.size() < 4 || !IsSeparator(p[0]) || !IsSeparator(p[1]) || (p[2] != '?' && p[2] != '.') || !IsSeparator(p[3]))
    return p;
  *device = true;
  p.remove_prefix(4);
  if (p.size() >= 4 && basic::EqualsNoCase(p.substr(0, 3), "UNC") && IsSeparator(p[3])) p.remove_prefix(3);
  return p;
}

// The entry of dir named like name without regard to ASCII case, when one
// exists: the exact name first, else the first match.
std::optional<std::string> FindNoCase(const std::string& dir, std::string_view name) {
  const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return std::string(name);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (basic::EqualsNoCase(entry, name)) return entry;
  }
  return std::nullopt;
}

}  // namespace

fs::path PathMap::Resolve(std::string_view p, bool createDrive) const {
  // The system's calls read a path up to its first NUL; so does this.
  bool device = false;
  p = WithoutDevicePrefix(p.substr(0, p.find('\0')), &device);
  std::string out;
  std::string_view rest = p;
  if (p.size() >= 2 && p[1] == ':' && IsWindowsAbsolute(p)) {
    out = DriveFolder(p[0]).string();
    rest = p.substr(2);  // "D:x" is relative to the drive's current folder, its root here
  } else if (!p.empty() && (p[0] == '\\' || (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])))) {
    // "\x" starts at the root of the current drive; a network path
    // ("\\server\share\x") has no server here and is kept there too.
    out = DriveFolder(current_).string();
  } else if (device) {
    // "\\.\x.dxf", "\\?\x": what a device prefix leads to lies in the drive
    // folders like every Windows path, never in this process's folder.
    out = DriveFolder(current_).string();
  } else if (!p.empty() && p[0] == '/') {
    out = "/";
  }
  if (createDrive && !out.empty() && out != "/") {
    std::error_code ec;
    fs::create_directories(out, ec);
  }

  // One pass over the parts.  ".." goes back one part and never above the
  // start: on Windows "D:\.." is "D:\".  Existing names are looked up
  // without regard to case while every part so far exists; once one does
  // not, nothing below it can, and the rest is kept as written.  Each part
  // costs its own length, never the length of the path built so far.
  std::vector<std::size_t> starts;  // where each part kept begins in out
  std::size_t existing = 0;         // leading parts found on disk
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    const std::string_view part = rest.substr(i, j - i);
    i = j;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!starts.empty()) {
        out.resize(starts.back());
        starts.pop_back();
        existing = std::min(existing, starts.size());
      }
      continue;
    }
    std::string name(part);
    // Beyond PATH_MAX the system finds nothing, whatever the case.
    if (existing == starts.size() && out.size() + name.size() < PATH_MAX) {
      if (auto found = FindNoCase(out, name)) {
        name = std::move(*found);
        ++existing;
      }
    }
    starts.push_back(out.size());
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
  }
  if (out.empty()) out = ".";
  return out;
}

fs::path PathMap::ToNative(std::string_view windowsPath) const { return Resolve(windowsPath, false); }

fs::path PathMap::ForWriting(std::string_view windowsPath) const { return Resolve(windowsPath, true); }

std::string PathMap::ToWindows(const fs::path& native) const {
  const fs::path n = native.lexically_normal();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const fs::path drive = DriveFolder(letter).lexically_normal();
    const fs::path rel = n.lexically_relative(drive);
    if (rel.empty() || rel.native().rfind("..", 0) == 0) continue;
    std::string out = std::string(1, letter) + ":\\";
    if (rel != ".") {
      std::string r = rel.string();
      for (char& c : r)
        if (c == '/') c = '\\';
      out += r;
    }
    return out;
  }
  return native.string();
}

namespace {
fs::path& ProgramFolderOverride() {
  static fs::path folder;
  return folder;
}
}  // namespace

void SetProgramFolder(const fs::path& folder) { ProgramFolderOverride() = folder; }

fs::path ProgramFolderSet() { return ProgramFolderOverride(); }

fs::path ProgramFolder() {
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : exe.parent_path();
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  const char last = folder.back();
  if (last == '\\' || last == '/') return std::string(folder) + std::string(name);
  const bool native = folder.front() == '/';
  return std::string(folder) + (native ? "/" : "\\") + std::string(name);
}

}  // namespace dravik::platform
