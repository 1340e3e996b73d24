// Faces of an overlay's result.
#include "cad/geom/region_faces.h"

#include <vector>

#include "cad/geom/area_moments.h"
#include "cad/geom/bulge.h"
#include "cad/geom/region_kept.h"

namespace dravik::cad::geosbridge {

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