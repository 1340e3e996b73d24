// The geometry the automation layer needs of the drawing database, in one
// place: extents, measures, transformations, offsets, explode and regions.
#pragma once

#include <memory>
#include <vector>

#include "cad/db/drawing.h"

namespace dravik::cad::hostgeom {

Box BoundingBox(const Entity& e, const Drawing& db);
double Area(const Entity& e);
double Length(const Entity& e);
void Move(Entity& e, Drawing& db, Point3 delta);
void Rotate(Entity& e, Drawing& db, Point3 base, double angleRad);
void Scale(Entity& e, Drawing& db, Point3 base, double factor);
std::vector<std::unique_ptr<Entity>> Offset(const Entity& e, double distance);
std::vector<std::unique_ptr<Entity>> Explode(const Entity& e, const Drawing& db);
Point3 RegionCentroid(const Entity& region);
// op: 0 union, 1 intersection, 2 subtraction.
void RegionBoolean(Entity& region, const Entity& other, int op);
// The union of `region` and all `others` at once.
void RegionUnion(Entity& region, const std::vector<const Entity*>& others);
std::vector<std::unique_ptr<Entity>> RegionsFromCurves(const std::vector<const Entity*>& curves);

}  // namespace dravik::cad::hostgeom
