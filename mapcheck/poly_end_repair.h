// 首尾相接线处理: lightweight polylines digitised as closed outlines by
// returning to the first vertex instead of being closed are rebuilt as
// closed polylines without the repeated last vertex.  Old-style 2D
// polylines are only coloured red, for the user to treat by hand.
#pragma once

#include <optional>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::mapcheck {

// The whole command, as the menu item runs it.
void EndToEndRepair();

namespace end_repair {

// The last vertex lies exactly on the first: the first and the last pair of
// an x, y vertex list equal as doubles, without tolerance.
bool EndsMeet(const std::vector<double>& xy);

// The vertex list without its last vertex; nothing when fewer than two
// vertices would remain (two coinciding vertices make no polyline: such a
// polyline is kept as it is).
std::optional<std::vector<double>> WithoutLastVertex(const std::vector<double>& xy);

// The closed polyline that replaces `original`: a copy of it, so that it
// keeps every property (colour, linetype, layer, lineweight, widths,
// elevation, thickness, extended data and every arc), with the vertex list
// `vertices` and the closed flag on.  nullptr when it cannot be made;
// nothing of a failed attempt is left in the drawing.
host::EntityPtr MakeClosedReplacement(const host::EntityPtr& original, const std::vector<double>& vertices);

// Deletes the original once its replacement exists; when the original
// cannot be deleted the replacement is taken away again, so the drawing
// keeps one of the two.  True when the original is gone.
bool ReplaceOriginal(const host::EntityPtr& original, const host::EntityPtr& replacement);

}  // namespace end_repair
}  // namespace dravik::mapcheck
