// The bridge between regions and GEOS (its C API), for the region files
// of this folder only: the library opened when the first region is made,
// a region's faces as GEOS geometry (arcs as chords, marked so that they
// join up again afterwards) and an overlay's result back as faces, and the
// large operand kept as GEOS geometry from one operation to the next.
#pragma once

#include <geos_c.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cad/db/entities.h"
#include "cad/geom/convex_clip.h"

namespace dravik::cad::geosbridge {

/// The longest arc a chord of an operand spans.
constexpr double kMaxChordAngle = 2 * kPi / 4096;

// GEOS is opened when the first region is made, not when the program
// starts: most sittings make none, and loading it would cost every start.
// Its functions are pointers of the same names here, so that the calls
// below (which find these before the library's own declarations) read as
// GEOS's documentation writes them.
#define DRAVIK_GEOS_FUNCTIONS(X)           \
  X(GEOSArea_r)                            \
  X(GEOSClipByRect_r)                      \
  X(GEOSContext_setErrorMessageHandler_r)  \
  X(GEOSContext_setNoticeMessageHandler_r) \
  X(GEOSCoordSeq_copyFromBuffer_r)         \
  X(GEOSCoordSeq_getSize_r)                \
  X(GEOSCoordSeq_getXY_r)                  \
  X(GEOSCoverageUnion_r)                   \
  X(GEOSDifference_r)                      \
  X(GEOSGeomTypeId_r)                      \
  X(GEOSGeom_createCollection_r)           \
  X(GEOSGeom_createLinearRing_r)           \
  X(GEOSGeom_clone_r)                      \
  X(GEOSGeom_createPolygon_r)              \
  X(GEOSGeom_destroy_r)                    \
  X(GEOSGeom_getCoordSeq_r)                \
  X(GEOSGeom_getXMax_r)                    \
  X(GEOSGeom_getXMin_r)                    \
  X(GEOSGeom_getYMax_r)                    \
  X(GEOSGeom_getYMin_r)                    \
  X(GEOSGetExteriorRing_r)                 \
  X(GEOSGetGeometryN_r)                    \
  X(GEOSGetInteriorRingN_r)                \
  X(GEOSGetNumCoordinates_r)               \
  X(GEOSGetNumGeometries_r)                \
  X(GEOSGetNumInteriorRings_r)             \
  X(GEOSIntersection_r)                    \
  X(GEOSMakeValid_r)                       \
  X(GEOSUnaryUnion_r)                      \
  X(GEOSUnion_r)                           \
  X(GEOS_finish_r)                         \
  X(GEOS_init_r)                           \
  X(GEOSisEmpty_r)                         \
  X(GEOSisValid_r)

#define DRAVIK_GEOS_POINTER(f) extern decltype(&::f) f;
DRAVIK_GEOS_FUNCTIONS(DRAVIK_GEOS_POINTER)
#undef DRAVIK_GEOS_POINTER

// One context, with GEOS's messages silenced.
class Geos {
 public:
  Geos();
  ~Geos();
  // false when GEOS cannot be had: no region can be made
  bool ok() const { return h_ != nullptr; }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;
  GEOSContextHandle_t h() const { return h_; }

 private:
  GEOSContextHandle_t h_;
};

// One context per thread, kept for the thread's life: making one for each
// operation cost more than the overlay of two small parcels.
const Geos& threadGeos();

struct GeomDeleter {
  GEOSContextHandle_t h;
  void operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(h, g);
  }
};
using GeomPtr = std::unique_ptr<GEOSGeometry, GeomDeleter>;

// --- arcs of the operands ------------------------------------------------------------

struct ArcInfo {
  Point2 center;
  double radius;
  double maxChord;  // longest chord the densification made on it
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
  // Arcs on one circle share an entry, so that the pieces of a circle
  // join up again wherever they meet.
  int arcFor(Point2 c, double r, double chord) {
    double tol = 1e-9 * std::max(1.0, r);
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      ArcInfo& a = arcs[i];
      if (std::fabs(a.radius - r) <= tol && std::hypot(a.center.x - c.x, a.center.y - c.y) <= tol) {
        a.maxChord = std::max(a.maxChord, chord);
        return static_cast<int>(i);
      }
    }
    arcs.push_back({c, r, chord});
    return static_cast<int>(arcs.size() - 1);
  }
  void mark(Point2 p, int arc) {
    auto& v = onArc[{p.x, p.y}];
    if (std::find(v.begin(), v.end(), arc) == v.end()) v.push_back(arc);
  }
};

/// A ring's points (arcs as chords of at most maxAngle, marked in
/// `table` when given), closed.
std::vector<Point2> densify(const Ring& ring, double maxAngle, ArcTable* table);
GEOSGeometry* makeLinearRing(const Geos& g, const std::vector<Point2>& pts);
/// The polygons of GEOS geometry without holes; not ok for anything else.
PlainPolygons plainPolygons(const Geos& g, const GEOSGeometry* geom);

// --- the kept operand ----------------------------------------------------------------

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

// The operand kept, per thread (the context it belongs to is the
// thread's); it is used only when the faces are the same.  The result of
// an operation is kept too, as GEOS made it: a command that unites many
// regions into one meets its growing result as the next operand each
// time, and a result of the overlay is valid as it stands.
struct KeptOperand {
  RegionFaces faces;  // shared with the region while neither changes
  GeomPtr geom{nullptr, GeomDeleter{nullptr}};
  bool valid = false;    // known valid: an overlay's result, or checked
  bool checked = false;  // validity checked (for the tiles)
  std::unique_ptr<KeptTile> tiles;

  void reset(GeomPtr g, const RegionFaces& f, bool isValid) {
    tiles.reset();
    geom = std::move(g);
    faces = geom ? f : RegionFaces{};
    valid = isValid;
    checked = isValid;
  }
};

KeptOperand& keptOperand();
/// Whether a region is worth keeping as GEOS geometry.
bool keepable(const Region& r);
/// The region as GEOS geometry, repaired when `validate` and not known
/// valid; a copy of the kept one when it is that.
GeomPtr regionToGeos(const Geos& g, const Region& r, ArcTable* table, bool validate = true);

// An operand of one overlay: made for it, or lent by the kept operand
// (GEOS reads its operands only, so the kept geometry is not copied).
class Operand {
 public:
  Operand() = default;
  explicit Operand(GeomPtr owned) : owned_(std::move(owned)), geom_(owned_.get()) {}
  static Operand lent(const GEOSGeometry* geom) {
    Operand o;
    o.geom_ = geom;
    return o;
  }
  const GEOSGeometry* get() const { return geom_; }
  bool owned() const { return owned_ != nullptr; }
  GeomPtr take() { return std::move(owned_); }

 private:
  GeomPtr owned_{nullptr, GeomDeleter{nullptr}};
  const GEOSGeometry* geom_ = nullptr;
};

/// A region's geometry for one overlay, lent by the kept operand when it is
/// that one; `validate`: repaired when not valid.
Operand operandOf(const Geos& g, const Region& r, ArcTable* table, bool validate);
/// The kept geometry of `r`, made (and kept) when the kept one is another
/// region's; nullptr for a region not worth keeping.
const GEOSGeometry* keptGeos(const Geos& g, const Region& r, ArcTable* table);
/// The smallest tile of the kept operand that holds the box (`found`), and
/// its piece; no tile when the kept operand is not known to be valid.
const GEOSGeometry* keptPiece(const Geos& g, double bx0, double by0, double bx1, double by1, KeptTile** found);
/// `b` cut to the box of `a`, for an intersection or difference with it.
Operand clippedToBoxOf(const Geos& g, const GEOSGeometry* a, Operand b, bool keptB, bool validB);

// --- back from GEOS -------------------------------------------------------------------

/// A ring turned counter-clockwise (ccw) or clockwise.
void orient(Ring& r, bool ccw);
/// `a` becomes the overlay's result `out`.
void takeResult(const Geos& g, Region& a, GeomPtr out, const ArcTable& table);

}  // namespace dravik::cad::geosbridge
