// Session files of the headless runner: which commands to run and the
// user's answers to each, as a person would give them.  See
// docs/headless-runner.md for the format.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cad/scripted_user.h"

namespace dravik::cad {

// One command of a session with the answers it gets.
struct SessionCommand {
  std::string name;  // control name of the command
  int index = -1;    // control array index, -1 when none
  int line = 0;      // where it stands in the file
  std::vector<Answer> cadAnswers;            // command line prompts and picks
  std::vector<std::string> boxAnswers;       // "ok", "cancel", "yes", "no"
  std::vector<std::optional<std::string>> inputAnswers;  // nullopt: cancelled
  std::vector<std::vector<std::string>> openAnswers;     // empty: cancelled
  std::vector<std::optional<std::string>> saveAnswers;
  std::vector<std::optional<std::string>> folderAnswers;
  std::vector<int> escAtPolls;               // Esc pressed at these key polls
};

class SessionError : public std::runtime_error {
 public:
  SessionError(int line, const std::string& what)
      : std::runtime_error("第 " + std::to_string(line) + " 行: " + what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Parses a whole session before anything runs; a bad line throws
// SessionError naming the line and what was expected.
std::vector<SessionCommand> ParseSession(std::string_view text);

}  // namespace dravik::cad
