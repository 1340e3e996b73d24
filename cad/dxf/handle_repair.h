// Reporting what the drawing repaired about its handles once a file is
// read: the objects that named a handle already held and were renumbered,
// each with the line of the file that gave the handle again.
#pragma once

#include <string_view>

#include "cad/db/drawing.h"
#include "cad/dxf/dxf_tags.h"

namespace dravik::cad {

/// The line of the n-th group 5 (or 105) tag naming a handle, counted over
/// the whole text; 0 when there are fewer.
long handleLine(std::string_view text, Handle h, int occurrence);

/// Reports the load's repairs (renumbered handles, relinked layouts).
void reportRepairs(std::string_view text, const LoadRepairs& repairs, LoadContext& ctx);

}  // namespace dravik::cad
