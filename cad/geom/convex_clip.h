// Polygons clipped to a convex outline without an overlay, and the quick
// test that a ring of few corners is simple.  GEOS's overlay and validity
// check serve any shape; a parcel of a few straight sides cut back to an
// outer line, the clip's every step, needs neither, and costs a small part
// of them.  What these cannot vouch for they refuse, and the caller leaves
// the work to GEOS.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "cad/db/entities.h"

namespace dravik::cad {

/// Rings of more corners than this are for GEOS to judge: the quick test
/// looks at every pair of edges.
constexpr std::size_t kQuickRingEdges = 16;

/// Whether a closed ring of straight edges (its first point repeated last)
/// is certainly simple and has an area; see convex_clip.cpp.
bool certainlySimple(const Point2* p, std::size_t count);

// Polygons without holes as plain rings (without the closing point), each
// with its box, read out of GEOS once for cutting again and again; `ok`
// false when the geometry is something else.
struct PlainPolygons {
  struct Shell {
    std::vector<Point2> ring;
    Box box;
  };
  std::vector<Shell> shells;
  bool ok = false;
};

/// A region of one face without holes or arcs, of few corners, that turns
/// the same way at every corner and is simple: its corners
/// counter-clockwise, or nothing.
std::optional<std::vector<Point2>> convexOutline(const Region& r);

/// The part of `from` inside the convex polygon `clip` (its corners
/// counter-clockwise): one ring for each polygon that keeps an area, without
/// the closing point.  False where the work is left to GEOS.
bool clipToConvex(const PlainPolygons& from, const std::vector<Point2>& clip, std::vector<std::vector<Point2>>& rings);

}  // namespace dravik::cad
