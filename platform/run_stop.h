// Ending a run at once and leaving nothing behind.  A batch stops a run
// with SIGTERM (a timeout), SIGINT (Ctrl-C) or SIGHUP (the terminal gone);
// the run then removes the files it had made for a while (a file being
// written before it replaces its target, the temporary drive folders),
// says where it was, and ends as killed by that signal.  Memory running
// out where nothing catches it ends the run the same way, with status 1.
//
//   platform::StopOnSignals();                 // first thing, one thread
//   platform::SetStopPlace("第 4 行 命令 X");  // as the run goes on
//   platform::TemporaryPath tmp(dir / ".out.tmp");  // before making it
//
// A run killed without a chance to clean up (SIGKILL, the machine going
// down) leaves its temporary files and folders; they carry its process
// number, so that a later run can tell them from a live run's and remove
// them (RemoveLeftoversOfDeadRuns).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dravik::platform {

// A file or folder that exists only for a while: while the object lives,
// a stop removes it (a folder with everything in it).  Register the path
// before the file is made, so that a stop in between finds nothing to
// remove rather than missing a file; the object never removes the path
// itself.  Once a stop has begun, a thread that makes or drops one waits
// for the end of the process.
class TemporaryPath {
 public:
  enum class Kind { File, Folder };
  explicit TemporaryPath(const std::filesystem::path& path, Kind kind = Kind::File);
  ~TemporaryPath();
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;

 private:
  friend struct StopState;
  std::string path_;  // kept as bytes: a stop reads it without allocating
  Kind kind_;
  TemporaryPath* prev_ = nullptr;
  TemporaryPath* next_ = nullptr;
};

// Where the run is, named in the line a stop writes ("第 4 行 命令
// MAPcheck_Command3"); longer names are cut at a character's boundary.
void SetStopPlace(std::string_view place);

// From now on SIGTERM, SIGINT and SIGHUP stop the program: the temporary
// paths are removed, "(运行因 SIGTERM 中止: PLACE；临时文件已删除)" is
// written to standard output and standard error, and the process ends as
// killed by that signal (the shell's status 128 + the signal's number).
// std::terminate with a std::bad_alloc (memory ran out where nothing could
// catch it) stops it the same way with status 1; any other terminate
// removes the temporary paths and aborts as before.  Called by the main
// thread before it starts any other: the signals are blocked in every
// thread and taken by one of their own.  Programs it starts inherit the
// blocked signals.
void StopOnSignals();

// Removes what runs killed without cleaning up left in `dir`: every entry
// named PREFIX, a process number, then nothing or "-" and anything
// (".OUT.dxf.tmp4711", ".wb.xlsx.tmp4711-0", "dravik-drive-4711-Ab3xYz"), a
// folder with everything in it, whose process is gone: no process has the
// number, the one that has it has ended (a zombie), or it started after
// the entry last changed, so that the number was given again to another
// process.  A live run's entries stay, this process's own included.
void RemoveLeftoversOfDeadRuns(const std::filesystem::path& dir, std::string_view prefix);

}  // namespace dravik::platform
