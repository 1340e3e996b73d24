// GEOS (its C API), opened when the first region is made: its functions,
// one context per thread with its messages silenced, owned geometry, and
// rings and plain polygons made and read, for the region files of this
// folder only.
#pragma once

#include <geos_c.h>

#include <memory>
#include <vector>

#include "cad/db/types.h"
#include "cad/geom/convex_clip.h"

namespace dravik::cad::geosbridge {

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
  X(GEOSSnap_r)                            \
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

GEOSGeometry* makeLinearRing(const Geos& g, const std::vector<Point2>& pts);
/// A ring's coordinates without the closing point.
std::vector<Point2> ringCoords(const Geos& g, const GEOSGeometry* ring);
/// The polygons of GEOS geometry without holes; not ok for anything else.
PlainPolygons plainPolygons(const Geos& g, const GEOSGeometry* geom);
/// `geom`, repaired when not valid (faces of one region that overlap:
/// their union is the region).
GeomPtr madeValid(const Geos& g, GeomPtr geom);

}  // namespace dravik::cad::geosbridge
