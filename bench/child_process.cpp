/*
 * Starts a child with its standard output on a pipe, drains the pipe, then reaps the child and
 * takes its times and peak memory from the same wait. A failure on the way leaves ok false, which
 * is what the best-of selection relies on.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace dravik::bench {

ProcessRun runProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ProcessRun run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) == 0;
  ::close(fds[1]);
  if (spawned) {
    char buf[4096];
    // The parent's write end is closed by now, so the read can reach end of file; draining before
    // the wait keeps a child that overfills the pipe from blocking for ever.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) == pid) {
      run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      run.peakKb = usage.ru_maxrss;
      auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
      run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
  }
  ::close(fds[0]);
  posix_spawn_file_actions_destroy(&fa);
  return run;
}

ProcessRun bestOf(int n, const std::vector<std::string>& argv) {
  ProcessRun best;
  for (int i = 0; i < n; ++i) {
    ProcessRun r = runProcess(argv);
    // Failed runs never compete, however quick; with no success the default result, ok false, is
    // returned.
    if (r.ok && (!best.ok || r.ms < best.ms)) best = r;
  }
  return best;
}

}  // namespace dravik::bench
