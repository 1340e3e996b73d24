// Writers of one file take turns.  Each writer (a run of this program, in
// any process) holds the lock of the file from reading it to replacing it,
// so that what one adds is never written over by another that read the
// file before it.  The lock is a hidden file beside it (".NAME.lock",
// locked with flock and removed by its holder); programs that mark a file
// they hold open (LibreOffice's ".~lock.NAME#", Excel's "~$NAME") are
// waited for too where asked.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/run_stop.h"

namespace dravik::platform {

// How long a writer waits for its turn before it gives up.
inline constexpr std::chrono::milliseconds kWriterWait{60000};

class WriterTurn {
 public:
  // Waits for the turn at `file` up to `wait`; taken() tells whether it
  // came, why() why not ("正被另一个运行写入" …).  `otherPrograms`: a
  // spreadsheet program's mark of the file open counts as a holder.
  WriterTurn(const std::filesystem::path& file, std::chrono::milliseconds wait, bool otherPrograms);
  ~WriterTurn();
  WriterTurn(const WriterTurn&) = delete;
  WriterTurn& operator=(const WriterTurn&) = delete;
  bool taken() const { return fd_ >= 0; }
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path lock_;
  int fd_ = -1;
  std::string why_;
  std::optional<TemporaryPath> temporary_;
};

}  // namespace dravik::platform
