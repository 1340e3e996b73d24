#include "platform/run_stop.h"

#include "platform/terminal_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <thread>

namespace dravik::platform {

// Everything a stop reads is set up before it begins, and a stop allocates
// nothing: the thread it stops may be frozen inside the allocator.
struct StopState {
  // Guards the list of temporary paths; the main thread holds it only to
  // link or unlink a node (nothing allocates under it), and a stop takes it
  // for good.
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static inline TemporaryPath* head = nullptr;
  static inline std::atomic<bool> stopping{false};
  static inline char places[2][1024] = {};
  static inline std::atomic<int> place{0};
  static inline pthread_t mainThread{};
  static inline bool started = false;
  static inline std::atomic<bool> mainFrozen{false};
  static inline int freezeSignal = 0;

  static void Link(TemporaryPath* p) {
    std::lock_guard lock(Mutex());
    p->next_ = head;
    if (head) head->prev_ = p;
    head = p;
  }
  static void Unlink(TemporaryPath* p) {
    std::lock_guard lock(Mutex());
    if (p->prev_) p->prev_->next_ = p->next_;
    if (p->next_) p->next_->prev_ = p->prev_;
    if (head == p) head = p->next_;
  }
  static void RemoveAll() {
    for (TemporaryPath* p = head; p; p = p->next_) RemoveTree(AT_FDCWD, p->path_.c_str(), 0);
  }

  // A file, or a folder with everything below it, by system calls alone.
  static void RemoveTree(int at, const char* name, int depth) {
    if (::unlinkat(at, name, 0) == 0 || errno == ENOENT || depth > 64) return;
    for (int pass = 0; pass < 3; ++pass) {
      const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return;
      alignas(8) char buffer[4096];
      for (long n; (n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
        for (long at2 = 0; at2 < n;) {
          // struct linux_dirent64: inode, offset, record length, type, name
          unsigned short length = 0;
          std::memcpy(&length, buffer + at2 + 16, sizeof length);
          const char* entry = buffer + at2 + 19;
          at2 += length;
          if (std::strcmp(entry, ".") != 0 && std::strcmp(entry, "..") != 0) RemoveTree(fd, entry, depth + 1);
        }
      }
      ::close(fd);
      if (::unlinkat(at, name, AT_REMOVEDIR) == 0 || errno != ENOTEMPTY) return;
    }
  }

  static void Write(int fd, const char* text) {
    for (std::size_t left = std::strlen(text); left > 0;) {
      const ssize_t n = ::write(fd, text, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      text += n;
      left -= static_cast<std::size_t>(n);
    }
  }

  static void Append(char* out, std::size_t size, const char* text) {
    const std::size_t used = std::strlen(out);
    if (used + 1 < size) std::strncat(out, text, size - used - 1);
  }

  // Stops the program: freezes the main thread where it is (unless it is
  // this one), removes the temporary paths, says why and where, and ends.
  [[noreturn]] static void Stop(const char* cause, int signal, int status, bool abort) {
    if (stopping.exchange(true)) {
      for (;;) ::pause();  // another thread is stopping the program
    }
    Mutex().lock();  // held until the end: no path is made or dropped any more
    if (started && !pthread_equal(pthread_self(), mainThread) && freezeSignal > 0 &&
        ::pthread_kill(mainThread, freezeSignal) == 0) {
      for (int i = 0; i < 1000 && !mainFrozen; ++i) ::usleep(1000);
    }
    RemoveAll();
    const char* where = places[place.load()];
    char line[1400] = "(运行因 ";
    Append(line, sizeof line, cause);
    Append(line, sizeof line, " 中止");
    if (*where) {
      Append(line, sizeof line, ": ");
      Append(line, sizeof line, where);
    }
    Append(line, sizeof line, "；临时文件已删除)\n");
    Write(STDOUT_FILENO, line);
    Write(STDERR_FILENO, line);
    if (abort) std::abort();
    if (signal > 0) {
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      ::sigaction(signal, &dfl, nullptr);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, signal);
      ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
      ::raise(signal);
    }
    ::_exit(status);
  }

  static void Freeze(int) {
    mainFrozen = true;
    for (;;) ::pause();
  }

  static void Terminate() {
    if (std::exception_ptr e = std::current_exception()) {
      try {
        std::rethrow_exception(e);
      } catch (const std::bad_alloc&) {
        Stop("内存不足", 0, 1, false);
      } catch (...) {}
    }
    Stop("内部错误", 0, 1, true);
  }
};

TemporaryPath::TemporaryPath(const std::filesystem::path& path, Kind kind) : path_(path.string()), kind_(kind) {
  StopState::Link(this);
}

TemporaryPath::~TemporaryPath() { StopState::Unlink(this); }

void SetStopPlace(std::string_view place) {
  // Escaped now, while allocating is safe: the stop writes the bytes as
  // they are, and a file's name can hold what reorders or recolours a
  // terminal.
  const std::string shown = TranscriptText(place);
  const int next = 1 - StopState::place.load();
  char* out = StopState::places[next];
  std::size_t n = std::min(shown.size(), sizeof StopState::places[0] - 1);
  while (n > 0 && n < shown.size() && (static_cast<unsigned char>(shown[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, shown.data(), n);
  out[n] = '\0';
  StopState::place.store(next);
}

void StopOnSignals() {
  if (StopState::started) return;
  StopState::started = true;
  StopState::mainThread = ::pthread_self();
  StopState::freezeSignal = SIGRTMIN + 2;
  struct sigaction freeze {};
  freeze.sa_handler = &StopState::Freeze;
  sigemptyset(&freeze.sa_mask);
  ::sigaction(StopState::freezeSignal, &freeze, nullptr);
  std::set_terminate(&StopState::Terminate);

  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (::sigwait(&set, &signal) != 0) continue;
      const char* name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
      StopState::Stop(name, signal, 128 + signal, false);
    }
  }).detach();
}

namespace {

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; }

// When the process with this number started, in seconds of the system
// clock; none when there is no such process or it has ended (a zombie
// waiting for its parent).  A process this one may not look at is taken
// to have started long ago.
std::optional<double> ProcessStarted(long pid) {
  constexpr std::optional<double> kLongAgo = 0.0;
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ESRCH ? std::nullopt : kLongAgo;
  char buffer[1024];
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  const int err = errno;
  ::close(fd);
  if (n <= 0) return n < 0 && err == ESRCH ? std::nullopt : kLongAgo;  // ESRCH: it ended while we looked
  // "PID (NAME) STATE PPID …": the name may hold blanks and parentheses;
  // after the state come fields 4 to 21, then the start in clock ticks
  // since boot.
  const std::string stat(buffer, static_cast<std::size_t>(n));
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return kLongAgo;
  std::istringstream fields(stat.substr(close + 1));
  std::string state, skipped;
  fields >> state;
  if (state == "Z" || state == "X") return std::nullopt;
  for (int field = 4; field <= 21; ++field) fields >> skipped;
  unsigned long long ticks = 0;
  if (!(fields >> ticks)) return kLongAgo;
  timespec now{}, sinceBoot{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
  return Seconds(now) - Seconds(sinceBoot) + static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

void RemoveLeftoversOfDeadRuns(const std::filesystem::path& dir, std::string_view prefix) {
  namespace fs = std::filesystem;
  // The boot's moment is known to a second or so, and the clock may have
  // been set meanwhile: a process that started this little after the
  // entry changed is still taken for its maker.
  constexpr double kSlack = 2.0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::size_t digits = name.find_first_not_of("0123456789", prefix.size());
    const std::size_t length = (digits == std::string::npos ? name.size() : digits) - prefix.size();
    // The number as a run writes it, and nothing but a "-" after it.
    if (length == 0 || length > 9 || name[prefix.size()] == '0' || (digits != std::string::npos && name[digits] != '-'))
      continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    const std::optional<double> started = ProcessStarted(std::stol(name.substr(prefix.size(), length)));
    if (started && *started <= Seconds(st.st_mtim) + kSlack) continue;
    std::error_code rm;
    fs::remove_all(it->path(), rm);
  }
}

}  // namespace dravik::platform
