// The headless runner: replays a session file (commands and the user's
// answers) against a drawing, prints the transcript and saves the result.
//
//   dravik --run SESSION --drawing IN.dxf [--save OUT.dxf]
#pragma once

#include <ostream>
#include <string>

namespace dravik::app {

struct RunOptions {
  std::string session;  // session file (UTF-8)
  std::string drawing;  // DXF drawing to open; "" for a new drawing
  std::string save;     // where to save the result; "" to leave it
};

// Returns the process exit status: 0 when every command ran and the result
// was saved, 1 when the session or drawing could not be read, a command is
// unknown or the save failed.
int RunSession(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace dravik::app
