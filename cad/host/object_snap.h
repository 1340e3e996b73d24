// Running object snaps: where a point picked on screen lands when OSMODE
// asks for snapping.  The utility prompts apply them to picked points
// (typed coordinates are taken as typed), and the drawing window uses the
// same search to show the snap marker under the cursor, so the marker is
// always where the pick will go.
//
// Modes (OSMODE bits): endpoint 1 (ends of lines and arcs, vertices of
// polylines, corners of solids), node 8 (point entities), intersection 32
// (where two curves cross, a curve with itself included), nearest 512 (the
// closest point of a curve).  Bit 16384 suspends all running snaps (the
// snap switch is off).  Only entities on layers that are on and thawed
// count; block references are searched through their block's entities.
//
// The z of a snapped point comes from the entity: the vertex's z for an
// endpoint, the point's z for a node, and for nearest and intersection the
// z interpolated along the curve at that place (a 3-D contour gives the
// height between its vertices; a lightweight polyline its elevation).
#pragma once

#include <optional>

#include "cad/db/drawing.h"

namespace dravik::cad {

inline constexpr int kOsnapEndpoint = 1;
inline constexpr int kOsnapNode = 8;
inline constexpr int kOsnapIntersection = 32;
inline constexpr int kOsnapNearest = 512;
inline constexpr int kOsnapSuspended = 16384;

// The aperture of the snap in screen pixels (a radius about the cursor).
inline constexpr double kSnapAperturePixels = 10;

struct SnapPoint {
  int mode = 0;  // the one OSMODE bit that found the point
  Point3 point;
};

// The snap for a pick at `cursor` (XY): among the endpoint, node and
// intersection points within `aperture` (drawing units) of the cursor the
// closest one; when there is none, the nearest point of a curve within the
// aperture.  Nothing when osmode has no mode we snap to, is suspended, or
// nothing lies within reach.
std::optional<SnapPoint> FindObjectSnap(const Drawing& d, Point2 cursor, double aperture, int osmode);

// The drawing's OSMODE (0 when unset).
int OsnapMode(const Drawing& d);

}  // namespace dravik::cad
