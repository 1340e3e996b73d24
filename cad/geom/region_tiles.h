// The kept operand cut to ever smaller tiles, and an operand cut to the
// box of the other one: only what lies near a small parcel takes part in
// its overlay with a large outer line.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "cad/geom/convex_clip.h"
#include "cad/geom/geos_library.h"

namespace dravik::cad::geosbridge {

class Operand;

// Pieces of the kept operand cut to ever smaller boxes, made when first
// needed: clipping one small parcel after another to a large outer line
// then cuts a piece of a few dozen vertices for each, not the whole line.
// A tile's four children overlap by a quarter of their size, so that a
// small box on a line between two of them still lies wholly in one.
struct KeptTile {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  GeomPtr piece{nullptr, GeomDeleter{nullptr}};  // the operand inside the box; null when it could not be cut
  int coordinates = 0;                           // the piece's, counted once when it was cut
  std::array<std::unique_ptr<KeptTile>, 4> children;
  bool split = false;
  std::optional<PlainPolygons> plain;  // the piece's polygons, read when first cut

  bool holds(double bx0, double by0, double bx1, double by1) const {
    return x0 < bx0 && y0 < by0 && bx1 < x1 && by1 < y1;
  }
};

/// The smallest tile of the kept operand that holds the box (`found`), and
/// its piece; no tile when the kept operand is not known to be valid.
const GEOSGeometry* keptPiece(const Geos& g, double bx0, double by0, double bx1, double by1, KeptTile** found);
/// `b` cut to the box of `a`, for an intersection or difference with it.
Operand clippedToBoxOf(const Geos& g, const GEOSGeometry* a, Operand b, bool keptB, bool validB);

}  // namespace dravik::cad::geosbridge
