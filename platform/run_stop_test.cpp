// A run stopped by a signal, or by memory running out where nothing catches
// it: a child process set up as the runner is, stopped while it holds a
// temporary file and folder.
#include "platform/run_stop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/files.h"

namespace dravik::platform {
namespace {

namespace fs = std::filesystem;

struct Stopped {
  int status = 0;
  std::string out, err;
};

// Runs `work` in a child that stops on signals, with temporary paths
// registered in the order `layout` gives and a place set; the child tells
// it is ready, then `stop` is sent (0: none).  In `layout`, F is a file
// (".out.dxf.tmpN", 1 MB), D a folder with a file in it ("dravik-test-N"),
// x a file registered and made in its place, then dropped once all are
// registered: no longer temporary, it must stay.
Stopped RunChild(const fs::path& dir, int stop, void (*work)(), const std::string& layout = "FD") {
  int ready[2], out[2], err[2];
  EXPECT_EQ(::pipe(ready), 0);
  EXPECT_EQ(::pipe(out), 0);
  EXPECT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    StopOnSignals();
    std::vector<std::unique_ptr<TemporaryPath>> held, dropped;
    for (std::size_t i = 0; i < layout.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      if (layout[i] == 'D') {
        held.push_back(std::make_unique<TemporaryPath>(dir / ("dravik-test-" + n), TemporaryPath::Kind::Folder));
        testsupport::WriteBytes(dir / ("dravik-test-" + n) / "D" / "watch.txt", "report");
      } else if (layout[i] == 'F') {
        held.push_back(std::make_unique<TemporaryPath>(dir / (".out.dxf.tmp" + n)));
        testsupport::WriteBytes(dir / (".out.dxf.tmp" + n), std::string(1 << 20, 'x'));
      } else {
        dropped.push_back(std::make_unique<TemporaryPath>(dir / ("kept" + n)));
        testsupport::WriteBytes(dir / ("kept" + n), "kept");
      }
    }
    dropped.clear();
    SetStopPlace("第 4 行 命令 MAPcheck_Command3");
    ::write(ready[1], "r", 1);
    work();
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(out[1]);
  ::close(err[1]);
  char c;
  EXPECT_EQ(::read(ready[0], &c, 1), 1);
  if (stop) ::kill(pid, stop);
  Stopped s;
  for (auto [fd, text] : {std::pair{out[0], &s.out}, std::pair{err[0], &s.err}}) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text->append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  }
  ::close(ready[0]);
  ::waitpid(pid, &s.status, 0);
  return s;
}

void Wait() {
  for (;;) ::pause();
}

// SIGTERM (a batch's timeout), SIGINT (Ctrl-C) and SIGHUP (the terminal
// closed): the temporary file and folder go, the last line says where the
// run was, and the process ends as killed by that signal (the shell's
// 143, 130, 129).
TEST(RunStop, ASignalRemovesTheTemporaryPathsAndSaysWhereTheRunWas) {
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}}) {
    testsupport::TempDir dir("dravik_run_stop");
    const Stopped s = RunChild(dir.path(), signal, &Wait);
    ASSERT_TRUE(WIFSIGNALED(s.status)) << name << " " << s.status;
    EXPECT_EQ(WTERMSIG(s.status), signal);
    EXPECT_TRUE(fs::is_empty(dir.path())) << name << ": " << fs::directory_iterator(dir.path())->path();
    EXPECT_EQ(s.out, std::string("(运行因 ") + name + " 中止: 第 4 行 命令 MAPcheck_Command3；临时文件已删除)\n");
    EXPECT_EQ(s.err, s.out);
  }
}

// Every path registered is removed, whatever the order files and folders
// were registered in and wherever a path dropped meanwhile sat in the
// list; the dropped ones stay.
TEST(RunStop, ASignalRemovesEveryPathRegisteredInAnyOrder) {
  std::string layout = "DDFFx";
  std::sort(layout.begin(), layout.end());
  do {
    testsupport::TempDir dir("dravik_run_stop");
    const Stopped s = RunChild(dir.path(), SIGTERM, &Wait, layout);
    ASSERT_TRUE(WIFSIGNALED(s.status)) << layout << " " << s.status;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    const std::string kept = "kept" + std::to_string(layout.find('x') + 1);
    EXPECT_EQ(left, std::vector<std::string>{kept}) << layout;
  } while (std::next_permutation(layout.begin(), layout.end()));
}

[[noreturn]] void Throw(bool memory) {
  if (memory) throw std::bad_alloc();
  throw std::runtime_error("x");
}

// A bad_alloc leaving a function that may not throw ends in terminate.
void RunOutOfMemoryWhereNothingCatches() noexcept { Throw(true); }
void WrongWorkWhereNothingCatches() noexcept { Throw(false); }

// Memory running out where nothing can catch it ends the run with status 1
// and the same cleaning, never an abort; any other terminate still aborts,
// but leaves nothing behind either.
TEST(RunStop, MemoryRunningOutEndsWithStatusOneAndLeavesNothing) {
  testsupport::TempDir dir("dravik_run_stop");
  const Stopped s = RunChild(dir.path(), 0, &RunOutOfMemoryWhereNothingCatches);
  ASSERT_TRUE(WIFEXITED(s.status)) << s.status;
  EXPECT_EQ(WEXITSTATUS(s.status), 1);
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_NE(s.err.find("内存不足 中止: 第 4 行"), std::string::npos) << s.err;

  testsupport::TempDir other("dravik_run_stop");
  const Stopped t = RunChild(other.path(), 0, &WrongWorkWhereNothingCatches);
  ASSERT_TRUE(WIFSIGNALED(t.status)) << t.status;
  EXPECT_EQ(WTERMSIG(t.status), SIGABRT);
  EXPECT_TRUE(fs::is_empty(other.path()));
}

// What a run killed with SIGKILL left (its temporary files and drive
// folders, named by its process number) goes; what a live process's
// number names stays, unless that process started after the entry last
// changed (the number was given again); names a run does not make stay.
TEST(RunStop, LeftoversOfDeadRunsGoThoseOfLiveOnesStay) {
  testsupport::TempDir dir("dravik_leftovers");
  testsupport::TempDir elsewhere("dravik_leftovers_target");
  testsupport::WriteBytes(elsewhere.path() / "kept.txt", "not ours");
  const pid_t live = ::fork();
  if (live == 0) Wait();
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const pid_t zombie = ::fork();
  if (zombie == 0) ::_exit(0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);  // ended, not reaped

  const std::string self = std::to_string(::getpid()), l = std::to_string(live), d = std::to_string(dead),
                    z = std::to_string(zombie);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  constexpr std::time_t kNow = 0, k2001 = 978307200;
  const struct {
    std::string name;
    char kind;           // F a file, D a folder with a file in it, L a link to a folder elsewhere
    std::time_t change;  // when it last changed: kNow, k2001, or seconds before now (negative)
    bool stays;
  } cases[] = {
      {"dravik-drive-" + self + "-a1", 'D', kNow, true},
      {"dravik-drive-" + self + "-0", 'F', kNow, true},
      {"dravik-drive-" + l + "-b2", 'D', kNow, true},
      {"dravik-drive-" + l + "-c3", 'F', -1, true},    // the process started just after: its clock's rounding
      {"dravik-drive-" + l + "-d4", 'F', -10, false},  // it started well after: the number was given again
      {"dravik-drive-" + self + "-e5", 'D', k2001, false},
      {"dravik-drive-" + d + "-f6", 'D', kNow, false},
      {"dravik-drive-" + d, 'F', kNow, false},
      {"dravik-drive-" + d + "-7", 'F', kNow, false},
      {"dravik-drive-" + z + "-g8", 'D', kNow, false},
      {"dravik-drive-" + d + "-link", 'L', kNow, false},
      {"dravik-drive-999999999", 'F', kNow, false},  // beyond every process number
      {"dravik-drive-" + d + "x", 'F', kNow, true},
      {"dravik-drive-0" + d, 'F', kNow, true},
      {"dravik-drive-", 'F', kNow, true},
      {"dravik-drive--" + d, 'F', kNow, true},
      {"dravik-drive-1000000000-h9", 'F', kNow, true},
      {"dravik-other-" + d, 'F', kNow, true},
      {"x-dravik-drive-" + d, 'F', kNow, true},
  };
  for (const auto& c : cases) {
    const fs::path path = dir.path() / c.name;
    if (c.kind == 'D') testsupport::WriteBytes(path / "D" / "watch.txt", "report");
    if (c.kind == 'F') testsupport::WriteBytes(path, "half a drawing");
    if (c.kind == 'L') fs::create_directory_symlink(elsewhere.path(), path);
    if (c.change == kNow) continue;
    const timespec when{c.change == k2001 ? k2001 : now.tv_sec + c.change, c.change == k2001 ? 0 : now.tv_nsec};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
  }
  RemoveLeftoversOfDeadRuns(dir.path(), "dravik-drive-");
  for (const auto& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(dir.path() / c.name)), c.stays) << c.name;
  EXPECT_TRUE(fs::exists(elsewhere.path() / "kept.txt")) << "a link is removed, never what it points to";
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
  ::waitpid(zombie, nullptr, 0);
}

}  // namespace
}  // namespace dravik::platform
