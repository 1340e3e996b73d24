// Session files of the headless runner: the steps a user takes (commands,
// files dropped, controls set and read, settings) and the answers each
// step gets, as a person would give them.  See docs/headless-runner.md for
// the format.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cad/host/scripted_user.h"

namespace dravik::cad {

// One step of a session, run in file order, with the answers it gets.
struct SessionStep {
  enum class Kind {
    Command,  // run the command registered under `name` (item `index`)
    Drop,     // drop `files` onto the toolbar
    Set,      // set control `control` (item `index`) of form `name` to `value`
    Show,     // print control `control` (item `index`) of form `name`
    Setting,  // write `value` under key `name` into the settings store
    Type,     // type `value` at the CAD's command prompt, then Enter
  };
  Kind kind = Kind::Command;
  int line = 0;                    // where it stands in the file
  std::string name;                // command, form or settings key
  std::string control;             // Set, Show
  int index = -1;                  // control array item, -1 when none
  std::string value;               // Set, Setting, Type
  std::vector<std::string> files;  // Drop

  // The answers of a Command, Drop, Set or Type step, taken by whatever asks
  // while it runs.
  AnswerList cadAnswers;                                 // command line prompts and picks
  std::vector<std::string> boxAnswers;                   // "ok", "cancel", "yes", "no"
  std::vector<std::optional<std::string>> inputAnswers;  // nullopt: cancelled
  std::vector<std::vector<std::string>> openAnswers;     // empty: cancelled
  std::vector<std::optional<std::string>> saveAnswers;
  std::vector<std::optional<std::string>> folderAnswers;
  std::vector<int> escAtPolls;  // Esc pressed at these key polls
  int noSpreadsheet = 0;        // spreadsheet requests that find no program

  // "HDcal.Option2(2)": the control a Set or Show step names.
  std::string Target() const;
};

class SessionError : public std::runtime_error {
 public:
  // What quotes the session is shown with its control characters escaped
  // (a NUL as \x00), so that the message is whole and never cut at one.
  SessionError(int line, const std::string& what);
  int line() const { return line_; }

 private:
  int line_;
};

// Reads a session's steps one at a time, each with the answers that follow
// it, from text it neither copies nor owns: a session of millions of short
// lines is never held as that many steps.  A bad line throws SessionError
// as ParseSession does, when the reader reaches it.
class SessionReader {
 public:
  explicit SessionReader(std::string_view text);
  // The next step, or nothing at the end.
  std::optional<SessionStep> Next();

 private:
  bool Begin(std::optional<SessionStep>& current, SessionStep step);
  std::string_view text_;
  std::size_t at_ = 0;
  int lineNo_ = 0;
  std::optional<SessionStep> next_;  // read to end the step before it
};

// Parses a whole session before anything runs; a bad line throws
// SessionError naming the line and what was expected.  The text is UTF-8
// with lines ended by LF or CR LF: UTF-16, a line that is not UTF-8 (GBK,
// as Chinese Notepad saves) and lines ended by CR alone are refused, the
// error naming that cause.
std::vector<SessionStep> ParseSession(std::string_view text);

}  // namespace dravik::cad
