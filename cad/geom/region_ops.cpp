// Regions on GEOS.  See region_ops.h for the method.
//
// Circular segment of included angle theta (absolute) and radius r:
//   area      A_s = r^2 (theta - sin theta) / 2
//   centroid  at distance d = 4 r sin^3(theta/2) / (3 (theta - sin theta))
//             from the centre, towards the arc's midpoint.
#include "cad/geom/region_ops.h"

#include <dlfcn.h>
#include <geos_c.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "cad/geom/bulge.h"
#include "cad/geom/extents.h"

namespace dravik::cad {

namespace {

constexpr double kTwoPi = 2 * kPi;
constexpr double kMaxChordAngle = kTwoPi / 4096;

// --- GEOS context ---------------------------------------------------------------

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

#define DRAVIK_GEOS_POINTER(f) decltype(&::f) f = nullptr;
DRAVIK_GEOS_FUNCTIONS(DRAVIK_GEOS_POINTER)
#undef DRAVIK_GEOS_POINTER

// Whether GEOS could be opened, with every function the regions use.
bool loadGeos() {
  static const bool loaded = [] {
    void* lib = ::dlopen("libgeos_c.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    bool all = true;
#define DRAVIK_GEOS_LOOKUP(f) all = (f = reinterpret_cast<decltype(f)>(::dlsym(lib, #f))) && all;
    DRAVIK_GEOS_FUNCTIONS(DRAVIK_GEOS_LOOKUP)
#undef DRAVIK_GEOS_LOOKUP
    return all;
  }();
  return loaded;
}

void geosMessage(const char*, void*) {}

class Geos {
 public:
  Geos() : h_(loadGeos() ? GEOS_init_r() : nullptr) {
    if (!h_) return;
    GEOSContext_setNoticeMessageHandler_r(h_, geosMessage, nullptr);
    GEOSContext_setErrorMessageHandler_r(h_, geosMessage, nullptr);
  }
  ~Geos() {
    if (h_) GEOS_finish_r(h_);
  }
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
const Geos& threadGeos() {
  thread_local const Geos g;
  return g;
}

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

std::vector<Point2> densify(const Ring& ring, double maxAngle, ArcTable* table) {
  std::vector<Point2> out;
  std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    Point2 a = ring[i].p, b = ring[(i + 1) % n].p;
    double bulge = ring[i].bulge;
    out.push_back(a);
    if (bulge == 0 || a == b || !std::isfinite(bulge)) continue;
    BulgeArc arc = bulgeToArc(a, b, bulge);
    double theta = 4 * std::atan(bulge);
    int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(theta) / maxAngle)));
    int id = -1;
    if (table) id = table->arcFor(arc.center, arc.radius, 2 * arc.radius * std::sin(std::fabs(theta) / steps / 2));
    if (table) {
      table->mark(a, id);
      table->mark(b, id);
    }
    for (int k = 1; k < steps; ++k) {
      double ang = arc.startAngle + theta * k / steps;
      Point2 p{arc.center.x + arc.radius * std::cos(ang), arc.center.y + arc.radius * std::sin(ang)};
      out.push_back(p);
      if (table) table->mark(p, id);
    }
  }
  if (!out.empty()) out.push_back(out.front());
  return out;
}

// Whether a closed ring of straight edges (its first point repeated last)
// is certainly simple: no two edges that do not meet at a corner have
// boxes that meet.  Two edges meeting at a corner can only overlap by
// running back along each other, and then the edge after them starts on
// the first (or the one before them ends on the second), which the boxes
// show, unless the ring is a triangle of no area.  So a ring that passes,
// and has an area, is a valid polygon shell: found at a small part of the
// cost of GEOS's check.  A ring that does not pass, or has many
// corners (every pair of edges is looked at), is for GEOS to judge.  A
// parcel's ring of a few corners, and its cut of an outer line, mostly
// pass.
constexpr std::size_t kQuickRingEdges = 16;

bool certainlySimple(const Point2* p, std::size_t count) {
  if (count < 4 || count > kQuickRingEdges + 1 || !(p[0] == p[count - 1])) return false;
  const std::size_t n = count - 1;
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return false;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // they meet at the first corner
      const Point2 a0 = p[i], a1 = p[i + 1], b0 = p[j], b1 = p[j + 1];
      if (std::max(std::min(a0.x, a1.x), std::min(b0.x, b1.x)) <=
              std::min(std::max(a0.x, a1.x), std::max(b0.x, b1.x)) &&
          std::max(std::min(a0.y, a1.y), std::min(b0.y, b1.y)) <= std::min(std::max(a0.y, a1.y), std::max(b0.y, b1.y)))
        return false;
    }
  double twiceArea = 0;
  for (std::size_t i = 0; i < n; ++i) twiceArea += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
  return twiceArea != 0 && std::isfinite(twiceArea);
}

GEOSGeometry* makeLinearRing(const Geos& g, const std::vector<Point2>& pts) {
  // Point2 is two doubles, x then y: the buffer layout GEOS copies from
  // in one call.
  static_assert(sizeof(Point2) == 2 * sizeof(double));
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(g.h(), reinterpret_cast<const double*>(pts.data()),
                                                         static_cast<unsigned>(pts.size()), 0, 0);
  return GEOSGeom_createLinearRing_r(g.h(), seq);
}

// Faces of one region that overlap: their union is the region.
GeomPtr madeValid(const Geos& g, GeomPtr geom) {
  if (GEOSisValid_r(g.h(), geom.get()) != 1) {
    GeomPtr fixed(GEOSMakeValid_r(g.h(), geom.get()), GeomDeleter{g.h()});
    if (fixed) return fixed;
  }
  return geom;
}

GeomPtr buildGeos(const Geos& g, const Region& r, ArcTable* table) {
  std::vector<GEOSGeometry*> polys;
  for (const RegionFace& f : r.faces) {
    if (f.outer.size() < 2) continue;
    std::vector<Point2> outer = densify(f.outer, kMaxChordAngle, table);
    if (outer.size() < 4) continue;
    GEOSGeometry* shell = makeLinearRing(g, outer);
    std::vector<GEOSGeometry*> holes;
    for (const Ring& h : f.holes) {
      std::vector<Point2> hp = densify(h, kMaxChordAngle, table);
      if (hp.size() >= 4) holes.push_back(makeLinearRing(g, hp));
    }
    polys.push_back(GEOSGeom_createPolygon_r(g.h(), shell, holes.empty() ? nullptr : holes.data(),
                                             static_cast<unsigned>(holes.size())));
  }
  // A region of one face is that polygon, as its user drew it: GEOS clips
  // a lone axis-aligned rectangle by its own fast path, never a collection.
  if (polys.size() == 1) return GeomPtr(polys.front(), GeomDeleter{g.h()});
  return GeomPtr(GEOSGeom_createCollection_r(g.h(), GEOS_MULTIPOLYGON, polys.empty() ? nullptr : polys.data(),
                                             static_cast<unsigned>(polys.size())),
                 GeomDeleter{g.h()});
}

// Operands of more vertices than this, and without arcs, are kept as GEOS
// geometry for the next operation: clipping parcel after parcel to one
// outer line meets the same large region (a fresh copy of it) every time,
// and building its polygon anew cost as much as the overlay.  A region
// with arcs is built each time, since its chords must be marked in that
// operation's arc table.
constexpr std::size_t kWorthKeeping = 64;

bool keepableFaces(const Region& r) {
  std::size_t vertices = 0;
  for (const RegionFace& f : r.faces) {
    auto straight = [&](const Ring& ring) {
      vertices += ring.size();
      return std::all_of(ring.begin(), ring.end(), [](const BulgeVertex& v) { return v.bulge == 0; });
    };
    if (!straight(f.outer) || !std::all_of(f.holes.begin(), f.holes.end(), straight)) return false;
  }
  return vertices > kWorthKeeping;
}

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

PlainPolygons plainPolygons(const Geos& g, const GEOSGeometry* geom) {
  PlainPolygons out;
  const int type = geom ? GEOSGeomTypeId_r(g.h(), geom) : -1;
  if (type != GEOS_POLYGON && type != GEOS_MULTIPOLYGON) return out;
  const int count = type == GEOS_POLYGON ? 1 : GEOSGetNumGeometries_r(g.h(), geom);
  for (int k = 0; k < count; ++k) {
    const GEOSGeometry* poly = type == GEOS_POLYGON ? geom : GEOSGetGeometryN_r(g.h(), geom, k);
    if (!poly || GEOSGetNumInteriorRings_r(g.h(), poly) != 0) return out;
    const GEOSGeometry* ring = GEOSGetExteriorRing_r(g.h(), poly);
    const GEOSCoordSequence* seq = ring ? GEOSGeom_getCoordSeq_r(g.h(), ring) : nullptr;
    unsigned n = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(g.h(), seq, &n) || n < 4) return out;
    PlainPolygons::Shell& shell = out.shells.emplace_back();
    shell.ring.resize(n - 1);
    for (unsigned i = 0; i + 1 < n; ++i) {
      if (!GEOSCoordSeq_getXY_r(g.h(), seq, i, &shell.ring[i].x, &shell.ring[i].y)) return out;
      shell.box.extend(shell.ring[i]);
    }
  }
  out.ok = true;
  return out;
}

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

KeptOperand& keptOperand() {
  thread_local KeptOperand kept;
  return kept;
}

// Whether `r` is worth keeping; the kept operand's faces were found so when
// kept, and an outer line's copy shares them, so they are not looked
// through again for every parcel.
bool keepable(const Region& r) {
  const KeptOperand& kept = keptOperand();
  if (kept.geom && kept.faces.sharedWith(r.faces)) return true;
  return keepableFaces(r);
}

// The kept geometry of `r`, made (and kept) when the kept one is another
// region's; nullptr for a region not worth keeping.
const GEOSGeometry* keptGeos(const Geos& g, const Region& r, ArcTable* table) {
  if (!keepable(r)) return nullptr;
  KeptOperand& kept = keptOperand();
  if (!kept.geom || kept.faces != r.faces) kept.reset(buildGeos(g, r, table), r.faces, false);
  return kept.geom.get();
}

GeomPtr regionToGeos(const Geos& g, const Region& r, ArcTable* table, bool validate = true) {
  GeomPtr multi{nullptr, GeomDeleter{g.h()}};
  bool valid = false;
  if (const GEOSGeometry* whole = keptGeos(g, r, table)) {
    multi.reset(GEOSGeom_clone_r(g.h(), whole));
    valid = keptOperand().valid;
  } else if (!keepable(r)) {
    multi = buildGeos(g, r, table);
  }
  if (validate && multi && !valid && !r.faces.knownValid()) return madeValid(g, std::move(multi));
  return multi;
}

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

// The operand as an overlay needs it: valid, repaired when not.
Operand validOperand(const Geos& g, Operand o, bool knownValid) {
  if (!o.get() || knownValid) return o;
  if (o.owned()) return Operand(madeValid(g, o.take()));
  if (GEOSisValid_r(g.h(), o.get()) == 1) return o;
  GeomPtr fixed(GEOSMakeValid_r(g.h(), o.get()), GeomDeleter{g.h()});
  if (fixed) return Operand(std::move(fixed));
  return o;
}

// A region's geometry for one overlay, lent by the kept operand when it is
// that one; `validate`: repaired when not valid.
Operand operandOf(const Geos& g, const Region& r, ArcTable* table, bool validate) {
  if (const GEOSGeometry* whole = keptGeos(g, r, table))
    return validate ? validOperand(g, Operand::lent(whole), keptOperand().valid) : Operand::lent(whole);
  if (keepable(r)) return Operand();
  GeomPtr built = buildGeos(g, r, table);
  return validate && !r.faces.knownValid() ? Operand(madeValid(g, std::move(built))) : Operand(std::move(built));
}

// Whether a GEOS geometry is one polygon without holes whose ring is
// certainly simple (see certainlySimple): valid without GEOS's check.
bool certainlySimplePolygon(const Geos& g, const GEOSGeometry* geom) {
  PlainPolygons plain = plainPolygons(g, geom);
  if (!plain.ok || plain.shells.size() != 1) return false;
  std::vector<Point2>& ring = plain.shells.front().ring;
  ring.push_back(ring.front());
  return certainlySimple(ring.data(), ring.size());
}

// The part of polygons without holes inside a convex polygon `clip` (its
// corners counter-clockwise), each polygon's ring clipped against each
// side of `clip` in turn: a point inside `clip` is enclosed by the clipped
// ring as often as by the polygon's own.  Where the ring left `clip` and
// came back, the clipped ring runs along a side and may turn back on it: a
// corner between two others made on the same side encloses nothing, nor
// does a corner given twice, and neither is left.  Where a polygon's part
// falls apart into pieces, its ring still joins them by edges to and fro
// along a side, which certainlySimple() refuses, as it does anything it
// cannot vouch for: then false, and the caller leaves the work to GEOS.
// The parts of polygons that did not overlap do not overlap, so `rings`
// (one for each polygon that meets `clip`, as it turned) make a valid
// polygon or collection.
bool clipToConvex(const PlainPolygons& from, const std::vector<Point2>& clip, std::vector<std::vector<Point2>>& rings) {
  if (!from.ok) return false;
  Box box;
  for (Point2 p : clip) box.extend(p);
  struct Corner {
    Point2 p;
    int side;  // the side of `clip` it was made on, -1 for the polygon's own
  };
  thread_local std::vector<Corner> in, out;
  const std::size_t sides = clip.size();
  for (const PlainPolygons::Shell& shell : from.shells) {
    const Box& b = shell.box;
    if (b.max.x < box.min.x || b.min.x > box.max.x || b.max.y < box.min.y || b.min.y > box.max.y) continue;
    in.clear();
    for (Point2 p : shell.ring) in.push_back({p, -1});
    for (std::size_t k = 0; k < sides && !in.empty(); ++k) {
      const Point2 a = clip[k], e{clip[(k + 1) % sides].x - a.x, clip[(k + 1) % sides].y - a.y};
      auto left = [&](Point2 p) { return e.x * (p.y - a.y) - e.y * (p.x - a.x); };
      out.clear();
      for (std::size_t i = 0; i < in.size(); ++i) {
        const Corner& p = in[i];
        const Corner& q = in[(i + 1) % in.size()];
        const double dp = left(p.p), dq = left(q.p);
        if (dp >= 0) out.push_back(p);
        if ((dp >= 0) != (dq >= 0)) {
          const double t = dp / (dp - dq);
          out.push_back({{p.p.x + (q.p.x - p.p.x) * t, p.p.y + (q.p.y - p.p.y) * t}, static_cast<int>(k)});
        }
      }
      std::swap(in, out);
    }
    for (bool dropped = true; dropped && in.size() >= 3;) {
      dropped = false;
      for (std::size_t i = 0; i < in.size() && in.size() >= 3;) {
        const Corner& a = in[(i + in.size() - 1) % in.size()];
        const Corner& b = in[i];
        const Corner& c = in[(i + 1) % in.size()];
        if (a.p == b.p || (b.side >= 0 && a.side == b.side && c.side == b.side)) {
          in.erase(in.begin() + static_cast<std::ptrdiff_t>(i));
          dropped = true;
        } else {
          ++i;
        }
      }
    }
    if (in.empty()) continue;  // the polygon lies outside
    if (in.size() < 3 || in.size() > kQuickRingEdges) return false;
    std::vector<Point2>& ring = rings.emplace_back();
    ring.reserve(in.size() + 1);
    for (const Corner& c : in) ring.push_back(c.p);
    ring.push_back(ring.front());
    if (!certainlySimple(ring.data(), ring.size())) return false;
    ring.pop_back();
  }
  return !rings.empty();
}

// The part of polygons without holes inside an axis-aligned box, as GEOS
// geometry, or nullptr where clipToConvex() leaves it to GEOS.  Cutting a
// tile of an outer line to a parcel's box this way costs a tenth of GEOS's
// cut, made for any shape and then checked.
GeomPtr cutToBox(const Geos& g, const PlainPolygons& from, double x0, double y0, double x1, double y1) {
  GeomPtr none(nullptr, GeomDeleter{g.h()});
  std::vector<std::vector<Point2>> rings;
  if (!clipToConvex(from, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, rings)) return none;
  std::vector<GEOSGeometry*> polys;
  for (std::vector<Point2>& ring : rings) {
    ring.push_back(ring.front());
    GEOSGeometry* shell = makeLinearRing(g, ring);
    GEOSGeometry* poly = shell ? GEOSGeom_createPolygon_r(g.h(), shell, nullptr, 0) : nullptr;
    if (!poly) {
      for (GEOSGeometry* p : polys) GEOSGeom_destroy_r(g.h(), p);
      return none;
    }
    polys.push_back(poly);
  }
  if (polys.size() == 1) return GeomPtr(polys.front(), GeomDeleter{g.h()});
  GEOSGeometry* multi =
      GEOSGeom_createCollection_r(g.h(), GEOS_MULTIPOLYGON, polys.data(), static_cast<unsigned>(polys.size()));
  if (!multi)
    for (GEOSGeometry* p : polys) GEOSGeom_destroy_r(g.h(), p);
  return GeomPtr(multi, GeomDeleter{g.h()});
}

// A small operand costs the overlay less than cutting and checking it.
constexpr int kWorthCutting = 64;

// The smallest tile of the kept operand that holds the box, its children
// cut when first needed; the whole when the kept operand is not known to
// be valid (a cut of it would not stand for it) or no tile holds the box.
// A tile is not checked: the cut made from it for an overlay is, and the
// box lies inside the tile, away from the edges the tile's cut made.
const GEOSGeometry* keptPiece(const Geos& g, double bx0, double by0, double bx1, double by1, KeptTile** found) {
  *found = nullptr;
  KeptOperand& kept = keptOperand();
  if (!kept.checked) {
    kept.valid = GEOSisValid_r(g.h(), kept.geom.get()) == 1;
    kept.checked = true;
  }
  if (!kept.valid) return kept.geom.get();
  if (!kept.tiles) {
    auto root = std::make_unique<KeptTile>();
    if (!GEOSGeom_getXMin_r(g.h(), kept.geom.get(), &root->x0) ||
        !GEOSGeom_getYMin_r(g.h(), kept.geom.get(), &root->y0) ||
        !GEOSGeom_getXMax_r(g.h(), kept.geom.get(), &root->x1) ||
        !GEOSGeom_getYMax_r(g.h(), kept.geom.get(), &root->y1))
      return kept.geom.get();
    // The whole is the root's piece, lent: the root is never cut.
    root->coordinates = GEOSGetNumCoordinates_r(g.h(), kept.geom.get());
    kept.tiles = std::move(root);
  }
  KeptTile* tile = kept.tiles.get();
  const GEOSGeometry* piece = kept.geom.get();
  // Deep enough for any outer line: 2^-24 of its size.
  for (int depth = 0; depth < 24 && tile->coordinates > kWorthCutting; ++depth) {
    if (!tile->split) {
      tile->split = true;
      const double w = (tile->x1 - tile->x0) / 2, h = (tile->y1 - tile->y0) / 2;
      const double mw = w / 4, mh = h / 4;
      for (int k = 0; k < 4; ++k) {
        auto child = std::make_unique<KeptTile>();
        child->x0 = k & 1 ? tile->x0 + w - mw : tile->x0;
        child->x1 = k & 1 ? tile->x1 : tile->x0 + w + mw;
        child->y0 = k & 2 ? tile->y0 + h - mh : tile->y0;
        child->y1 = k & 2 ? tile->y1 : tile->y0 + h + mh;
        // Not checked here: the cut made from it for an overlay is.
        child->piece.reset(GEOSClipByRect_r(g.h(), piece, child->x0, child->y0, child->x1, child->y1));
        child->piece.get_deleter().h = g.h();
        if (child->piece) child->coordinates = GEOSGetNumCoordinates_r(g.h(), child->piece.get());
        tile->children[static_cast<std::size_t>(k)] = std::move(child);
      }
    }
    KeptTile* next = nullptr;
    for (const auto& c : tile->children)
      if (c->piece && c->holds(bx0, by0, bx1, by1)) {
        next = c.get();
        break;
      }
    if (!next) break;
    tile = next;
    piece = tile->piece.get();
  }
  *found = tile;
  return piece;
}

// Only the part of `b` inside the box of `a` takes part in intersecting or
// subtracting it, so a large region (an outer line of many vertices used
// on one small parcel after another) is cut down to that part first.  The
// cut is checked like any region; without a cut the whole is used.  When
// `b` is the kept operand, the cut starts from its smallest tile that
// holds the box.
Operand clippedToBoxOf(const Geos& g, const GEOSGeometry* a, Operand b, bool keptB, bool validB) {
  if (GEOSGetNumCoordinates_r(g.h(), b.get()) <= kWorthCutting) return validOperand(g, std::move(b), validB);
  double x0, y0, x1, y1;
  if (!GEOSGeom_getXMin_r(g.h(), a, &x0) || !GEOSGeom_getYMin_r(g.h(), a, &y0) || !GEOSGeom_getXMax_r(g.h(), a, &x1) ||
      !GEOSGeom_getYMax_r(g.h(), a, &y1))
    return validOperand(g, std::move(b), validB);
  const double pad = 1e-3 * std::max({x1 - x0, y1 - y0, 1.0});
  x0 -= pad, y0 -= pad, x1 += pad, y1 += pad;
  // The overlay costs more for every vertex outside the box than the cut
  // does: even a small tile is cut.
  KeptTile* tile = nullptr;
  const GEOSGeometry* from = keptB ? keptPiece(g, x0, y0, x1, y1, &tile) : b.get();
  if (tile && !tile->plain) tile->plain = plainPolygons(g, from);
  if (GeomPtr cut = cutToBox(g, tile ? *tile->plain : plainPolygons(g, from), x0, y0, x1, y1))
    return Operand(std::move(cut));
  GeomPtr cut(GEOSClipByRect_r(g.h(), from, x0, y0, x1, y1), GeomDeleter{g.h()});
  if (!cut || (!certainlySimplePolygon(g, cut.get()) && GEOSisValid_r(g.h(), cut.get()) != 1))
    return validOperand(g, std::move(b), validB);
  return Operand(std::move(cut));
}

// --- back from GEOS -------------------------------------------------------------------

std::vector<Point2> ringCoords(const Geos& g, const GEOSGeometry* ring) {
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(g.h(), ring);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(g.h(), seq, &n);
  std::vector<Point2> pts(n);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(g.h(), seq, i, &pts[i].x, &pts[i].y);
  if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  return pts;
}

double signedAngle(Point2 c, Point2 p, Point2 q) {
  Point2 u = p - c, v = q - c;
  return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
}

bool onCircle(const ArcInfo& a, Point2 p) {
  double d = std::hypot(p.x - a.center.x, p.y - a.center.y);
  // chords stray from the arc by at most the sagitta of one step
  double tol = a.radius * (1 - std::cos(kMaxChordAngle / 2)) * 1.5 + 1e-9 * std::max(1.0, a.radius);
  return std::fabs(d - a.radius) <= tol;
}

// Joins the chords that lie on one arc of the operands into bulged
// segments.
Ring rebuildArcs(const std::vector<Point2>& pts, const ArcTable& t) {
  std::size_t n = pts.size();
  Ring ring;
  if (n < 2) {
    for (const Point2& p : pts) ring.push_back({p, 0});
    return ring;
  }
  auto arcsOf = [&](Point2 p) -> const std::vector<int>* {
    auto it = t.onArc.find({p.x, p.y});
    return it == t.onArc.end() ? nullptr : &it->second;
  };
  std::vector<int> seg(n, -1);
  for (std::size_t j = 0; j < n; ++j) {
    Point2 p = pts[j], q = pts[(j + 1) % n];
    double len = std::hypot(q.x - p.x, q.y - p.y);
    for (const std::vector<int>* ids : {arcsOf(p), arcsOf(q)}) {
      if (!ids || seg[j] >= 0) continue;
      for (int id : *ids) {
        const ArcInfo& a = t.arcs[static_cast<std::size_t>(id)];
        if (len <= a.maxChord * (1 + 1e-9) + 1e-12 && onCircle(a, p) && onCircle(a, q)) {
          seg[j] = id;
          break;
        }
      }
    }
  }
  // a ring that is one whole circle: two half arcs
  bool allSame = std::all_of(seg.begin(), seg.end(), [&](int s) { return s >= 0 && s == seg[0]; });
  if (allSame) {
    const ArcInfo& a = t.arcs[static_cast<std::size_t>(seg[0])];
    std::size_t h = n / 2;
    double s1 = 0, s2 = 0;
    for (std::size_t j = 0; j < h; ++j) s1 += signedAngle(a.center, pts[j], pts[j + 1]);
    for (std::size_t j = h; j < n; ++j) s2 += signedAngle(a.center, pts[j], pts[(j + 1) % n]);
    return {{pts[0], std::tan(s1 / 4)}, {pts[h], std::tan(s2 / 4)}};
  }
  // start where a run begins
  std::size_t start = 0;
  for (std::size_t j = 0; j < n; ++j)
    if (seg[j] != seg[(j + n - 1) % n]) {
      start = j;
      break;
    }
  std::size_t j = 0;
  while (j < n) {
    std::size_t k = (start + j) % n;
    int id = seg[k];
    if (id < 0) {
      ring.push_back({pts[k], 0});
      ++j;
      continue;
    }
    const ArcInfo& a = t.arcs[static_cast<std::size_t>(id)];
    double sweep = 0;
    std::size_t m = j;
    while (m < n && seg[(start + m) % n] == id) {
      std::size_t kk = (start + m) % n;
      sweep += signedAngle(a.center, pts[kk], pts[(kk + 1) % n]);
      ++m;
    }
    ring.push_back({pts[k], std::tan(sweep / 4)});
    j = m;
  }
  return ring;
}

void orient(Ring& r, bool ccw) {
  bool isCcw = signedArea(r) > 0;
  if (isCcw == ccw) return;
  // reverse: vertex order reversed, each segment's bulge negated and
  // moved to its new start vertex
  std::size_t n = r.size();
  Ring out(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t src = (n - i) % n;             // new vertex i = old vertex -i
    std::size_t segOld = (n - i - 1 + n) % n;  // new segment i = old segment from old -(i+1) to -i
    out[i] = {r[src].p, -r[segOld].bulge};
  }
  r = std::move(out);
}

void collectFaces(const Geos& g, const GEOSGeometry* geom, const ArcTable& table, std::vector<RegionFace>& faces) {
  int type = GEOSGeomTypeId_r(g.h(), geom);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(g.h(), geom) == 1) return;
    RegionFace f;
    f.outer = rebuildArcs(ringCoords(g, GEOSGetExteriorRing_r(g.h(), geom)), table);
    orient(f.outer, true);
    int nh = GEOSGetNumInteriorRings_r(g.h(), geom);
    for (int i = 0; i < nh; ++i) {
      Ring h = rebuildArcs(ringCoords(g, GEOSGetInteriorRingN_r(g.h(), geom, i)), table);
      orient(h, false);
      f.holes.push_back(std::move(h));
    }
    if (f.outer.size() >= 2) faces.push_back(std::move(f));
    return;
  }
  if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    int n = GEOSGetNumGeometries_r(g.h(), geom);
    for (int i = 0; i < n; ++i) collectFaces(g, GEOSGetGeometryN_r(g.h(), geom, i), table, faces);
  }
  // lines and points (touching boundaries) have no area: dropped
}

// `a` becomes the overlay's result `out`.
void takeResult(const Geos& g, Region& a, GeomPtr out, const ArcTable& table) {
  std::vector<RegionFace> faces;
  collectFaces(g, out.get(), table, faces);
  a.faces = std::move(faces);
  a.facesChanged = true;
  // Without arcs, and with no lines or points beside the areas, the
  // faces are the result's rings as GEOS gave them (oriented, the closing
  // point dropped): the same geometry.
  const int type = GEOSGeomTypeId_r(g.h(), out.get());
  if ((type == GEOS_POLYGON || type == GEOS_MULTIPOLYGON) && keepable(a)) {
    keptOperand().reset(std::move(out), a.faces, true);
  }
}

// --- making regions from curves --------------------------------------------------------

// An open piece of a boundary: vertices with the bulge of the segment that
// starts at each, and the end point.
struct Piece {
  std::vector<BulgeVertex> verts;
  Point2 end;
  double z = 0;
  const Entity* source = nullptr;
  Point2 start() const { return verts.front().p; }
  void reverse() {
    std::vector<BulgeVertex> r;
    Point2 newEnd = verts.front().p;
    std::vector<Point2> pts;
    for (const BulgeVertex& v : verts) pts.push_back(v.p);
    pts.push_back(end);
    for (std::size_t i = pts.size() - 1; i > 0; --i) r.push_back({pts[i], -verts[i - 1].bulge});
    verts = std::move(r);
    end = newEnd;
  }
};

bool near(Point2 a, Point2 b, double tol) { return std::hypot(a.x - b.x, a.y - b.y) <= tol; }

}  // namespace

std::vector<Point2> densifyRing(const Ring& ring, double maxAngle) { return densify(ring, maxAngle, nullptr); }

RegionResult makeRegions(const std::vector<const Entity*>& curves) {
  RegionResult res;
  struct Loop {
    Ring ring;
    double z;
    const Entity* source;
  };
  std::vector<Loop> loops;
  std::vector<Piece> pieces;
  Box ext;
  for (const Entity* e : curves) {
    if (!e) continue;
    ext.extend(boundingBox(*e));
    switch (e->type()) {
      case EntityType::LwPolyline: {
        auto& p = static_cast<const LwPolyline&>(*e);
        if (p.size() < 2) {
          res.error = "polyline with fewer than two vertices";
          return res;
        }
        Piece pc;
        for (std::size_t i = 0; i < p.size(); ++i)
          pc.verts.push_back({p.points[i], isFlatBulge(p.bulge(i)) ? 0.0 : p.bulge(i)});
        pc.z = p.elevation;
        pc.source = e;
        if (p.closed) {
          loops.push_back({pc.verts, p.elevation, e});
        } else {
          pc.end = pc.verts.back().p;
          pc.verts.pop_back();
          pieces.push_back(std::move(pc));
        }
        break;
      }
      case EntityType::Polyline: {
        auto& p = static_cast<const Polyline&>(*e);
        if (!p.is2d() && !p.is3d()) {
          res.error = "meshes cannot make regions";
          return res;
        }
        Piece pc;
        for (const PolyVertex& v : p.vertices) {
          if (v.flags & 16) continue;
          pc.verts.push_back({v.location.xy(), p.is2d() && !isFlatBulge(v.bulge) ? v.bulge : 0.0});
        }
        if (pc.verts.size() < 2) {
          res.error = "polyline with fewer than two vertices";
          return res;
        }
        pc.z = p.is2d() ? p.elevation : p.vertices.front().location.z;
        pc.source = e;
        if (p.closed()) {
          loops.push_back({pc.verts, pc.z, e});
        } else {
          pc.end = pc.verts.back().p;
          pc.verts.pop_back();
          pieces.push_back(std::move(pc));
        }
        break;
      }
      case EntityType::Circle: {
        auto& c = static_cast<const Circle&>(*e);
        Point2 ctr = c.center.xy();
        loops.push_back({{{{ctr.x + c.radius, ctr.y}, 1.0}, {{ctr.x - c.radius, ctr.y}, 1.0}}, c.center.z, e});
        break;
      }
      case EntityType::Line: {
        auto& l = static_cast<const Line&>(*e);
        Piece pc;
        pc.verts.push_back({l.start.xy(), 0});
        pc.end = l.end.xy();
        pc.z = l.start.z;
        pc.source = e;
        pieces.push_back(std::move(pc));
        break;
      }
      case EntityType::Arc: {
        auto& a = static_cast<const Arc&>(*e);
        double s = degToRad(a.startAngle), t = degToRad(a.endAngle);
        double sweep = std::fmod(t - s, kTwoPi);
        if (sweep <= 0) sweep += kTwoPi;
        Point2 c = a.center.xy();
        Point2 p0{c.x + a.radius * std::cos(s), c.y + a.radius * std::sin(s)};
        Point2 p1{c.x + a.radius * std::cos(t), c.y + a.radius * std::sin(t)};
        Piece pc;
        pc.verts.push_back({p0, std::tan(sweep / 4)});
        pc.end = p1;
        pc.z = a.center.z;
        pc.source = e;
        pieces.push_back(std::move(pc));
        break;
      }
      case EntityType::Text:
      case EntityType::Point:
      case EntityType::Insert:
      case EntityType::Solid:
      case EntityType::Hatch:
      case EntityType::Image:
      case EntityType::Wipeout:
      case EntityType::Region:
      case EntityType::Attrib:
      case EntityType::Other:
        res.error = std::string("cannot make a region of ") + std::string(e->objectName());
        return res;
    }
  }
  // join open pieces end to end
  double size = ext.empty() ? 1.0 : std::max(ext.max.x - ext.min.x, ext.max.y - ext.min.y);
  double tol = std::max(1e-9, size * 1e-8);
  for (Piece& p : pieces) {
    if (near(p.start(), p.end, tol) && p.verts.size() > 1) {  // an open polyline that comes back
      loops.push_back({p.verts, p.z, p.source});
      p.verts.clear();
    }
  }
  std::erase_if(pieces, [](const Piece& p) { return p.verts.empty(); });
  std::vector<bool> used(pieces.size(), false);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    Piece cur = pieces[i];
    for (;;) {
      if (near(cur.end, cur.start(), tol) && cur.verts.size() > 1) break;
      bool extended = false;
      for (std::size_t k = 0; k < pieces.size() && !extended; ++k) {
        if (used[k]) continue;
        Piece next = pieces[k];
        if (!near(next.start(), cur.end, tol)) {
          next.reverse();
          if (!near(next.start(), cur.end, tol)) continue;
        }
        cur.verts.insert(cur.verts.end(), next.verts.begin(), next.verts.end());
        cur.end = next.end;
        used[k] = true;
        extended = true;
      }
      if (!extended) {
        res.error = "the curves do not form a closed loop";
        return res;
      }
    }
    loops.push_back({cur.verts, cur.z, cur.source});
  }
  if (loops.empty()) {
    res.error = "no closed curves";
    return res;
  }
  const Geos& g = threadGeos();
  if (!g.ok()) {
    res.error = "the geometry library (libgeos_c) cannot be loaded";
    return res;
  }
  for (Loop& l : loops) {
    orient(l.ring, true);
    std::vector<Point2> dense = densify(l.ring, kMaxChordAngle, nullptr);
    // An arc too large for a double (a bulge of 1e300) gives points
    // that are no numbers, which GEOS takes without complaint.
    const bool finite =
        std::all_of(dense.begin(), dense.end(), [](Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    if (!certainlySimple(dense.data(), dense.size())) {
      GeomPtr ring(finite ? makeLinearRing(g, dense) : nullptr, GeomDeleter{g.h()});
      GeomPtr poly(ring ? GEOSGeom_createPolygon_r(g.h(), ring.release(), nullptr, 0) : nullptr, GeomDeleter{g.h()});
      double area = 0;
      if (poly) GEOSArea_r(g.h(), poly.get(), &area);
      if (!poly || GEOSisValid_r(g.h(), poly.get()) != 1 || !(area > 0) || !std::isfinite(area)) {
        res.error = "a loop crosses itself or encloses no area";
        res.regions.clear();
        return res;
      }
    }
    auto r = std::make_unique<Region>();
    r->layer = l.source->layer;
    r->color = l.source->color;
    r->linetype = l.source->linetype;
    r->lineweight = l.source->lineweight;
    r->elevation = l.z;
    r->faces.push_back({std::move(l.ring), {}});
    r->faces.markValid();  // the polygon just checked
    r->geometryKnown = true;
    res.regions.push_back(std::move(r));
  }
  return res;
}

// A region of one face without holes or arcs, of few corners, that turns
// the same way at every corner and is simple: its corners
// counter-clockwise, or nothing.
std::optional<std::vector<Point2>> convexOutline(const Region& r) {
  if (r.faces.size() != 1 || !r.faces[0].holes.empty()) return std::nullopt;
  const Ring& ring = r.faces[0].outer;
  const std::size_t n = ring.size();
  if (n < 3 || n > kQuickRingEdges) return std::nullopt;
  std::vector<Point2> pts;
  pts.reserve(n);
  for (const BulgeVertex& v : ring) {
    if (v.bulge != 0 || !std::isfinite(v.p.x) || !std::isfinite(v.p.y)) return std::nullopt;
    pts.push_back(v.p);
  }
  int turn = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    const double cross = ux * vy - uy * vx;
    // A corner that hardly turns is left to GEOS: its sign is the rounding's.
    if (!(cross * cross > 1e-18 * (ux * ux + uy * uy) * (vx * vx + vy * vy))) return std::nullopt;
    const int t = cross > 0 ? 1 : -1;
    if (turn != 0 && t != turn) return std::nullopt;
    turn = t;
  }
  // Turning one way at every corner, a ring may still wind round twice (a
  // star): only a simple one is convex.
  pts.push_back(pts.front());
  if (!certainlySimple(pts.data(), pts.size())) return std::nullopt;
  pts.pop_back();
  if (turn < 0) std::reverse(pts.begin(), pts.end());
  return pts;
}

// The intersection of the kept operand with a convex region `clip`, made
// without an overlay: the kept operand's polygons near it (those of the
// smallest tile that holds its box) clipped against its sides
// (clipToConvex()); false where that leaves the work to GEOS.  A parcel of
// a few straight sides cut back to an outer line, the clip's every step,
// costs a small part of an overlay.
bool intersectConvex(const Geos& g, const std::vector<Point2>& clip, std::vector<RegionFace>& faces) {
  Box box;
  for (Point2 p : clip) box.extend(p);
  const double pad = 1e-3 * std::max({box.max.x - box.min.x, box.max.y - box.min.y, 1.0});
  KeptTile* tile = nullptr;
  const GEOSGeometry* piece = keptPiece(g, box.min.x - pad, box.min.y - pad, box.max.x + pad, box.max.y + pad, &tile);
  if (!tile) return false;  // the kept operand is not known to be valid
  if (!tile->plain) tile->plain = plainPolygons(g, piece);
  std::vector<std::vector<Point2>> rings;
  if (!clipToConvex(*tile->plain, clip, rings)) return false;
  for (const std::vector<Point2>& ring : rings) {
    RegionFace& f = faces.emplace_back();
    for (Point2 p : ring) f.outer.push_back({p, 0.0});
    orient(f.outer, true);
  }
  return true;
}

bool regionBoolean(Region& a, const Region& b, BooleanOp op) {
  if (!a.geometryKnown || !b.geometryKnown) return false;
  const Geos& g = threadGeos();
  if (!g.ok()) return false;
  ArcTable table;
  // An intersection needs of either operand only what lies in the other's
  // box; a difference needs of the region taken away only what lies in
  // the box of the region it is taken from.
  // One region's geometry is kept: when both are worth keeping, the first
  // gets a copy of its own, since keeping the second's drops it.
  const bool keptA = keepable(a) && !keepable(b), keptB = keepable(b);
  if (op == BooleanOp::Intersection && (keptA || keptB)) {
    const Region& kept = keptA ? a : b;
    if (keptGeos(g, kept, &table))
      if (auto clip = convexOutline(keptA ? b : a)) {
        std::vector<RegionFace> faces;
        if (intersectConvex(g, *clip, faces)) {
          a.faces = std::move(faces);
          a.faces.markValid();  // pieces certainly simple, of polygons apart
          a.facesChanged = true;
          return true;
        }
      }
  }
  Operand ga = keptA || !keepable(a) ? operandOf(g, a, &table, op != BooleanOp::Intersection)
                                     : Operand(regionToGeos(g, a, &table, op != BooleanOp::Intersection));
  Operand gb = operandOf(g, b, &table, op == BooleanOp::Union);
  if (!ga.get() || !gb.get()) return false;
  // A region made of one closed curve was checked when it was made.
  if (op == BooleanOp::Intersection)
    ga = clippedToBoxOf(g, gb.get(), std::move(ga), keptA, a.faces.knownValid() || (keptA && keptOperand().valid));
  if (op != BooleanOp::Union)
    gb = clippedToBoxOf(g, ga.get(), std::move(gb), keptB, b.faces.knownValid() || (keptB && keptOperand().valid));
  GeomPtr out;
  switch (op) {
    case BooleanOp::Union:
      out.reset(GEOSUnion_r(g.h(), ga.get(), gb.get()));
      break;
    case BooleanOp::Intersection:
      out.reset(GEOSIntersection_r(g.h(), ga.get(), gb.get()));
      break;
    case BooleanOp::Subtraction:
      out.reset(GEOSDifference_r(g.h(), ga.get(), gb.get()));
      break;
  }
  out.get_deleter().h = g.h();
  if (!out) return false;
  takeResult(g, a, std::move(out), table);
  return true;
}

namespace {

// Parcels that only meet along edges they share vertex for vertex, as a
// block of adjacent parcels does, are united by dropping the edges they
// share (GEOS's coverage union), far faster than overlaying them.  The
// result stands only when it is valid and covers exactly as much as all of
// them together: parts that overlap, or meet where one has a vertex and the
// other none, leave rings that cross or an area short of the sum, and are
// united by the overlay instead (null here).
GeomPtr coverageUnion(const Geos& g, const GEOSGeometry* all) {
  double sum = 0;
  if (!GEOSArea_r(g.h(), all, &sum) || !(sum > 0)) return GeomPtr(nullptr, GeomDeleter{g.h()});
  GeomPtr out(GEOSCoverageUnion_r(g.h(), all), GeomDeleter{g.h()});
  double got = 0;
  if (!out || GEOSisValid_r(g.h(), out.get()) != 1 || !GEOSArea_r(g.h(), out.get(), &got) ||
      !(std::fabs(got - sum) <= 1e-9 * sum))
    out.reset();
  return out;
}

}  // namespace

bool regionUnion(Region& a, const std::vector<const Region*>& others) {
  if (!a.geometryKnown) return false;
  for (const Region* r : others)
    if (!r->geometryKnown) return false;
  const Geos& g = threadGeos();
  if (!g.ok()) return false;
  ArcTable table;
  // All operands in one collection, united in one cascaded pass: the
  // pairs nearest each other meet first, and the growing result is
  // neither rebuilt nor read back once per operand.
  std::vector<const Region*> operands = {&a};
  operands.insert(operands.end(), others.begin(), others.end());
  std::vector<GEOSGeometry*> parts;
  for (const Region* r : operands) {
    GeomPtr geom = regionToGeos(g, *r, &table);
    if (!geom) {
      for (GEOSGeometry* p : parts) GEOSGeom_destroy_r(g.h(), p);
      return false;
    }
    parts.push_back(geom.release());
  }
  // The collection owns the parts from here on.
  GeomPtr all(
      GEOSGeom_createCollection_r(g.h(), GEOS_GEOMETRYCOLLECTION, parts.data(), static_cast<unsigned>(parts.size())),
      GeomDeleter{g.h()});
  if (!all) return false;
  GeomPtr out = coverageUnion(g, all.get());
  if (!out) out.reset(GEOSUnaryUnion_r(g.h(), all.get()));
  if (!out) return false;
  takeResult(g, a, std::move(out), table);
  return true;
}

Point2 regionCentroid(const Region& r) {
  double sa = 0, sx = 0, sy = 0;
  auto ring = [&](const Ring& rg) {
    std::size_t n = rg.size();
    for (std::size_t i = 0; i < n; ++i) {
      Point2 p = rg[i].p, q = rg[(i + 1) % n].p;
      double cr = p.x * q.y - q.x * p.y;
      sa += cr / 2;
      sx += (p.x + q.x) * cr / 6;
      sy += (p.y + q.y) * cr / 6;
      double bulge = rg[i].bulge;
      if (bulge == 0 || p == q) continue;
      BulgeArc arc = bulgeToArc(p, q, bulge);
      double theta = std::fabs(4 * std::atan(bulge));
      double as = arc.radius * arc.radius * (theta - std::sin(theta)) / 2;
      double d = 4 * arc.radius * std::pow(std::sin(theta / 2), 3) / (3 * (theta - std::sin(theta)));
      double mid = arc.startAngle + 4 * std::atan(bulge) / 2;
      Point2 c{arc.center.x + d * std::cos(mid), arc.center.y + d * std::sin(mid)};
      double signedAs = bulge > 0 ? as : -as;
      sa += signedAs;
      sx += signedAs * c.x;
      sy += signedAs * c.y;
    }
  };
  for (const RegionFace& f : r.faces) {
    ring(f.outer);
    for (const Ring& h : f.holes) ring(h);
  }
  if (sa == 0) return {};
  return {sx / sa, sy / sa};
}

}  // namespace dravik::cad
