// Helpers of the tests of cad/: running the ezdxf oracle script, and the
// canonical dump that the oracle prints too.  Folders and files come from
// testsupport/files.h.
#pragma once

#include <string>

#include "cad/drawing.h"
#include "testsupport/files.h"

namespace dravik::cad::testutil {

/// Runs testdata/ezdxf_oracle.py with the arguments.
std::string oracle(const std::string& args, int* status = nullptr);
/// The canonical dump (layers, model space entities, three header
/// variables) in the format of ezdxf_oracle.py dump.
std::string canonicalDump(const Drawing& d);

}  // namespace dravik::cad::testutil
