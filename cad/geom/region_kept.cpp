// The kept operand, and regions made GEOS geometry for an overlay.
#include "cad/geom/region_kept.h"

#include <algorithm>
#include <vector>

namespace dravik::cad::geosbridge {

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
  if (kept.geom && kept.faces.sharedWith(r.faces)) return kept.geom.get();
  if (kept.geom && kept.faces == r.faces) {
    // The same outline in another region (the same outer line in the next
    // clip's drawing): the kept geometry serves it, and from now on shares
    // its faces, so that its copies are not compared vertex by vertex.
    kept.faces = r.faces;
    return kept.geom.get();
  }
  kept.reset(buildGeos(g, r, table), r.faces, false);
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

}  // namespace dravik::cad::geosbridge
