#include "cad/host_geometry.h"

#include "cad/entities.h"
#include "cad/geometry.h"
#include "shell/host/error.h"

namespace dravik::cad::hostgeom {

using host::Raise;

namespace {
[[noreturn]] void NotYet(const char* what) { Raise(host::kNotSupported, std::string("尚不支持: ") + what); }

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
Point3 RegionCentroid(const Entity&) { NotYet("Centroid"); }
void RegionBoolean(Entity&, const Entity&, int) { NotYet("Boolean"); }
std::vector<std::unique_ptr<Entity>> RegionsFromCurves(const std::vector<const Entity*>&) { NotYet("AddRegion"); }

}  // namespace dravik::cad::hostgeom
