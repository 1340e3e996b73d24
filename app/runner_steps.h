// The parts of a run that the steps of RunSession (app/run_session.cpp)
// share: the transcript's way out, the session's user, the steps run one
// after the other, and the drawings saved at the end.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/session_names.h"
#include "cad/host/scripted_session.h"
#include "cad/host/scripted_user.h"

namespace dravik::cad {
class CadSession;
}
namespace dravik::platform {
class ScriptedPlatform;
}

namespace dravik::app {

// Said of a file written into the temporary drive folders.
inline constexpr const char* kDeletedAtEnd = "，运行结束时删除；用 --drives 保留";

// The run's way out: the transcript on one stream, messages on the other.
// Whatever a line quotes (a file's bytes, a command's text) reaches the
// terminal with its control characters escaped ("\x1b"), a line break
// starting a new line.  Each line is written whole and, when asked,
// flushed at once, so that a file, pipe or terminal shows the run line by
// line and a run killed half-way leaves whole lines.
class Output {
 public:
  Output(std::ostream& out, std::ostream& err, bool flush) : out_(out), err_(err), flush_(flush) {}
  // A line of the transcript.
  void Line(const std::string& line) { Write(out_, line); }
  // A message on standard error.
  void Error(const std::string& line) { Write(err_, line); }

 private:
  void Write(std::ostream& to, const std::string& text);
  std::ostream& out_;
  std::ostream& err_;
  bool flush_;
};

// The user of a run: the session's answers, each one echoed after the
// prompt that took it ("? 标识线线宽: -> text 0.5"), and every prompt that
// found none told to the runner.
class SessionUser : public cad::ScriptedUser {
 public:
  std::function<void(const std::string& prompt)> onUnanswered;
  cad::Answer Ask(cad::PromptKind kind, const std::string& prompt) override;
};

// The steps of a session: checked whole before anything runs, then read
// again one at a time as the run takes them, each with its names as the
// check found them.  Only the session's text is held, never its steps, so
// that a session of millions of short lines costs its size.
class SessionSteps {
 public:
  explicit SessionSteps(std::string text) : text_(std::move(text)) {}
  SessionSteps(const SessionSteps&) = delete;
  SessionSteps& operator=(const SessionSteps&) = delete;
  // Reads every line, then takes every name as the program registers it:
  // "" when the session may run, else the first unknown name with its
  // line.  A bad line throws cad::SessionError.
  std::string Check();
  // The step the run takes next, or nothing at the end.
  const cad::SessionStep* Peek();
  cad::SessionStep Take();

 private:
  std::string text_;
  std::optional<SessionNames> names_;
  std::optional<cad::SessionReader> reader_;
  std::optional<cad::SessionStep> next_;
};

// Runs every step in file order against the CAD the platform and user
// serve; false when one of them failed.  *unanswered tells whether a
// question found no answer left.  After each step the transcript says what
// it added to the session's drawings and which drawing each workbook sheet
// it wrote came from.
bool RunSteps(SessionSteps& steps, cad::CadSession& session, platform::ScriptedPlatform& ui, SessionUser& user,
              bool drivesKept, Output& out, bool* unanswered);

// Every open drawing into dir, each under its own name as DXF
// ("Drawing2.dwg" becomes "Drawing2.dxf"); the saves that failed, each
// "保存失败 FILE: WHY", for the caller to tell last.
std::vector<std::string> SaveAllDrawings(cad::CadSession& session, const std::filesystem::path& dir, Output& out);

}  // namespace dravik::app
