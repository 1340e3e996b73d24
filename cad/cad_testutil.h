// Helpers shared by the tests of cad/: temporary folders, running the
// oracle script, and the canonical dump that the oracle prints too.
#pragma once

#include <string>

#include "cad/drawing.h"

namespace dravik::cad::testutil {

/// A fresh empty folder under the system's temporary folder.
std::string makeTempDir(const std::string& tag);
/// Runs a shell command; returns its standard output, sets *status.
std::string runCommand(const std::string& cmd, int* status = nullptr);
/// Runs testdata/ezdxf_oracle.py with the arguments.
std::string oracle(const std::string& args, int* status = nullptr);
/// The canonical dump (layers, model space entities, three header
/// variables) in the format of ezdxf_oracle.py dump.
std::string canonicalDump(const Drawing& d);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

}  // namespace dravik::cad::testutil
