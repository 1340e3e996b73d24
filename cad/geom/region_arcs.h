// Arcs of region operands through GEOS, which overlays straight edges
// only.  Each arc goes in as chords whose points are marked with the
// circle they lie on; after the overlay the chords on one circle are
// joined back into one bulged segment.  A crossing GEOS finds on a chord
// lies off the arc by up to the chord's sagitta (r (pi / 4096)^2 / 2, 5 mm
// on an arc of 30 km), so every end of a joined arc that is not a point of
// the arc itself is put where the crossing truly is: where the straight
// edge beside it, or the other arc, meets the circle.  The bulge is then
// that of the true circle through the true corners, and the area measured
// from it (circular segments) is exact.
//
// Near the other operand an arc's chords are cut finer, so that GEOS finds
// every crossing a small figure makes with a large arc (a 5 cm parcel lies
// inside one chord of a 50 km arc, whose sagitta is 1.5 cm).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "cad/db/entities.h"

namespace dravik::cad::geosbridge {

/// The longest arc a chord of an operand spans.
constexpr double kMaxChordAngle = 2 * kPi / 4096;

struct ArcInfo {
  Point2 center;
  double radius;
  double maxChord;             // longest chord the densification made on it
  std::vector<double> angles;  // of the points made on it, sorted (seal())
};

struct PointKey {
  double x, y;
  bool operator==(const PointKey& o) const { return x == o.x && y == o.y; }
};
struct PointKeyHash {
  std::size_t operator()(const PointKey& k) const {
    std::uint64_t a, b;
    std::memcpy(&a, &k.x, 8);
    std::memcpy(&b, &k.y, 8);
    return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
  }
};

// Arcs met while densifying, and which arcs each generated point lies on.
struct ArcTable {
  std::vector<ArcInfo> arcs;
  std::unordered_map<PointKey, std::vector<int>, PointKeyHash> onArc;
  /// Where chords are cut finer (where the operands meet), and the most
  /// they may stray from their arc there; none when `fineSagitta` is 0.
  Box focus;
  double fineSagitta = 0;
  /// Where the operands meet, asked when the first arc is met: a clip of
  /// straight parcels measures no box.
  std::function<Box()> whereTheyMeet;

  /// The entry of the circle (c, r), made when new: arcs on one circle
  /// share an entry, so that the pieces of a circle join up again
  /// wherever they meet.
  int arcFor(Point2 c, double r, double chord);
  void mark(Point2 p, int arc);
  /// Whether `p` is a point the densification made on `arc`.
  bool marked(Point2 p, int arc) const;
  /// Chords near `box` no farther from their arcs than a hundred-thousandth
  /// of the box's size.
  void focusOn(const Box& box);
  /// The angles of every arc's points put in order, once densified.
  void seal();
};

/// A ring's points (arcs as chords of at most maxAngle, finer in the
/// table's focus, marked in `table` when given), closed.
std::vector<Point2> densify(const Ring& ring, double maxAngle, ArcTable* table);
/// The ring of a result's points, the chords on an arc of the table joined
/// into bulged segments of the true circle with their ends on it.
Ring rebuildArcs(const std::vector<Point2>& pts, const ArcTable& t);

}  // namespace dravik::cad::geosbridge
