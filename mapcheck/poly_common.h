// What the polyline checks of the map-checking dialog share beyond the
// shell's command steps (finding the drawing, selecting, the flag lines and
// the probe polygon): reading a polyline's vertices.
//
// A step that fails is skipped and the check goes on, so this returns what
// it could get instead of throwing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_steps.h"
#include "shell/host/automation.h"

namespace dravik::mapcheck::poly {

// A polyline's vertices as the checks read them: (x, y) of every vertex of
// a lightweight polyline, (x, y, z) of every vertex of an old-style 2D or
// 3D polyline.  Meshes and other kinds have none (nullopt), as has an
// entity whose vertex list cannot be read.
struct PolylineVertices {
  std::vector<host::Point3> points;
  bool lightweight = false;  // read from x, y pairs
};
std::optional<PolylineVertices> ReadVertices(const host::Entity& polyline);

// The object names of the polyline kinds.
inline constexpr const char* kLwPolyline = "AcDbPolyline";
inline constexpr const char* k2dPolyline = "AcDb2dPolyline";
inline constexpr const char* k3dPolyline = "AcDb3dPolyline";

}  // namespace dravik::mapcheck::poly
