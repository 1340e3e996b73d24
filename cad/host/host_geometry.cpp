/*
 * Forwards geometry requests on drawing entities to the CAD geometry functions and turns their
 * failure results into raised host errors. Moves, rotations and scalings each build an affine
 * matrix and share one helper that applies it in place. Region calls downcast the entity
 * unchecked, so the caller must already know its kind.
 */
#include "cad/host/host_geometry.h"

#include "cad/db/entities.h"
#include "cad/geom/explode.h"
#include "cad/geom/extents.h"
#include "cad/geom/measure.h"
#include "cad/geom/offset.h"
#include "cad/geom/region_ops.h"
#include "cad/geom/transform.h"
#include "shell/host/error.h"

namespace dravik::cad::hostgeom {

using host::Raise;

namespace {
// A false result from transform becomes kInvalidInput here, so Move, Rotate and Scale need no
// check of their own.
void Apply(Entity& e, const Affine2& m) {
  if (!transform(e, m)) Raise(host::kInvalidInput, "不能变换该对象");
}
}  // namespace

Box BoundingBox(const Entity& e, const Drawing& db) { return boundingBox(e, &db); }
double Area(const Entity& e) { return area(e); }
double Length(const Entity& e) { return length(e); }
void Move(Entity& e, Drawing&, Point3 delta) { Apply(e, Affine2::translation({0, 0, 0}, delta)); }
void Rotate(Entity& e, Drawing&, Point3 base, double angleRad) { Apply(e, Affine2::rotationAbout(base, angleRad)); }
void Scale(Entity& e, Drawing&, Point3 base, double factor) { Apply(e, Affine2::scalingAbout(base, factor)); }
std::vector<std::unique_ptr<Entity>> Offset(const Entity& e, double distance) { return offset(e, distance); }
std::vector<std::unique_ptr<Entity>> Explode(const Entity& e, const Drawing& db) { return explode(e, db); }
Point3 RegionCentroid(const Entity& region) {
  const auto& r = static_cast<const Region&>(region);
  Point2 c = regionCentroid(r);
  // The centroid is computed in 2D, so the region's elevation supplies z.
  return {c.x, c.y, r.elevation};
}

void RegionBoolean(Entity& region, const Entity& other, int op) {
  // op is cast without a range check, so callers must pass 0, 1 or 2.
  if (!regionBoolean(static_cast<Region&>(region), static_cast<const Region&>(other), static_cast<BooleanOp>(op)))
    Raise(host::kInvalidInput, "布尔运算失败");
}

void RegionUnion(Entity& region, const std::vector<const Entity*>& others) {
  std::vector<const Region*> regions;
  for (const Entity* o : others) regions.push_back(static_cast<const Region*>(o));
  if (!regionUnion(static_cast<Region&>(region), regions)) Raise(host::kInvalidInput, "布尔运算失败");
}

std::vector<std::unique_ptr<Entity>> RegionsFromCurves(const std::vector<const Entity*>& curves) {
  RegionResult made = makeRegions(curves);
  // Having no regions counts as failure; the maker's own error text wins, and the general message
  // is used only when that text is empty.
  if (made.regions.empty()) Raise(host::kInvalidInput, made.error.empty() ? "没有封闭的边界" : made.error);
  std::vector<std::unique_ptr<Entity>> out;
  for (auto& r : made.regions) out.push_back(std::move(r));
  return out;
}

}  // namespace dravik::cad::hostgeom
