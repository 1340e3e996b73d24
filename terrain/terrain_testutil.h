// The terrain tests run on the shared CAD session; spot-height and
// vegetation texts are one unit high.
#pragma once

#include "testsupport/cad_session.h"

namespace dravik::terrain {

using TerrainTest = testsupport::SessionTestWith<{.textHeight = 1}>;

}  // namespace dravik::terrain
