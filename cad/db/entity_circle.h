// CIRCLE (AcDbCircle) and ARC (AcDbArc).  Arc angles are in degrees,
// counter-clockwise about the extrusion direction, as DXF stores them.
#pragma once

#include "cad/db/entity.h"

namespace dravik::cad {

class Circle final : public Entity {
 public:
  Circle() : Entity(EntityType::Circle) {}
  Circle(Point3 c, double r) : Entity(EntityType::Circle), center(c), radius(r) {}

  std::string_view dxfType() const override { return "CIRCLE"; }
  std::string_view objectName() const override { return "AcDbCircle"; }
  std::unique_ptr<Entity> clone() const override;
  // Returning true makes commonProperties() report the thickness and lets setCommonProperties()
  // write it; with false both would skip it.
  bool hasThickness() const override { return true; }

  // Lies in the coordinate system that the extrusion defines, so changing the extrusion alone can
  // move the circle in the world.
  Point3 center;              // 10 (OCS)
  double radius = 1;          // 40
  Point3 extrusion{0, 0, 1};  // 210
};

class Arc final : public Entity {
 public:
  Arc() : Entity(EntityType::Arc) {}
  // Stores the angles as given, neither swapped nor brought into a range, so their order matters:
  // 350 to 10 sweeps 20 degrees across zero, 10 to 350 sweeps 340.
  Arc(Point3 c, double r, double startDeg, double endDeg)
      : Entity(EntityType::Arc), center(c), radius(r), startAngle(startDeg), endAngle(endDeg) {}

  std::string_view dxfType() const override { return "ARC"; }
  std::string_view objectName() const override { return "AcDbArc"; }
  std::unique_ptr<Entity> clone() const override;
  bool hasThickness() const override { return true; }

  Point3 center;              // 10 (OCS)
  double radius = 1;          // 40
  double startAngle = 0;      // 50, degrees
  double endAngle = 360;      // 51, degrees
  Point3 extrusion{0, 0, 1};  // 210
};

}  // namespace dravik::cad
