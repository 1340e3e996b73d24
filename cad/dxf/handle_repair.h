// Reporting what the drawing repaired about its handles once a file is
// read: the objects that named a handle already held, or one at the top of
// the range, and were renumbered, each with the line of the file that gave
// the handle.
#pragma once

#include <string_view>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/dxf/dxf_tags.h"

namespace dravik::cad {

/// The line of each renumbering's handle in the text: the `occurrence`-th
/// group 5 (or 105) tag naming `from`, counted over the whole text; 0 where
/// there are fewer.  One pass over the text for all of them.
std::vector<long> handleLines(std::string_view text, const std::vector<Renumbering>& renumbered);

/// Reports the load's repairs (renumbered handles, relinked layouts).
void reportRepairs(std::string_view text, const LoadRepairs& repairs, LoadContext& ctx);

}  // namespace dravik::cad
