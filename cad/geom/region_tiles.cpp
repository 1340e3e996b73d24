// Tiles of the kept operand and cuts to a box.
#include "cad/geom/region_tiles.h"

#include <algorithm>
#include <vector>

#include "cad/geom/region_kept.h"

namespace dravik::cad::geosbridge {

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

}  // namespace dravik::cad::geosbridge
