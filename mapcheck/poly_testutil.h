// The polyline checks' tests run on the shared CAD session; the connect
// step's boxes (a missing CAD) are kept apart in connectBoxes.
#pragma once

#include "testsupport/cad_session.h"

namespace dravik::mapcheck::testutil {

using testsupport::kX;
using testsupport::kY;

class PolyCheckTest : public testsupport::CadSessionTest {
 protected:
  PolyCheckTest() : CadSessionTest({.recordConnectBoxes = true}) {}
};

}  // namespace dravik::mapcheck::testutil
