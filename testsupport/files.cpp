/*
 * Gives tests scratch folders, whole-file reads and writes, and child programs. Programs given as
 * an argument list start through Spawn, which forks and wires pipes; shell command lines go
 * through popen. RunProgram drains a program's output before reaping it, while Child keeps both
 * pipes open for a conversation and ends it in its destructor. Wait statuses of finished runs are
 * reduced to an exit code by ExitStatus.
 */
#include "testsupport/files.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace dravik::testsupport {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& tag) {
  // mkdtemp replaces the X's in place, so it needs a writable buffer; the finished name is then
  // read back from it.
  std::string tmpl = (fs::temp_directory_path() / (tag + "-XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  // For a file that did not open this inserts nothing and only sets failbit on s, so the result is
  // "".
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string GbkLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += platform::EncodeGbk(l) + "\r\n";
  return out;
}

namespace {

// Starts the program with its standard output on `output` and, when
// `input` is not -1, its standard input on `input`; the child closes every
// pipe end it was given.
pid_t Spawn(const std::vector<std::string>& argv, int input, int output, std::initializer_list<int> pipeEnds) {
  // The parent leaves here with the child's pid, or -1 when fork failed; the rest runs in the
  // child.
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (input >= 0) ::dup2(input, 0);
  ::dup2(output, 1);
  // The dup2 copies stay open. A leftover write end would keep its reader from ever seeing end of
  // file.
  for (int fd : pipeEnds) ::close(fd);
  // execvp wants a null-terminated array of pointers, borrowed here from argv. It returns only on
  // failure, and the child then ends with 127, the shell's code for a command not found.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

int RunProgram(const std::vector<std::string>& argv, std::string* out) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  const pid_t pid = Spawn(argv, -1, pipefd[1], {pipefd[0], pipefd[1]});
  ::close(pipefd[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  // Reaping comes after draining: a child blocked on a full pipe would never end if it were waited
  // for first.
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out) *out = text;
  return ExitStatus(status);
}

std::string RunShell(const std::string& commandLine, int* status) {
  std::string out;
  std::FILE* p = ::popen(commandLine.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose returns a wait status as waitpid does: exit 3 arrives as 768 (3 * 256), and ExitStatus
  // takes out the 3.
  const int rc = ::pclose(p);
  if (status) *status = ExitStatus(rc);
  return out;
}

std::string RunOracle(const fs::path& script, const std::vector<std::string>& args, int* status, bool withErrors) {
  std::string command = std::string(DRAVIK_ORACLE_PYTHON) + " '" + script.string() + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  if (withErrors) command += " 2>&1";
  return RunShell(command, status);
}

std::string ReadWorkbook(const fs::path& file) {
  std::string out;
  // No shell is involved, so the script's quotes and newlines need no escaping; the file arrives
  // as sys.argv[1].
  const int status = RunProgram({DRAVIK_ORACLE_PYTHON, "-c",
                                 "import sys, openpyxl\n"
                                 "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
                                 "    print('[' + ws.title + ']')\n"
                                 "    for row in ws.iter_rows():\n"
                                 "        for c in row:\n"
                                 "            if c.value is not None:\n"
                                 "                print(c.coordinate, type(c.value).__name__, c.value)\n",
                                 file.string()},
                                &out);
  EXPECT_EQ(status, 0) << file << ": " << out;
  return out;
}

Child::Child(const std::vector<std::string>& argv) {
  int toChild[2], fromChild[2];
  if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
  pid_ = Spawn(argv, toChild[0], fromChild[1], {toChild[0], toChild[1], fromChild[0], fromChild[1]});
  ::close(toChild[0]);
  ::close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
}

int ProcessDescriptor(int pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

bool WaitForExit(int pid, std::chrono::milliseconds limit, int* status) {
  int ignored = 0;
  if (!status) status = &ignored;
  const int fd = ProcessDescriptor(pid);
  if (fd < 0) return ::waitpid(pid, status, 0) == pid;  // no such child to watch: reap it if it is ours
  pollfd ended{fd, POLLIN, 0};
  // A fixed deadline keeps signals from stretching the wait: with a limit of 1000 ms, an
  // interruption after 300 ms leaves 700 for the next poll.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int ready = 0;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A negative timeout would make poll wait forever, so a passed deadline becomes 0, a single
    // check.
    ready = ::poll(&ended, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (ready >= 0 || errno != EINTR) break;
  }
  ::close(fd);
  // poll only reports the end; waitpid reaps. After a timeout the child is still unreaped and left
  // to the caller, as in ~Child.
  return ready > 0 && ::waitpid(pid, status, 0) == pid;
}

Child::~Child() {
  if (in_ >= 0) ::close(in_);  // asks it to end
  if (pid_ > 0 && !WaitForExit(pid_, std::chrono::seconds(60))) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  // Closed last, so that a child still writing while it ends is not stopped by a broken pipe.
  if (out_ >= 0) ::close(out_);
}

std::string Child::ReadLine() {
  std::string line;
  char c;
  // Reading single bytes leaves the following lines in the pipe for the next call.
  while (::read(out_, &c, 1) == 1) {
    if (c == '\n') break;
    line += c;
  }
  return line;
}

}  // namespace dravik::testsupport
