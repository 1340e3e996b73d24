// The map checks' tests run on the shared CAD session; some checks read the
// CASS installation's code files.
#pragma once

#include <string>
#include <vector>

#include "testsupport/cad_session.h"

namespace dravik::mapcheck {

class MapcheckTest : public testsupport::CadSessionTest {
 protected:
  // The CASS folder "D:\CASS70" stored under "casspath=", with the given
  // work.def and index.ini lines.
  void CassFiles(const std::vector<std::string>& workDef, const std::vector<std::string>& indexIni) {
    ui.settings.Write("casspath=", "D:\\CASS70");
    WriteFile("D:\\CASS70\\system\\work.def", workDef);
    WriteFile("D:\\CASS70\\system\\index.ini", indexIni);
  }
};

}  // namespace dravik::mapcheck
