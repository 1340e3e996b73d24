// The annotation tests run on the shared CAD session; the connect step's
// boxes are kept apart (connectBoxes) from the boxes the commands show.
#pragma once

#include "testsupport/cad_session.h"

namespace dravik::annotation {

class AnnotationTest : public testsupport::CadSessionTest {
 protected:
  AnnotationTest() : CadSessionTest({.recordConnectBoxes = true}) {}
};

}  // namespace dravik::annotation
