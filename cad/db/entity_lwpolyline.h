// LWPOLYLINE (AcDbPolyline): the lightweight 2-D polyline.
//
// Vertices are kept in parallel arrays so that a contour of thousands of
// vertices costs 16 bytes a vertex: `bulges`, `startWidths`, `endWidths`
// and `vertexIds` are either empty (all zero) or hold one value per vertex.
// Use the accessors to read and change them without caring which.
#pragma once

#include <vector>

#include "cad/db/entity.h"

namespace dravik::cad {

class LwPolyline final : public Entity {
 public:
  LwPolyline() : Entity(EntityType::LwPolyline) {}

  std::string_view dxfType() const override { return "LWPOLYLINE"; }
  std::string_view objectName() const override { return "AcDbPolyline"; }
  std::unique_ptr<Entity> clone() const override;
  bool hasThickness() const override { return true; }

  std::size_t size() const { return points.size(); }
  double bulge(std::size_t i) const { return i < bulges.size() ? bulges[i] : 0.0; }
  void setBulge(std::size_t i, double b);
  double startWidth(std::size_t i) const { return i < startWidths.size() ? startWidths[i] : 0.0; }
  double endWidth(std::size_t i) const { return i < endWidths.size() ? endWidths[i] : 0.0; }
  void setWidth(std::size_t i, double start, double end);
  bool hasBulges() const;
  bool hasWidths() const;
  /// Inserts a vertex before index `i` (i == size() appends), zero bulge
  /// and width.
  void insertVertex(std::size_t i, Point2 p);
  void removeVertex(std::size_t i);
  /// Reverses the direction (vertex order, bulge signs, widths).
  void reverse();

  std::vector<Point2> points;           // 10/20
  std::vector<double> bulges;           // 42
  std::vector<double> startWidths;      // 40
  std::vector<double> endWidths;        // 41
  std::vector<std::int32_t> vertexIds;  // 91 (R2010+), usually empty
  double constantWidth = 0;             // 43
  double elevation = 0;                 // 38
  bool closed = false;                  // 70 bit 1
  bool plinegen = false;                // 70 bit 128 (linetype generation)
  Point3 extrusion{0, 0, 1};            // 210
};

}  // namespace dravik::cad
