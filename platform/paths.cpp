#include "platform/paths.h"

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

std::vector<std::string> Components(std::string_view rest) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// The entry of dir named like name without regard to ASCII case: the exact
// name when it exists, else the first match, else name itself.
std::string FindNoCase(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  if (name == "." || name == ".." || fs::exists(dir / name, ec)) return name;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (basic::EqualsNoCase(entry, name)) return entry;
  }
  return name;
}

}  // namespace

fs::path PathMap::Resolve(std::string_view p, bool createDrive) const {
  fs::path base;
  std::string_view rest = p;
  if (p.size() >= 2 && p[1] == ':' && IsWindowsAbsolute(p)) {
    base = DriveFolder(p[0]);
    rest = p.substr(2);
  } else if (!p.empty() && p[0] == '\\') {
    base = DriveFolder(current_);
  } else if (!p.empty() && p[0] == '/') {
    base = "/";
  }
  if (createDrive && !base.empty() && base != "/") {
    std::error_code ec;
    fs::create_directories(base, ec);
  }
  fs::path out = base;
  for (const auto& part : Components(rest)) {
    const fs::path dir = out.empty() ? fs::path(".") : out;
    out /= FindNoCase(dir, part);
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
