// Small vector and angle helpers the geometry files share (ocs, bulge,
// extents, measure, transform, offset, explode); not for other callers.
#pragma once

#include <charconv>
#include <cmath>

#include "cad/db/entity.h"
#include "cad/db/types.h"

namespace dravik::cad::geom {

constexpr double kTwoPi = 2 * kPi;

inline Point3 cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double norm(Point3 a) { return std::sqrt(dot(a, a)); }
inline Point3 normalize(Point3 a) {
  double n = norm(a);
  return n > 0 ? a * (1 / n) : Point3{0, 0, 1};
}
inline bool isZAxis(Point3 n) { return n.x == 0 && n.y == 0 && n.z > 0; }
inline double dist2(Point2 a, Point2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

/// An angle in radians brought into [0, 2 pi).
inline double normAngle(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

/// An angle in degrees brought into [0, 360).
inline double fixAngle(double deg) {
  double a = std::fmod(deg, 360.0);
  if (a < 0) a += 360.0;
  if (std::fabs(a - 360.0) < 1e-12) a = 0;
  return a;
}

/// The number of a raw tag (0 when it is none).
inline double rawReal(const RawTag& t) {
  double v = 0;
  const char* b = t.value.data();
  const char* e = b + t.value.size();
  if (b != e && *b == '+') ++b;
  std::from_chars(b, e, v);
  return v;
}

}  // namespace dravik::cad::geom
