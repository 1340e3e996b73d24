// SOLID (AcDbSolid): the filled triangle or quadrilateral.  DXF corner
// order: the third and fourth corners are swapped against the outline
// order (1, 2, 4, 3 runs round the shape).
#pragma once

#include "cad/db/entity.h"

namespace dravik::cad {

class Solid final : public Entity {
 public:
  Solid() : Entity(EntityType::Solid) {}

  std::string_view dxfType() const override { return "SOLID"; }
  std::string_view objectName() const override { return "AcDbSolid"; }
  std::unique_ptr<Entity> clone() const override;
  bool hasThickness() const override { return true; }

  Point3 corners[4];          // 10..13 (OCS)
  Point3 extrusion{0, 0, 1};  // 210
};

}  // namespace dravik::cad
