// A run stopped by a signal, or by memory running out where nothing catches
// it: a child process set up as the runner is, stopped while it holds a
// temporary file and folder.
#include "platform/run_stop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

}  // namespace
}  // namespace dravik::platform
