// GEOS opened when first needed, its context, rings in and out.
#include "cad/geom/geos_library.h"

#include <dlfcn.h>

namespace dravik::cad::geosbridge {

// Each pointer bears the name of its GEOS function, so unqualified calls in this namespace go
// through the pointer. All are null until loadGeos() fills them.
#define DRAVIK_GEOS_POINTER(f) decltype(&::f) f = nullptr;
DRAVIK_GEOS_FUNCTIONS(DRAVIK_GEOS_POINTER)
#undef DRAVIK_GEOS_POINTER

namespace {

// Whether GEOS could be opened, with every function the regions use.
bool loadGeos() {
  // The static runs the lookup once, even with several threads, and keeps a failure as well as a
  // success.
  static const bool loaded = [] {
    void* lib = ::dlopen("libgeos_c.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    bool all = true;
// The lookup stands before "&& all", so one missing name does not stop the rest from being looked
// up.
#define DRAVIK_GEOS_LOOKUP(f) all = (f = reinterpret_cast<decltype(f)>(::dlsym(lib, #f))) && all;
    DRAVIK_GEOS_FUNCTIONS(DRAVIK_GEOS_LOOKUP)
#undef DRAVIK_GEOS_LOOKUP
    return all;
  }();
  return loaded;
}

// Discards GEOS's messages; failures show in return values only.
void geosMessage(const char*, void*) {}

}  // namespace

// Without the library h_ stays null, and no GEOS function may be called.
Geos::Geos() : h_(loadGeos() ? GEOS_init_r() : nullptr) {
  if (!h_) return;
  GEOSContext_setNoticeMessageHandler_r(h_, geosMessage, nullptr);
  GEOSContext_setErrorMessageHandler_r(h_, geosMessage, nullptr);
}

Geos::~Geos() {
  if (h_) GEOS_finish_r(h_);
}

// One context per thread, as GEOS contexts must not be used by two threads at once. It ends with
// its thread.
const Geos& threadGeos() {
  thread_local const Geos g;
  return g;
}

// The points must already be closed, the first repeated as the last: a square takes 5. The ring
// takes over the sequence, and the caller owns the ring.
GEOSGeometry* makeLinearRing(const Geos& g, const std::vector<Point2>& pts) {
  // Point2 is two doubles, x then y: the buffer layout GEOS copies from
  // in one call.
  static_assert(sizeof(Point2) == 2 * sizeof(double));
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(g.h(), reinterpret_cast<const double*>(pts.data()),
                                                         static_cast<unsigned>(pts.size()), 0, 0);
  return GEOSGeom_createLinearRing_r(g.h(), seq);
}

GeomPtr madeValid(const Geos& g, GeomPtr geom) {
  // Anything but 1 means invalid or a failed check. If the repair fails too, the geometry comes
  // back unchanged.
  if (GEOSisValid_r(g.h(), geom.get()) != 1) {
    GeomPtr fixed(GEOSMakeValid_r(g.h(), geom.get()), GeomDeleter{g.h()});
    if (fixed) return fixed;
  }
  return geom;
}

// Gives outer rings only when no polygon has a hole. An early return can leave some shells filled,
// so check ok before reading them.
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
    // The smallest closed ring is a triangle with its first point repeated, hence 4.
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

std::vector<Point2> ringCoords(const Geos& g, const GEOSGeometry* ring) {
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(g.h(), ring);
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(g.h(), seq, &n);
  std::vector<Point2> pts(n);
  for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(g.h(), seq, i, &pts[i].x, &pts[i].y);
  // Drops the closing point that makeLinearRing() needs.
  if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  return pts;
}

}  // namespace dravik::cad::geosbridge
