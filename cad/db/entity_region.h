// REGION (AcDbRegion): a planar area bounded by closed loops.
//
// The database keeps its own geometry (faces of outer ring and holes, each
// ring a closed run of vertices with bulges) and, for regions read from a
// file, the ACIS data verbatim.  Regions made by the database carry no ACIS
// data of a modelling kernel; region_ops.h makes and combines them.
#pragma once

#include <vector>

#include "cad/db/entity.h"

namespace dravik::cad {

struct BulgeVertex {
  Point2 p;
  double bulge = 0;  // tan(included angle / 4) of the segment to the next vertex
  friend bool operator==(const BulgeVertex&, const BulgeVertex&) = default;
};
/// A closed ring: the last vertex connects back to the first.
using Ring = std::vector<BulgeVertex>;

struct RegionFace {
  Ring outer;               // counter-clockwise
  std::vector<Ring> holes;  // clockwise
  friend bool operator==(const RegionFace&, const RegionFace&) = default;
};

class Region final : public Entity {
 public:
  Region() : Entity(EntityType::Region) {}

  std::string_view dxfType() const override { return "REGION"; }
  std::string_view objectName() const override { return "AcDbRegion"; }
  std::unique_ptr<Entity> clone() const override;

  std::vector<RegionFace> faces;  // in the plane z = elevation
  double elevation = 0;
  /// The AcDbModelerGeometry part as read (70 version, 1/3 data lines,
  /// or 290/2 in newer files); written back unchanged while `faces`
  /// still come from it.
  RawTags acis;
  /// False when the region came from a file whose ACIS data could not
  /// be turned into faces (the region then has no area or outline).
  bool geometryKnown = true;
  /// True when `faces` were changed after loading (the ACIS data no
  /// longer describes the region and is rewritten from the faces).
  bool facesChanged = false;
};

}  // namespace dravik::cad
