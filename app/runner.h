// The headless runner: replays a session file (the user's steps and
// answers) against a drawing, prints the transcript and keeps the results.
//
//   dravik --run SESSION [--drawing IN.dxf] [--save OUT.dxf] [--save-all DIR]
//          [--drives DIR] [--settings FILE] [--workbook FILE.xlsx]
//
// See docs/headless-runner.md.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace dravik::cad {
class CadSession;
}

namespace dravik::app {

struct RunOptions {
  std::string session;   // session file (UTF-8)
  std::string drawing;   // DXF drawing to open; "" for a new drawing
  std::string save;      // where to save the active drawing; "" to leave it
  std::string drives;    // folder of the drive letters (kept); "" for a temporary one
  std::string settings;  // settings file the store starts from; "" for an empty store
  std::string workbook;  // where spreadsheet output is written (.xlsx); "" to keep it in memory
  std::string saveAll;   // folder every open drawing is saved into; "" to leave them
  // Each transcript line is flushed as it is written (the program always
  // sets it, so that a batch's log shows its progress in a file or pipe).
  bool flushLines = false;
  // The process ends as soon as the run returns (the program's runner): the
  // drawings still open are left to the end of the process rather than
  // freed object by object, which takes longer than reading them did.
  bool processEndsAfter = false;
};

// The exit statuses of a run.
inline constexpr int kRunDone = 0;        // every step ran, every question had its answer, results saved
inline constexpr int kRunFailed = 1;      // input unreadable, a name unknown, a step or a save failed
inline constexpr int kRunUsage = 2;       // wrong arguments
inline constexpr int kRunUnanswered = 3;  // ran, but a question found no answer left and was cancelled
inline constexpr int kRunRepaired = 4;    // ran on a damaged drawing as its repair opened it, not as it was sent

// A session file larger than this is refused by its size: no session a
// person writes comes near it.
inline constexpr std::size_t kMaxSessionBytes = std::size_t{16} << 20;

// Returns the process exit status (above): 1 when the session, settings
// file or drawing could not be read, a name in it is unknown, a step failed
// (an exception left a command, a control could not be set) or a save
// failed; else 3 when a prompt, question box, input box or file dialog
// found no answer left (each such place is listed at the transcript's
// end); else 0.
int RunSession(const RunOptions& options, std::ostream& out, std::ostream& err);

// Where inserting a block the drawing lacks looks for "<name>.dwg" after the
// drawing's own folder: the program's folder, then the support folder of
// the setting "ProgramSeting" (a Windows path) when one is set.
void AddProgramSearchFolders(cad::CadSession& session);

}  // namespace dravik::app
