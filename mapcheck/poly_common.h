// Steps the polyline checks of the map-checking dialog share: finding the
// drawing, letting the user select with a one-pair filter, walking a set in
// its order, reading a polyline's vertices, the flag lines that mark a find
// and the probe polygon about a point.
//
// Each step keeps the checks' failure convention in view: a step that fails
// is skipped and the check goes on, so these return what they could get
// (nullptr, an empty list, false) instead of throwing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::mapcheck::poly {

// The active drawing of AcadApp.  Without one (no drawing open, or the
// session behind AcadApp has ended) the user is told "没有打开的图形！" and
// nullptr ends the check.
host::DocumentPtr OpenDrawing();

// The named set recreated (RecreateSelectionSet) and filled by the user on
// screen with the filter of one pair, group code `code` = `value`.  A
// cancelled or failed selection leaves the set empty; nullptr when no set
// could be made.
host::SelectionSetPtr SelectOnScreen(const std::string& setName, std::int16_t code, const std::string& value);

// The members of a set in the set's order; an empty list for no set.
host::Entities Members(const host::SelectionSetPtr& set);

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

// FlagLine, upward form: an old-style polyline from (x, 0, 0) to (x, y, 0)
// in model space, left with the drawing's current layer, colour and
// linetype.  nullptr when it could not be added.
host::EntityPtr AddUpwardFlag(host::Document& doc, double x, double y);
// FlagLine, downward form: a lightweight polyline from (x, y) to (x, 0).
host::EntityPtr AddDownwardFlag(host::Document& doc, double x, double y);

// ProbePolygon: twelve points about `centre` at `radius`, at the angles
// a × 0.01745 radians for a = 0, 30, ..., 330 (the factor as the checks have
// always used it, not the exact π/180), from the host's PolarPoint, as 36
// doubles x, y, 0.  Empty when the host cannot compute the points.
std::vector<double> ProbePolygon(host::Utility& util, const host::Point3& centre, double radius);

// The view window about a point: from (x − half, y − half, 0) to
// (x + half, y + half, 0), through AutoAcadApp; skipped when it fails.
void ZoomAbout(const host::Point3& p, double half);

}  // namespace dravik::mapcheck::poly
