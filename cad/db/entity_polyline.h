// POLYLINE with its VERTEX entities and SEQEND: 2-D polylines
// (AcDb2dPolyline), 3-D polylines (AcDb3dPolyline) and the two mesh kinds,
// which are kept but not given any geometry operations.
#pragma once

#include <vector>

#include "cad/db/entity.h"

namespace dravik::cad {

/// One VERTEX.  Its own handle and layer are kept so that they stay stable;
/// other vertex tags are kept in `extras`.
struct PolyVertex {
  Point3 location;                           // 10 (OCS for 2-D polylines, WCS for 3-D)
  double startWidth = 0;                     // 40
  double endWidth = 0;                       // 41
  double bulge = 0;                          // 42
  std::int16_t flags = 0;                    // 70 (32: 3-D polyline vertex, 128: face record ...)
  double tangent = 0;                        // 50, used when flags has 2
  std::int32_t faceIndex[4] = {0, 0, 0, 0};  // 71..74 (polyface face records)
  Handle handle = 0;
  Name layer = names::zero();
  RawTags extras;  // other tags of the VERTEX, common part included
  XData xdata;

  friend bool operator==(const PolyVertex&, const PolyVertex&) = default;
};

class Polyline final : public Entity {
 public:
  Polyline() : Entity(EntityType::Polyline) {}

  std::string_view dxfType() const override { return "POLYLINE"; }
  /// "AcDb2dPolyline", "AcDb3dPolyline", "AcDbPolygonMesh" or
  /// "AcDbPolyFaceMesh" by the flags.
  std::string_view objectName() const override;
  std::unique_ptr<Entity> clone() const override;
  bool hasThickness() const override { return !is3d(); }

  enum Flags : std::int16_t {
    kClosed = 1,
    kCurveFit = 2,
    kSplineFit = 4,
    kIs3d = 8,
    kIsMesh = 16,
    kMeshClosedN = 32,
    kIsPolyface = 64,
    kPlinegen = 128
  };
  bool closed() const { return flags & kClosed; }
  void setClosed(bool c) { flags = c ? (flags | kClosed) : (flags & ~kClosed); }
  bool is3d() const { return flags & kIs3d; }
  bool isMesh() const { return flags & (kIsMesh | kIsPolyface); }
  bool is2d() const { return !is3d() && !isMesh(); }

  std::int16_t flags = 0;                                       // 70
  double elevation = 0;                                         // z of the 10 dummy point (2-D only)
  double defaultStartWidth = 0;                                 // 40
  double defaultEndWidth = 0;                                   // 41
  std::int16_t meshM = 0, meshN = 0, smoothM = 0, smoothN = 0;  // 71..74
  std::int16_t curveType = 0;                                   // 75
  Point3 extrusion{0, 0, 1};                                    // 210
  std::vector<PolyVertex> vertices;
  /// The SEQEND that closes the vertex list.
  Handle seqendHandle = 0;
  Name seqendLayer = names::zero();
  RawTags seqendExtras;
};

}  // namespace dravik::cad
