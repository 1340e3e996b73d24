// The tests of the CASS compilation aids run on the shared CAD session with
// the subsystem's commands registered (Run() finds them by control name).
#pragma once

#include "cass_aids/registration.h"
#include "testsupport/cad_session.h"

namespace dravik::cass_aids {

class CassAidsTest : public testsupport::CadSessionTest {
 protected:
  CassAidsTest() { RegisterCassAidsCommands(); }
  int Count() const { return ms->Count(); }
};

}  // namespace dravik::cass_aids
