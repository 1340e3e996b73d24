#include "cad/host_geometry.h"

#include <cmath>

#include "cad/entities.h"
#include "shell/host/error.h"

namespace dravik::cad::hostgeom {

using host::Raise;

namespace {
[[noreturn]] void NotYet(const char* what) { Raise(host::kNotSupported, std::string("尚不支持: ") + what); }
}  // namespace

Box BoundingBox(const Entity& e, const Drawing&) {
  Box b;
  switch (e.type()) {
    case EntityType::Line: {
      const auto& l = static_cast<const Line&>(e);
      b.extend(l.start);
      b.extend(l.end);
      break;
    }
    case EntityType::LwPolyline:
      for (const auto& p : static_cast<const LwPolyline&>(e).points) b.extend(p);
      break;
    case EntityType::Polyline:
      for (const auto& v : static_cast<const Polyline&>(e).vertices) b.extend(v.location);
      break;
    case EntityType::Circle:
    case EntityType::Arc: {
      Point3 c = e.type() == EntityType::Circle ? static_cast<const Circle&>(e).center : static_cast<const Arc&>(e).center;
      double r = e.type() == EntityType::Circle ? static_cast<const Circle&>(e).radius : static_cast<const Arc&>(e).radius;
      b.extend(Point3{c.x - r, c.y - r, c.z});
      b.extend(Point3{c.x + r, c.y + r, c.z});
      break;
    }
    case EntityType::Point: b.extend(static_cast<const PointEntity&>(e).location); break;
    case EntityType::Solid:
      for (const auto& p : static_cast<const Solid&>(e).corners) b.extend(p);
      break;
    case EntityType::Text: {
      const auto& t = static_cast<const Text&>(e);
      b.extend(t.insertion);
      b.extend(Point3{t.insertion.x + t.height * t.widthFactor * static_cast<double>(t.text.size()) * 0.5,
                      t.insertion.y + t.height, t.insertion.z});
      break;
    }
    default: break;
  }
  return b;
}

double Area(const Entity&) { NotYet("Area"); }
double Length(const Entity&) { NotYet("Length"); }
void Move(Entity&, Drawing&, Point3) { NotYet("Move"); }
void Rotate(Entity&, Drawing&, Point3, double) { NotYet("Rotate"); }
void Scale(Entity&, Drawing&, Point3, double) { NotYet("ScaleEntity"); }
std::vector<std::unique_ptr<Entity>> Offset(const Entity&, double) { NotYet("Offset"); }
std::vector<std::unique_ptr<Entity>> Explode(const Entity&, const Drawing&) { NotYet("Explode"); }
Point3 RegionCentroid(const Entity&) { NotYet("Centroid"); }
void RegionBoolean(Entity&, const Entity&, int) { NotYet("Boolean"); }
std::vector<std::unique_ptr<Entity>> RegionsFromCurves(const std::vector<const Entity*>&) { NotYet("AddRegion"); }

}  // namespace dravik::cad::hostgeom
