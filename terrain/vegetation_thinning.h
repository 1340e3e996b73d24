// Thinning the vegetation and soil symbols of a CASS drawing for map
// generalisation: the menu host's "植被抽稀[CASS格式]".
//
// The thinning itself is the CASS elevation-point filter: the symbols are
// carried into a new drawing through "d:\TempDwg.dwg", each symbol's kind
// is written into its elevation as its numeric feature code, the symbols
// become elevation points which CASS writes to a data file and plots again
// with the scale and filter distance the user enters; every point left is
// turned back into a symbol of its kind, and each symbol block is handed
// its code.  The thinned symbols stay in the new drawing for the user to
// insert back into the source drawing.
#pragma once

#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::terrain {

inline constexpr const char* kTransferFile = "d:\\TempDwg.dwg";

// The opening box's text.
std::string ThinningIntroduction();

// The write-block string: the previous selection into the transfer file at
// base point 0,0,0, confirming the replacement when the file exists.
std::string WriteBlockCommand(bool fileExists);

// The symbol scale: the drawing scale denominator ("userr1") / 500 x 0.5.
// A denominator that is not above 0 (not set, not a number) counts as 500.
double SymbolScale(const host::Variant& userr1);

// The names of the drawing's block definitions in the order of its block
// table, without the layout and anonymous blocks (names starting "*").
std::vector<std::string> BlockNames(const host::DocumentPtr& doc);

// The command.
void ThinVegetation();

}  // namespace dravik::terrain
