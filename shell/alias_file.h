// The command alias file: the CASS menu's item "惯用PGP" replaces the whole
// content of a chosen AutoCAD program-parameters file (external commands
// and command aliases) with the customary aliases of the map makers.
#pragma once

#include <string>
#include <vector>

namespace dravik::shell {

// The 47 lines of the file, without line ends.
const std::vector<std::string>& CustomaryAliasLines();
// The file's bytes: every line followed by CR LF, nothing else.
std::string CustomaryAliasFileBytes();

// "惯用PGP": asks for the file, asks before replacing it, writes it in one
// step and says so.  A file that cannot be written ends the command without
// a message and is left as it was.
void FCK_CASS编图_惯用PGP_Click();

}  // namespace dravik::shell
