// Every registered command (and every dialog button the runner clicks by
// name), run by the program itself with an empty session on the sample
// sheet: none may abort, hang or let an exception out.  Each runs in a
// child process with a time limit, so that a hang fails this test instead
// of blocking it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <QAbstractButton>
#include <QWidget>
#include <set>

#include "app/registration.h"
#include "app/runner_testutil.h"
#include "platform/scripted.h"
#include "shell/commands.h"
#include "testsupport/files.h"

extern char** environ;

namespace dravik::app {
namespace {

namespace fs = std::filesystem;
using testing::RunnerTest;

class RunnerSweepTest : public RunnerTest {};

struct Child {
  std::string what;
  fs::path output;
  pid_t pid = -1;
  int pidfd = -1;  // readable once the child has ended
  std::chrono::steady_clock::time_point started;
};

// The buttons of every registered dialog that have no command of their own
// (the runner clicks them by name): "FORM_CONTROL [i]".
std::vector<std::string> UnregisteredButtons() {
  platform::ScriptedPlatform ui;  // dialogs may read settings or write files as they load
  ui.CancelUnanswered();
  auto& dialogs = shell::DialogRegistry::Instance();
  const auto& commands = shell::CommandRegistry::Instance();
  std::set<std::string> lines;
  for (const auto& form : dialogs.Names()) {
    const bool wasLoaded = dialogs.Loaded(form) != nullptr;
    QWidget* w = dialogs.Form(form);
    if (!w) continue;
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      std::string name = b->objectName().toStdString(), item;
      if (name.empty() || name.rfind("qt_", 0) == 0) continue;  // the toolkit's own parts
      if (!b->isEnabled()) continue;  // a disabled control takes no click, from the user or a session
      const auto us = name.rfind('_');
      if (us != std::string::npos && us + 1 < name.size() &&
          name.find_first_not_of("0123456789", us + 1) == std::string::npos) {
        item = " " + name.substr(us + 1);
        name.erase(us);
      }
      if (!commands.Has(form + "_" + name)) lines.insert("command " + form + "_" + name + item);
    }
    if (!wasLoaded) {
      w->close();
      delete w;
    }
  }
  return {lines.begin(), lines.end()};
}

TEST_F(RunnerSweepTest, NoRegisteredCommandAbortsHangsOrThrowsOnTheSampleSheet) {
  RegisterAllCommands();
  const std::string sample = testing::WriteSample(dir);
  // The command lines: every command; mouse-down handlers with each button;
  // the buttons of the dialogs the runner clicks.
  std::vector<std::string> lines = UnregisteredButtons();
  for (const auto& line : testing::RegisteredCommandLines()) lines.push_back("command " + line);
  ASSERT_GT(lines.size(), 200u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "command Seting_Command3"), lines.end());

  // A limit far above any command's time on a loaded machine: only a hang reaches it.
  constexpr auto kLimit = std::chrono::seconds(120);
  constexpr std::size_t kAtOnce = 4;
  std::vector<Child> running;
  std::vector<std::string> failures;
  // Waits until a child ends or the nearest time limit passes, and reaps
  // every child that ended or went over its limit.
  auto reap = [&] {
    std::vector<pollfd> ended;
    auto nearest = std::chrono::steady_clock::time_point::max();
    for (const auto& c : running) {
      ended.push_back({c.pidfd, POLLIN, 0});
      nearest = std::min(nearest, c.started + kLimit);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - std::chrono::steady_clock::now());
    if (::poll(ended.data(), ended.size(),
               static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0))) < 0 &&
        errno != EINTR)
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    std::vector<Child> still;
    for (std::size_t k = 0; k < running.size(); ++k) {
      Child& c = running[k];
      int status = 0;
      if (!(ended[k].revents & POLLIN)) {
        if (std::chrono::steady_clock::now() < c.started + kLimit) {
          still.push_back(std::move(c));
          continue;
        }
        kill(c.pid, SIGKILL);
        waitpid(c.pid, &status, 0);
        failures.push_back(c.what + ": hangs");
      } else {
        waitpid(c.pid, &status, 0);
        if (WIFSIGNALED(status))
          failures.push_back(c.what + ": ended by signal " + std::to_string(WTERMSIG(status)) + "\n" +
                             testsupport::ReadBytes(c.output));
        else if (const std::string said = testsupport::ReadBytes(c.output);
                 WEXITSTATUS(status) != kRunDone && WEXITSTATUS(status) != kRunUnanswered &&  // an empty session
                 !(WEXITSTATUS(status) == kRunFailed && testing::OnlyMissingInputsFailed(said)))
          failures.push_back(c.what + ": exit status " + std::to_string(WEXITSTATUS(status)) + "\n" + said);
      }
      close(c.pidfd);
    }
    running = std::move(still);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    while (running.size() >= kAtOnce) reap();
    const std::string session = Write("s" + std::to_string(i) + ".txt", lines[i] + "\n");
    Child child{lines[i], dir / ("s" + std::to_string(i) + ".out"), -1, -1, std::chrono::steady_clock::now()};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, child.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = DRAVIK_PROGRAM;
    std::vector<std::string> args = {program, "--run", session, "--drawing", sample};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << program;
    child.pidfd = testsupport::ProcessDescriptor(child.pid);
    ASSERT_GE(child.pidfd, 0) << std::strerror(errno);
    running.push_back(std::move(child));
  }
  while (!running.empty()) reap();
  for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace dravik::app
