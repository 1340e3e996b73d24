#include "platform/writer_turn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/text_file.h"

namespace dravik::platform {

namespace fs = std::filesystem;

namespace {

// The mark a spreadsheet program leaves beside a file it holds open, or
// nothing.
std::optional<fs::path> OtherProgramsMark(const fs::path& file) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string name = file.filename().string();
  std::error_code ec;
  for (const fs::path mark : {dir / (".~lock." + name + "#"), dir / ("~$" + name)})
    if (fs::exists(fs::symlink_status(mark, ec))) return mark;
  return std::nullopt;
}

}  // namespace

WriterTurn::WriterTurn(const fs::path& file, std::chrono::milliseconds wait, bool otherPrograms) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  lock_ = dir / ("." + file.filename().string() + ".lock");
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int fd = ::open(lock_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      why_ = SystemErrorText(errno);
      return;
    }
    std::optional<fs::path> mark;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The lock file may have been removed by the writer before, after
      // this one opened it: only the file still at the path counts.
      struct stat held {
      }, there{};
      const bool same = ::fstat(fd, &held) == 0 && ::stat(lock_.c_str(), &there) == 0 && held.st_ino == there.st_ino &&
                        held.st_dev == there.st_dev;
      if (same && !(otherPrograms && (mark = OtherProgramsMark(file)))) {
        fd_ = fd;
        temporary_.emplace(lock_);
        return;
      }
      if (!same) {
        ::close(fd);
        continue;
      }
      ::flock(fd, LOCK_UN);
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
      why_ = SystemErrorText(errno);
      ::close(fd);
      return;
    }
    ::close(fd);
    if (std::chrono::steady_clock::now() >= until) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(wait.count()) / 1000);
      why_ = mark ? "文件正被另一程序打开 (" + mark->filename().string() + ")，等待 " + seconds + " 秒后放弃"
                  : std::string("文件正被另一个运行写入，等待 ") + seconds + " 秒后放弃";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

WriterTurn::~WriterTurn() {
  if (fd_ < 0) return;
  // Removed while still held: a writer that opened it meanwhile finds it
  // gone from the path and opens the next one.
  ::unlink(lock_.c_str());
  temporary_.reset();
  ::close(fd_);
}

}  // namespace dravik::platform
