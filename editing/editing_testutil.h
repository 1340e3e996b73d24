// The editing tests run on the shared CAD session as it is.
#pragma once

#include "testsupport/cad_session.h"

namespace dravik::editing {

using EditingTest = testsupport::CadSessionTest;

}  // namespace dravik::editing
