// Helpers of the tests of cad/: running the ezdxf oracle script, the
// canonical dump that the oracle prints too, and shapes several tests use.  Folders and files come from
// testsupport/files.h.
#pragma once

#include <string>

#include "cad/db/drawing.h"
#include "cad/db/entity_lwpolyline.h"
#include "testsupport/files.h"

namespace dravik::cad::testutil {

/// Runs testdata/ezdxf_oracle.py with the arguments.
std::string oracle(const std::string& args, int* status = nullptr);
/// The canonical dump (layers, model space entities, three header
/// variables) in the format of ezdxf_oracle.py dump.
std::string canonicalDump(const Drawing& d);
/// A stadium: 10 x 10 square whose right and left sides are half circles
/// bulging outwards (radius 5), counter-clockwise and closed.
LwPolyline stadium();

}  // namespace dravik::cad::testutil
