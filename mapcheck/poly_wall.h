// 围墙连接检查: both ends of each selected polyline are probed; where
// another lightweight polyline passes within the probe about an end, the
// end gets a flag line.  Every examined polyline is coloured cyan, so that
// the user sees which lines were looked at.
#pragma once

#include <optional>
#include <utility>

#include "mapcheck/poly_common.h"
#include "shell/host/automation.h"

namespace dravik::mapcheck {

// The whole command, as the menu item runs it.
void WallConnectionCheck();

namespace walls {

// Radius of the probe about an end, drawing units.
inline constexpr double kProbeRadius = 0.3;

// The first and the last vertex, at z 0; nothing for a polyline without
// vertices.  Old-style polylines are probed as well, their ends taken from
// their x, y, z vertex list.
std::optional<std::pair<host::Point3, host::Point3>> EndsOf(const poly::PolylineVertices& v);

// Whether a lightweight polyline other than `polyline` enters the probe
// about `end` (the set "text1", recreated for every end, filled by a
// crossing polygon through the probe).
bool AnotherLineAtEnd(host::Document& doc, const host::Entity& polyline, const host::Point3& end);

}  // namespace walls
}  // namespace dravik::mapcheck
