// Writers of one workbook take turns: threads here stand for the runs of a
// batch (flock holds between the descriptors of one process as between
// processes), openpyxl reads the workbook back.
#include "platform/writer_turn.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/spreadsheet.h"
#include "testsupport/files.h"

namespace dravik::platform {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Eight writers add a sheet of the same name at once, five rounds: every
// sheet is there, each under the name its writer was told, and no lock or
// temporary file stays beside the workbook.
TEST(WriterTurn, WritersOfOneWorkbookAtOnceKeepEverySheet) {
  TempDir dir;
  const fs::path file = dir / "Dravik表格.xlsx";
  constexpr int kWriters = 8, kRounds = 5;
  std::vector<std::string> written(kWriters * kRounds);
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i)
      writers.emplace_back([&, i, round] {
        std::string error;
        EXPECT_TRUE(AddXlsxSheet(file, "面积统计", {{{1, 1}, double(round * kWriters + i)}}, &error,
                                 &written[round * kWriters + i]))
            << error;
      });
    for (auto& w : writers) w.join();
  }
  const std::string book = testsupport::ReadWorkbook(file);
  std::set<std::string> names(written.begin(), written.end());
  EXPECT_EQ(names.size(), std::size_t{kWriters * kRounds});
  for (int k = 0; k < kWriters * kRounds; ++k) {
    EXPECT_NE(book.find("[" + written[k] + "]\nA1 float " + std::to_string(k) + ".0\n"), std::string::npos)
        << written[k] << "\n"
        << book;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "only the workbook";
}

// Real processes taking the turn of one file many times each, holding it
// for a moment: a count kept in memory they share never sees two holders.
// A holder removes the lock file as it leaves, so a writer that locked the
// file just removed holds nothing and must see that the path is now
// another file.
TEST(WriterTurn, NoTwoProcessesHoldTheTurnAtOnce) {
  TempDir dir;
  const fs::path file = dir / "表格.xlsx";
  struct Shared {
    std::atomic<int> holders{0}, most{0}, turns{0};
  };
  void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) Shared;
  constexpr int kProcesses = 8, kTurns = 150;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int t = 0; t < kTurns; ++t) {
        const WriterTurn turn(file, kWriterWait, false);
        if (!turn.taken()) ::_exit(2);
        const int now = ++shared->holders;
        for (int most = shared->most; now > most && !shared->most.compare_exchange_weak(most, now);) {}
        ::usleep(50);
        --shared->holders;
        ++shared->turns;
      }
      ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(shared->turns, kProcesses * kTurns);
  EXPECT_EQ(shared->most, 1);
  ::munmap(memory, sizeof(Shared));
  EXPECT_TRUE(fs::is_empty(dir.path())) << "no lock file stays";
}

// A workbook another run keeps too long, or a spreadsheet program holds
// open (its mark beside the file), is waited for, then left as it was with
// the reason; the mark of a program this one opened itself is no holder.
TEST(WriterTurn, AWorkbookHeldElsewhereIsWaitedForThenLeftWithTheReason) {
  TempDir dir;
  const fs::path file = dir / "表格.xlsx";
  ASSERT_TRUE(AddXlsxSheet(file, "甲", {{{1, 1}, 1.0}}));
  const std::string before = testsupport::ReadBytes(file);
  const WorkbookTurns briefly{std::chrono::milliseconds(150), true};
  std::string error;
  {
    const WriterTurn other(file, kWriterWait, false);
    ASSERT_TRUE(other.taken()) << other.why();
    EXPECT_FALSE(AddXlsxSheet(file, "乙", {{{1, 1}, 2.0}}, &error, nullptr, briefly));
    EXPECT_EQ(error, "无法在表格文件 " + file.string() + " 中添加工作表：文件正被另一个运行写入，等待 0.15 秒后放弃");
    EXPECT_FALSE(WriteXlsx(file, {{{1, 1}, 2.0}}, &error, "乙", briefly));
  }
  testsupport::WriteBytes(dir / ".~lock.表格.xlsx#", ",someone,host,01.01.2026 08:00,someone;");
  EXPECT_FALSE(AddXlsxSheet(file, "乙", {{{1, 1}, 2.0}}, &error, nullptr, briefly));
  EXPECT_EQ(error, "无法在表格文件 " + file.string() +
                       " 中添加工作表：文件正被另一程序打开 (.~lock.表格.xlsx#)，等待 0.15 秒后放弃");
  EXPECT_EQ(testsupport::ReadBytes(file), before);
  std::string name;
  EXPECT_TRUE(AddXlsxSheet(file, "乙", {{{1, 1}, 2.0}}, &error, &name, {std::chrono::milliseconds(150), false}))
      << error;
  EXPECT_EQ(name, "乙");
}

}  // namespace
}  // namespace dravik::platform
