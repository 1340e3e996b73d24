// Windows paths on this machine.
//
// The commands name fixed files by their Windows paths ("d:\watch.txt",
// "d:\TempDwg.dwg", "C:\Documents and Settings\Administrator\桌面\…", "E:\").
// Each drive letter stands for a folder of this machine: by default
// ~/Dravik/<letter> (~/Dravik/D for drive D), or the folder configured for it
// (section "平台" of the settings file, key "drive.D"; "drives" moves the
// default root).  "\" and "/" are both separators.  Where Windows would
// ignore letter case, so does the lookup: "D:\WATCH.TXT" finds an existing
// watch.txt.  A path that is already a path of this machine (beginning with
// "/") and a relative path are taken as they are, separators aside.
//
// ".." goes back one folder and never above where the path starts: as on
// Windows, "D:\..\..\x" is "D:\x", so no Windows path leads out of its
// drive's folder (nor a relative one above the current folder).  "D:x" is
// "D:\x" (each drive's current folder is its root); a network path
// ("\\server\share\x") lies below the current drive's root, as "\x" does;
// the prefixes "\\?\" and "\\.\" are dropped, and what follows them without
// a drive ("\\.\x.dxf", "\\.\COM1") lies below the current drive's root
// too, so that no Windows path of any form leads out of the drive folders;
// a path ends at its first NUL, as the system's calls read it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace dravik::platform {

class PathMap {
 public:
  // Drives default to root/<LETTER>.
  explicit PathMap(std::filesystem::path root);

  void MapDrive(char letter, std::filesystem::path folder);
  std::filesystem::path DriveFolder(char letter) const;
  // The drive of a path that starts at a root without a drive ("\system\work.def").
  void SetCurrentDrive(char letter) { current_ = Upper(letter); }
  char CurrentDrive() const { return current_; }
  const std::filesystem::path& root() const { return root_; }

  // The path of this machine for a Windows path, each existing component
  // found without regard to case; components that do not exist are kept as
  // written.  For a file about to be written the drive's folder is created
  // (a missing folder below it is not: Windows would fail there too).
  std::filesystem::path ToNative(std::string_view windowsPath) const;
  std::filesystem::path ForWriting(std::string_view windowsPath) const;

  // The Windows form of a path of this machine that lies in a drive folder
  // ("/home/u/Dravik/D/watch.txt" gives "D:\watch.txt"); other paths are
  // returned as they are.
  std::string ToWindows(const std::filesystem::path& native) const;

  // True for "C:\x", "c:/x", "C:" and "\x" forms.
  static bool IsWindowsAbsolute(std::string_view path);

 private:
  static char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
  std::filesystem::path Resolve(std::string_view path, bool createDrive) const;

  std::filesystem::path root_;
  std::map<char, std::filesystem::path> drives_;
  char current_ = 'C';
};

// The folder of the running program (where the program keeps its own
// files, and where the text-file dialog starts).
std::filesystem::path ProgramFolder();
// Puts the program's folder elsewhere (empty: the executable's folder
// again).  Each scripted platform of the tests has its own, so that files
// commands write there ("zd.scr") never meet across tests run in parallel.
void SetProgramFolder(const std::filesystem::path& folder);
// The folder set by SetProgramFolder (empty when none is).
std::filesystem::path ProgramFolderSet();

// Joins a folder and a name the way the commands do, with the separator of
// the folder's own form and without doubling one already there.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace dravik::platform
