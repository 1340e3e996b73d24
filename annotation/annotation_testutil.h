// The annotation tests run on the shared CAD session; the connect step's
// boxes are kept apart (connectBoxes) from the boxes the commands show.
#pragma once

#include "testsupport/cad_session.h"

namespace dravik::annotation {

using AnnotationTest = testsupport::SessionTestWith<{.recordConnectBoxes = true}>;

}  // namespace dravik::annotation
