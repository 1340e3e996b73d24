// The inspection tests run on the shared CAD session; their texts are one
// unit high, as the marks the checks read.
#pragma once

#include "testsupport/cad_session.h"

namespace dravik::inspection {

using InspectionTest = testsupport::SessionTestWith<{.textHeight = 1}>;

}  // namespace dravik::inspection
