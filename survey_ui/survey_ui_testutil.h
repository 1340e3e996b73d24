// The survey dialogs' tests: the shared CAD session, which they start
// themselves (a dialog may run with no CAD), and the Qt application their
// windows need.
#pragma once

#include <string>
#include <vector>

#include "testsupport/cad_session.h"
#include "testsupport/files.h"
#include "testsupport/qt_app.h"

namespace dravik::survey {

// Runs testdata/zone_oracle.py with the arguments: its output (errors
// too), its exit status in *status.
inline std::string RunZoneOracle(const std::vector<std::string>& args, int* status = nullptr) {
  return testsupport::RunOracle(DRAVIK_TEST_DATA_DIR "/zone_oracle.py", args, status, true);
}

class SurveyUiTest : public testsupport::CadSessionTest {
 protected:
  SurveyUiTest() : CadSessionTest({.startCad = false}) { testsupport::EnsureQtApp(); }

  host::DocumentPtr Doc() const { return server.Session()->ActiveDocument(); }
  host::BlockPtr ModelSpace() const { return Doc()->ModelSpace(); }
  std::string LastBoxText() const { return ui.boxes.shown.empty() ? "" : ui.boxes.shown.back().text; }
};

}  // namespace dravik::survey
