// The bridge to GEOS: its library opened when first needed, regions as
// its polygons and back, the large operand kept for the next overlay.
#include "cad/geom/region_geos.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "cad/geom/area_moments.h"
#include "cad/geom/bulge.h"
#include "cad/geom/convex_clip.h"

namespace dravik::cad::geosbridge {

// --- GEOS context ---------------------------------------------------------------

#define DRAVIK_GEOS_POINTER(f) decltype(&::f) f = nullptr;
DRAVIK_GEOS_FUNCTIONS(DRAVIK_GEOS_POINTER)
#undef DRAVIK_GEOS_POINTER

namespace {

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

}  // namespace

Geos::Geos() : h_(loadGeos() ? GEOS_init_r() : nullptr) {
  if (!h_) return;
  GEOSContext_setNoticeMessageHandler_r(h_, geosMessage, nullptr);
  GEOSContext_setErrorMessageHandler_r(h_, geosMessage, nullptr);
}

Geos::~Geos() {
  if (h_) GEOS_finish_r(h_);
}

const Geos& threadGeos() {
  thread_local const Geos g;
  return g;
}

// --- arcs of the operands ------------------------------------------------------------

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

GeomPtr regionToGeos(const Geos& g, const Region& r, ArcTable* table, bool validate) {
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
  // chords stray from the arc by at most the sagitta of one step, and
  // their points by their rounding
  double tol = a.radius * (1 - std::cos(kMaxChordAngle / 2)) * 1.5 + 1e-9 * std::max(1.0, a.radius) +
               8 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(p.x), std::fabs(p.y));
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
    // A chord's length, computed from coordinates of survey size, is
    // rounded by as much as they are.
    const double slack = 8 * std::numeric_limits<double>::epsilon() *
                         std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(q.x), std::fabs(q.y)});
    for (const std::vector<int>* ids : {arcsOf(p), arcsOf(q)}) {
      if (!ids || seg[j] >= 0) continue;
      for (int id : *ids) {
        const ArcInfo& a = t.arcs[static_cast<std::size_t>(id)];
        if (len <= a.maxChord * (1 + 1e-9) + 1e-12 + slack && onCircle(a, p) && onCircle(a, q)) {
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

// Whether a ring GEOS gave is narrower than its coordinates can tell: what
// an overlay of two figures that only share an edge may leave where their
// edges are not quite the same line (area_moments.h).
bool narrowRing(const std::vector<Point2>& pts) {
  auto at = [&](std::size_t i) { return pts[i]; };
  return narrowerThanRounding(twiceSignedArea(pts.size(), at) / 2, perimeterBound(pts.size(), at),
                              farthestCoordinate(pts.size(), at));
}

// The faces of GEOS geometry; false when a ring of no width was left out.
bool collectFaces(const Geos& g, const GEOSGeometry* geom, const ArcTable& table, std::vector<RegionFace>& faces) {
  int type = GEOSGeomTypeId_r(g.h(), geom);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(g.h(), geom) == 1) return true;
    const std::vector<Point2> outer = ringCoords(g, GEOSGetExteriorRing_r(g.h(), geom));
    if (narrowRing(outer)) return false;
    bool whole = true;
    RegionFace f;
    f.outer = rebuildArcs(outer, table);
    orient(f.outer, true);
    int nh = GEOSGetNumInteriorRings_r(g.h(), geom);
    for (int i = 0; i < nh; ++i) {
      const std::vector<Point2> hole = ringCoords(g, GEOSGetInteriorRingN_r(g.h(), geom, i));
      if (narrowRing(hole)) {
        whole = false;
        continue;
      }
      Ring h = rebuildArcs(hole, table);
      orient(h, false);
      f.holes.push_back(std::move(h));
    }
    if (f.outer.size() >= 2) faces.push_back(std::move(f));
    return whole;
  }
  bool whole = true;
  if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    int n = GEOSGetNumGeometries_r(g.h(), geom);
    for (int i = 0; i < n; ++i) whole = collectFaces(g, GEOSGetGeometryN_r(g.h(), geom, i), table, faces) && whole;
  }
  // lines and points (touching boundaries) have no area: dropped
  return whole;
}

// `a` becomes the overlay's result `out`.
void takeResult(const Geos& g, Region& a, GeomPtr out, const ArcTable& table) {
  std::vector<RegionFace> faces;
  const bool whole = collectFaces(g, out.get(), table, faces);
  a.faces = std::move(faces);
  a.facesChanged = true;
  // Without arcs, and with no lines, points or rings of no width beside
  // the areas, the faces are the result's rings as GEOS gave them
  // (oriented, the closing point dropped): the same geometry.
  const int type = GEOSGeomTypeId_r(g.h(), out.get());
  if (whole && (type == GEOS_POLYGON || type == GEOS_MULTIPOLYGON) && keepable(a)) {
    keptOperand().reset(std::move(out), a.faces, true);
  }
}

}  // namespace dravik::cad::geosbridge
