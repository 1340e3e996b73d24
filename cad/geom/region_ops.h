// Regions: making them from closed curves (AddRegion), Boolean union,
// intersection and subtraction, area and centroid, on GEOS (its C API).
//
// Method: each ring is handed to GEOS as a polygon whose arcs are replaced
// by chords of at most 2 pi / 4096 radians (the area of a full circle is
// then short by 6.6 / 4096^2 = 3.9e-7 of its value), finer where the other
// operand lies.  After the overlay the chords that lie on an arc of either
// operand are joined back into one bulged segment of the true circle, the
// crossings GEOS found on the chords moved onto it (region_arcs.h), so arcs
// stay arcs and areas, computed from the bulges, are exact.
//
// A convex region of few straight sides intersected with a large kept
// region (a parcel and its outer line) is cut by its sides directly, no
// overlay, when the result is certainly simple; see regionBoolean().
//
// Rings: outer rings counter-clockwise, holes clockwise; coordinates in
// the XY plane of the region (z = elevation).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cad/db/entities.h"

namespace dravik::cad {

/// The automation interface's Boolean operation numbers.
enum class BooleanOp { Union = 0, Intersection = 1, Subtraction = 2 };

struct RegionResult {
  std::vector<std::unique_ptr<Region>> regions;
  /// Empty on success; otherwise why no region could be made.
  std::string error;
};

/// AddRegion: closed curves (closed polylines, circles, closed splines are
/// not supported) each make a region; open lines, arcs and polylines are
/// joined end to end (within 1e-8 of the drawing's size) into closed loops.
/// A loop that crosses itself, a curve left open, or an unsupported kind
/// fail the whole call (no region), as the CAD does.  The new regions
/// take the layer, colour and linetype of the first curve of their loop.
RegionResult makeRegions(const std::vector<const Entity*>& curves);

/// Region.Boolean: changes `a` to a op b.  `b` is not changed (the caller
/// erases it: the automation interface consumes the other region).
/// False when either region's geometry is unknown (ACIS data the database
/// cannot read); `a` is then unchanged.
bool regionBoolean(Region& a, const Region& b, BooleanOp op);

/// The CAD's UNION of several regions: changes `a` to the union of `a`
/// and every one of `others` in one overlay (not changed; the caller
/// erases them).  False when any region's geometry is unknown or GEOS
/// fails; `a` is then unchanged.
bool regionUnion(Region& a, const std::vector<const Region*>& others);

/// Centroid of the region's area (exact for bulged rings).  For an empty
/// region the origin.
Point2 regionCentroid(const Region& r);

/// A ring's vertices as a dense polygon (arcs as chords), closed (first
/// point repeated at the end).  `maxAngle` is the largest angle a chord
/// may span (radians).
std::vector<Point2> densifyRing(const Ring& ring, double maxAngle);

}  // namespace dravik::cad
