/*
 * Builds a right-handed set of unit axes from the extrusion, then combines them to reach world
 * coordinates or projects onto them to come back; a Z-axis extrusion returns the point untouched.
 */
#include "cad/geom/ocs.h"

#include <cmath>

#include "cad/geom/geometry_internal.h"

namespace dravik::cad {

using namespace geom;

namespace {

// OCS axes of the arbitrary axis algorithm.
void ocsAxes(Point3 n, Point3& ax, Point3& ay) {
  n = normalize(n);
  // Near Z, crossing with Z would almost vanish, so Y is used.
  if (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
    ax = normalize(cross({0, 1, 0}, n));
  else
    ax = normalize(cross({0, 0, 1}, n));
  ay = normalize(cross(n, ax));
}

}  // namespace

Point3 ocsToWcs(Point3 p, Point3 n) {
  if (isZAxis(n)) return p;
  Point3 ax, ay;
  ocsAxes(n, ax, ay);
  Point3 nz = normalize(n);
  return ax * p.x + ay * p.y + nz * p.z;
}

Point3 wcsToOcs(Point3 p, Point3 n) {
  if (isZAxis(n)) return p;
  Point3 ax, ay;
  ocsAxes(n, ax, ay);
  // The axes are orthonormal, so dot products undo ocsToWcs.
  return {dot(p, ax), dot(p, ay), dot(p, normalize(n))};
}

}  // namespace dravik::cad
