// A night of batch runs: the program itself, several at once or stopped
// half-way, as GNU parallel or make run it; what they leave is read back by
// independent readers (openpyxl).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/runner.h"
#include "app/runner_testutil.h"
#include "platform/scripted.h"
#include "testsupport/files.h"

namespace dravik::app {
namespace {

namespace fs = std::filesystem;
using testing::RunnerTest;

// Starts the program with its standard output and error into files and the
// environment given ("NAME=VALUE"); returns its process id.
pid_t Start(const std::vector<std::string>& args, const fs::path& out, const fs::path& err,
            const std::vector<std::string>& environment = {}) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, STDOUT_FILENO);
    ::dup2(e, STDERR_FILENO);
    for (const auto& v : environment) ::putenv(const_cast<char*>(v.c_str()));
    std::vector<char*> argv{const_cast<char*>(DRAVIK_PROGRAM)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DRAVIK_PROGRAM, argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits until the file holds the text (at most a minute).
bool WaitForText(const fs::path& file, const std::string& text) {
  for (int i = 0; i < 6000; ++i) {
    if (testsupport::ReadBytes(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class RunnerBatchTest : public RunnerTest {
 protected:
  // A report into D:\watch.txt and a sheet added to the workbook.
  std::string CheckPointSession(std::string* drawing) { return testing::CheckPointSession(dir, drawing); }
};

// Eight runs add a sheet to one workbook at the same moment (the same
// second, so the same name): every sheet is there, and each transcript
// names the sheet its run wrote.
TEST_F(RunnerBatchTest, RunsAtOnceKeepEverySheetOfTheirWorkbook) {
  std::string drawing;
  const std::string session = Write("s.txt", CheckPointSession(&drawing));
  const fs::path workbook = dir / "面积.xlsx";
  constexpr int kRuns = 8;
  std::vector<pid_t> runs;
  for (int i = 0; i < kRuns; ++i) {
    const std::string n = std::to_string(i);
    runs.push_back(Start({"--run", session, "--drawing", drawing, "--drives", (dir / ("drives" + n)).string(),
                          "--workbook", workbook.string()},
                         dir / ("out" + n), dir / ("err" + n), {"SOURCE_DATE_EPOCH=1797090800", "TZ=UTC"}));
  }
  std::set<std::string> told;
  for (int i = 0; i < kRuns; ++i) {
    int status = 0;
    ::waitpid(runs[i], &status, 0);
    const std::string out = testsupport::ReadBytes(dir / ("out" + std::to_string(i)));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << testsupport::ReadBytes(dir / "err0");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("\\[Spreadsheet\\] new sheet ([^\\n]+)\\n"))) << out;
    told.insert(m[1]);
  }
  EXPECT_EQ(told.size(), std::size_t{kRuns});
  const std::string book = testsupport::ReadWorkbook(workbook);
  std::set<std::string> sheets;
  const std::regex sheet("\\[([^\\n]+)\\]\\n");
  for (std::sregex_iterator it(book.begin(), book.end(), sheet), end; it != end; ++it) sheets.insert((*it)[1]);
  EXPECT_EQ(sheets, told) << book;
  EXPECT_TRUE(told.count("平面统计 12-12 15.53.20 (8)")) << book;
}

// A session of many short steps costs the program about its size, not a
// step's worth of memory for each of its lines: the steps are read again
// from the text as the run takes them.  The program's peak beside its peak
// for an empty session, for 4 MB of settings, typed commands and commands
// answered with Esc.
TEST_F(RunnerBatchTest, ASessionOfShortStepsCostsAboutItsSize) {
  const auto peakKb = [&](const std::string& name, const std::string& text) {
    const pid_t pid = Start({"--run", Write(name, text)}, dir / (name + ".out"), dir / (name + ".err"));
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testsupport::ReadBytes(dir / (name + ".err"));
    return long(usage.ru_maxrss);
  };
  std::string steps;
  while (steps.size() < (std::size_t{4} << 20)) steps += "setting a 1\ntype redraw\ncommand MAPcheck_Command3\nesc\n";
  const long empty = peakKb("empty.txt", "# nothing\n");
  EXPECT_LE(peakKb("steps.txt", steps) - empty, 4 * long(steps.size() >> 10));
}

// Stopped by a signal in a step (waiting for a file that is a FIFO), a run
// whose transcript goes to a file has written every line before it whole,
// writes the step it was in last, and ends as killed by that signal.
// Stopped while it opens its drawing, it removes its temporary drive
// folder.
TEST_F(RunnerBatchTest, ASignalStopsTheRunAndLeavesNothingBehind) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
    const fs::path drives = dir / ("drives" + name);
    fs::create_directories(drives / "D");
    ASSERT_EQ(::mkfifo((drives / "D" / "a.png").c_str(), 0600), 0);
    const std::string session = Write("s.txt", "command FCK_STSZ_tucheng\nesc\ndrop D:\\a.png\n");
    const fs::path outFile = dir / ("out" + name), errFile = dir / ("err" + name);
    const pid_t run = Start({"--run", session, "--drives", drives.string()}, outFile, errFile);
    ASSERT_TRUE(WaitForText(outFile, "== drop D:\\a.png\n")) << testsupport::ReadBytes(outFile);
    ::kill(run, signal);
    int status = 0;
    ::waitpid(run, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << name << " " << status;
    const std::string out = testsupport::ReadBytes(outFile);
    EXPECT_TRUE(out.starts_with("== FCK_STSZ_tucheng\n? 选择图层: -> esc\n")) << out;
    EXPECT_TRUE(out.ends_with("== drop D:\\a.png\n(运行因 " + name + " 中止: 第 3 行 拖放；临时文件已删除)\n")) << out;
    EXPECT_NE(testsupport::ReadBytes(errFile).find("运行因 " + name + " 中止: 第 3 行 拖放"), std::string::npos);
  }
  // The drawing a FIFO: the run waits in opening it, its drive folders made.
  const fs::path tmp = dir / "tmp";
  fs::create_directories(tmp);
  const fs::path fifo = dir / "sheet.dxf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t run = Start({"--run", Write("s.txt", "command FCK_STSZ_tucheng\n"), "--drawing", fifo.string()},
                          dir / "out", dir / "err", {"TMPDIR=" + tmp.string()});
  // the drive folders: "dravik-drive-PID-XXXXXX" (the window system may keep
  // a folder of its own there too)
  auto driveFolders = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(tmp))
      n += e.path().filename().string().starts_with("dravik-drive-" + std::to_string(run) + "-");
    return n;
  };
  bool made = false;
  for (int i = 0; i < 6000 && !made; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    made = driveFolders() == 1;
  ASSERT_TRUE(made) << "the temporary drive folders";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::kill(run, SIGTERM);
  int status = 0;
  ::waitpid(run, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(driveFolders(), 0);
  EXPECT_EQ(testsupport::ReadBytes(dir / "out"),
            "(运行因 SIGTERM 中止: 打开图形 " + fifo.string() + "；临时文件已删除)\n");
}

// A run killed with SIGKILL (a batch's last resort) can remove nothing: its
// temporary drive folder stays, as would a half-written result or workbook
// (".OUT.dxf.tmpPID", ".FILE.xlsx.tmpPID-N").  The next run that makes
// temporary drives, saves that result or writes that workbook removes
// them, and leaves those of a run still alive.
TEST_F(RunnerBatchTest, WhatARunKilledOutrightLeftTheNextRunRemoves) {
  const fs::path tmp = dir / "tmp", out = dir / "out";
  fs::create_directories(tmp);
  fs::create_directories(out);
  const fs::path fifo = dir / "sheet.dxf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t killed = Start({"--run", Write("s.txt", "command FCK_STSZ_tucheng\n"), "--drawing", fifo.string(),
                              "--save", (out / "checked.dxf").string()},
                             dir / "out1", dir / "err1", {"TMPDIR=" + tmp.string()});
  const std::string k = std::to_string(killed), self = std::to_string(::getpid());
  const auto has = [](const fs::path& folder, const std::string& start) {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().starts_with(start)) return true;
    return false;
  };
  bool made = false;
  for (int i = 0; i < 6000 && !made; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    made = has(tmp, "dravik-drive-" + k + "-");
  ASSERT_TRUE(made) << "the temporary drive folders";
  ::kill(killed, SIGKILL);
  int status = 0;
  ::waitpid(killed, &status, 0);
  ASSERT_TRUE(has(tmp, "dravik-drive-" + k + "-")) << "SIGKILL leaves the drive folder";
  // What it would have left saving, and what a live run (this one) holds.
  const std::vector<fs::path> dead{out / (".checked.dxf.tmp" + k), out / (".wb.xlsx.tmp" + k + "-0")};
  const std::vector<fs::path> live{out / (".checked.dxf.tmp" + self), out / (".wb.xlsx.tmp" + self + "-0"),
                                   tmp / ("dravik-drive-" + self + "-Ab3xYz") / "D" / "watch.txt"};
  for (const auto& f : dead) testsupport::WriteBytes(f, "half");
  for (const auto& f : live) testsupport::WriteBytes(f, "being written");

  std::string drawing;
  const std::string session = Write("check.txt", CheckPointSession(&drawing));
  const pid_t next = Start({"--run", session, "--drawing", drawing, "--save", (out / "checked.dxf").string(),
                            "--workbook", (out / "wb.xlsx").string()},
                           dir / "out2", dir / "err2", {"TMPDIR=" + tmp.string()});
  ::waitpid(next, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testsupport::ReadBytes(dir / "err2");
  EXPECT_FALSE(has(tmp, "dravik-drive-" + k + "-"));
  EXPECT_FALSE(has(tmp, "dravik-drive-" + std::to_string(next) + "-")) << "its own, removed at its end";
  for (const auto& f : dead) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : live) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::exists(out / "checked.dxf"));
  EXPECT_TRUE(fs::exists(out / "wb.xlsx"));
}

// Bytes of a bad file never reach the terminal as they are: a drawing
// whose text sets the terminal's title and colours, starts a sequence with
// the one-byte CSI (as a character and as a lone byte), reverses the line
// or is no UTF-8 at all is quoted with all of that escaped, in the
// transcript and on standard error; a damaged drawing's repairs are on
// standard error too.
TEST_F(RunnerBatchTest, ControlCharactersOfAFileAreShownEscaped) {
  const std::string escape =
      "\x1b]0;TITLE\x07\x1b[31m\xC2\x9B"
      "32m\x9B"
      "33m\u202E\xBF";
  const std::string shown = "\\x1B]0;TITLE\\x07\\x1B[31m\\u009B32m\\x9B33m\\u202E\\xBF";
  // Nothing in what was said is left to escape.
  const auto escaped = [](const std::string& said) {
    std::string lines = said;
    std::replace(lines.begin(), lines.end(), '\n', ' ');
    return platform::TranscriptText(lines) == lines;
  };
  const std::string bad = Write("bad.dxf", escape + "\n");
  EXPECT_EQ(Run("", {.drawing = bad}), kRunFailed);
  const std::string refused = Err();
  EXPECT_TRUE(escaped(refused)) << refused;
  EXPECT_NE(refused.find(shown), std::string::npos) << refused;
  const std::string damaged = Write("damaged.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n62\n256" + escape +
                                                       "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n");
  EXPECT_EQ(Run("", {.drawing = damaged}), kRunRepaired) << Err();
  for (const std::string& said : {Out(), Err()}) EXPECT_TRUE(escaped(said)) << said;
  EXPECT_NE(Err().find(shown), std::string::npos) << Err();
  EXPECT_NE(Err().find("已按修复方式打开"), std::string::npos) << Err();
  EXPECT_NE(Out().find("256" + shown), std::string::npos) << Out();
}

// A file a step cannot write fails the run, named on standard error: the
// report "d:\watch.txt" where a folder stands in its place, though the
// command only told of it in its box.  A failure outweighs a question left
// without an answer (1, not 3), whichever comes first.
TEST_F(RunnerBatchTest, AFileAStepCannotWriteFailsTheRun) {
  std::string drawing;
  const std::string session = CheckPointSession(&drawing);
  const fs::path drives = dir / "drives";
  fs::create_directories(drives / "D" / "watch.txt");
  EXPECT_EQ(Run(session, {.drawing = drawing, .drives = drives.string()}), kRunFailed) << Out();
  EXPECT_NE(Out().find("无法写入报告文件:d:\\watch.txt"), std::string::npos) << Out();
  EXPECT_NE(Err().find("第 1 行: 命令 FCK_STSZ_tongjipinmian 文件未写入: 无法写入文件 " +
                       (drives / "D" / "watch.txt").string()),
            std::string::npos)
      << Err();

  const std::string unanswered = "command FCK_STSZ_tucheng\n";
  const std::string failing = "set HDcal.Text8 117\n";  // a box disabled until the zone change is chosen
  for (const std::string& s : {unanswered + failing, failing + unanswered}) {
    EXPECT_EQ(Run(s), kRunFailed) << s << Out();
    EXPECT_NE(Out().find("(没有回答而取消的询问 1 处:)"), std::string::npos) << Out();
  }
  fs::create_directories(dir / "taken.dxf");
  EXPECT_EQ(Run(unanswered, {.save = (dir / "taken.dxf").string()}), kRunFailed) << Out();
  EXPECT_NE(Err().find("保存失败"), std::string::npos) << Err();
}

// A session under the 16 MB cap made of four million short answers runs in
// a few times its size, never dying for memory: each answer costs near its
// text.
TEST(RunnerBatchMemory, FourMillionShortAnswersCostNearTheirText) {
  testsupport::TempDir dir("dravik_runner_memory");
  auto peakKb = [&](const std::string& text) {
    testsupport::WriteBytes(dir / "s.txt", text);
    const pid_t run = Start({"--run", (dir / "s.txt").string()}, dir / "out", dir / "err");
    int status = 0;
    rusage usage{};
    ::wait4(run, &status, 0, &usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testsupport::ReadBytes(dir / "err");
    return usage.ru_maxrss;
  };
  std::string escs = "command FCK_STSZ_tucheng\n";
  for (int i = 0; i < 4'000'000; ++i) escs += "esc\n";
  ASSERT_LT(escs.size(), kMaxSessionBytes);
  const long base = peakKb("command FCK_STSZ_tucheng\nesc\n");
  const long many = peakKb(escs);
  EXPECT_LE(many - base, 4 * long(escs.size() >> 10)) << "KB above a session of one answer";
  EXPECT_NE(testsupport::ReadBytes(dir / "out").find("(剩余 3999999 个未用的回答)"), std::string::npos);
}

}  // namespace
}  // namespace dravik::app
