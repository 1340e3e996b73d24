// Similarity transformations of entities in place, as the automation
// interface's Move, Rotate and ScaleEntity apply them.
#pragma once

#include "cad/db/entity.h"
#include "cad/db/types.h"

namespace dravik::cad {

/// An affine map of the XY plane (z kept, moved by dz): x' = a x + b y + c,
/// y' = d x + e y + f; uniform scale and rotation (no shear) keep arcs and
/// texts exact.
struct Affine2 {
  double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
  double dz = 0;
  Point2 apply(Point2 p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
  Point3 apply(Point3 p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f, p.z + dz}; }
  Point2 applyVector(Point2 v) const { return {a * v.x + b * v.y, d * v.x + e * v.y}; }
  double scale() const;     // length factor (uniform part)
  double rotation() const;  // radians
  bool mirrors() const { return a * e - b * d < 0; }
  static Affine2 translation(Point3 from, Point3 to);
  static Affine2 rotationAbout(Point3 base, double radians);
  static Affine2 scalingAbout(Point3 base, double factor);
  Affine2 then(const Affine2& next) const;
};

/// Applies a similarity (translation, rotation, uniform scale) to an
/// entity in place.  Entities with a non-Z extrusion are transformed in
/// their own plane.  Returns false for a kind that cannot be transformed
/// (kept unchanged): raw kinds are moved but not rotated or scaled.
bool transform(Entity& e, const Affine2& m);
inline bool move(Entity& e, Point3 from, Point3 to) { return transform(e, Affine2::translation(from, to)); }
inline bool rotate(Entity& e, Point3 base, double radians) {
  return transform(e, Affine2::rotationAbout(base, radians));
}
inline bool scaleEntity(Entity& e, Point3 base, double factor) {
  return transform(e, Affine2::scalingAbout(base, factor));
}

}  // namespace dravik::cad
