// The inspection tests run on the shared CAD session; their texts are one
// unit high, as the marks the checks read.
#pragma once

#include "testsupport/cad_session.h"

namespace dravik::inspection {

class InspectionTest : public testsupport::CadSessionTest {
 protected:
  InspectionTest() : CadSessionTest({.textHeight = 1}) {}
};

}  // namespace dravik::inspection
