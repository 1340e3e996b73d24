// HATCH (AcDbHatch): boundary paths, pattern and seed points.  Gradient
// fill data (codes 450 and later) is kept verbatim.
#pragma once

#include <string>
#include <vector>

#include "cad/db/entity.h"

namespace dravik::cad {

/// One edge of an edge-type boundary path (OCS coordinates).
struct HatchEdge {
  enum Kind : std::int16_t { LineEdge = 1, ArcEdge = 2, EllipseEdge = 3, SplineEdge = 4 };
  Kind kind = LineEdge;
  Point2 start, end;                      // line: 10/20, 11/21
  Point2 center;                          // arc, ellipse: 10/20
  double radius = 0;                      // arc: 40
  Point2 majorAxis;                       // ellipse: 11/21 (end point relative to centre)
  double ratio = 1;                       // ellipse: 40 (minor / major)
  double startAngle = 0, endAngle = 360;  // arc, ellipse: 50, 51 (degrees)
  bool ccw = true;                        // arc, ellipse: 73
  // spline
  std::int32_t degree = 3;            // 94
  bool rational = false;              // 73
  bool periodic = false;              // 74
  std::vector<double> knots;          // 40
  std::vector<Point2> controlPoints;  // 10/20
  std::vector<double> weights;        // 42
  std::vector<Point2> fitPoints;      // 11/21
  bool hasTangents = false;
  Point2 startTangent, endTangent;  // 12/22, 13/23

  friend bool operator==(const HatchEdge&, const HatchEdge&) = default;
};

struct HatchPath {
  std::int32_t flags = 1;  // 92: 1 external, 2 polyline, 4 derived, 16 outermost ...
  bool isPolyline() const { return flags & 2; }
  // polyline path
  bool closed = true;          // 73
  std::vector<Point2> points;  // 10/20
  std::vector<double> bulges;  // 42 (empty when none)
  // edge path
  std::vector<HatchEdge> edges;
  std::vector<Handle> sourceBoundaries;  // 97 count, 330 handles

  friend bool operator==(const HatchPath&, const HatchPath&) = default;
};

struct HatchPatternLine {
  double angle = 0;            // 53, degrees
  Point2 base;                 // 43/44
  Point2 offset;               // 45/46
  std::vector<double> dashes;  // 49
  friend bool operator==(const HatchPatternLine&, const HatchPatternLine&) = default;
};

class Hatch final : public Entity {
 public:
  Hatch() : Entity(EntityType::Hatch) {}

  std::string_view dxfType() const override { return "HATCH"; }
  std::string_view objectName() const override { return "AcDbHatch"; }
  std::unique_ptr<Entity> clone() const override;

  std::string patternName = "SOLID";           // 2
  bool solidFill = true;                       // 70
  bool associative = false;                    // 71
  double elevation = 0;                        // 30 of the 10 point
  Point3 extrusion{0, 0, 1};                   // 210
  std::vector<HatchPath> paths;                // 91 count
  std::int16_t hatchStyle = 0;                 // 75
  std::int16_t patternType = 1;                // 76: 0 user, 1 predefined, 2 custom
  double patternAngle = 0;                     // 52, degrees
  double patternScale = 1;                     // 41
  bool patternDouble = false;                  // 77
  std::vector<HatchPatternLine> patternLines;  // 78 count
  double pixelSize = 0;                        // 47
  bool hasPixelSize = false;
  std::vector<Point2> seeds;  // 98 count, 10/20
  RawTags gradient;           // 450.. verbatim

  /// True when the hatch data could not be understood (lenient
  /// loading); the entity's own tags are then kept in `rawBody` and
  /// written back unchanged, and `paths` is empty.
  bool unparsed = false;
  RawTags rawBody;
};

}  // namespace dravik::cad
