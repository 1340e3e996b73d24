// What the polyline checks of the map-checking dialog share beyond the
// shell's command steps (finding the drawing, selecting, the flag lines and
// the probe polygon): reading a polyline's vertices, and the walk over the
// selection that shows its progress and can be stopped.
//
// A step that fails is skipped and the check goes on, so this returns what
// it could get instead of throwing.
#pragma once

#include <cstdint>
#include <functional>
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

// Visits the entities in turn, the dialog's progress bar following, and
// polls Esc before each: a check over a whole sheet can be stopped.  Esc
// ends the walk with the box "被用户中断！" (titled "提示") and gives false;
// what was done before it stays.
bool WalkWithProgress(const host::Entities& entities, const std::function<void(const host::EntityPtr&)>& visit);

}  // namespace dravik::mapcheck::poly
