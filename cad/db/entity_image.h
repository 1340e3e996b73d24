// IMAGE (AcDbRasterImage) and WIPEOUT (AcDbWipeout): one class, the DXF
// layout of both is the same.  The picture is the parallelogram
// insertion + u * uVector + v * vVector for u in [0, size.x], v in
// [0, size.y] (pixels); clip vertices are in pixel coordinates with the
// origin at the top-left pixel's centre shifted by -0.5 (as DXF keeps them).
#pragma once

#include <vector>

#include "cad/db/entity.h"

namespace dravik::cad {

class Image final : public Entity {
 public:
  /// `wipeout` true for WIPEOUT.
  explicit Image(bool wipeout = false) : Entity(wipeout ? EntityType::Wipeout : EntityType::Image) {}

  bool isWipeout() const { return type() == EntityType::Wipeout; }
  std::string_view dxfType() const override { return isWipeout() ? "WIPEOUT" : "IMAGE"; }
  std::string_view objectName() const override { return isWipeout() ? "AcDbWipeout" : "AcDbRasterImage"; }
  std::unique_ptr<Entity> clone() const override;

  /// The four corners of the picture in WCS, counter-clockwise from
  /// the insertion point.
  std::vector<Point3> corners() const;
  /// The clip boundary in WCS (the four corners when not clipped).
  std::vector<Point3> boundary() const;

  std::int32_t classVersion = 0;     // 90
  Point3 insertion;                  // 10
  Point3 uVector{1, 0, 0};           // 11, one pixel along the picture's x
  Point3 vVector{0, 1, 0};           // 12, one pixel along the picture's y
  Point2 size{1, 1};                 // 13/23, pixels
  Handle imageDef = 0;               // 340 (0 for a wipeout)
  std::int16_t displayFlags = 7;     // 70: 1 show, 2 show unaligned, 4 use clip, 8 transparency
  bool clipping = false;             // 280
  std::int16_t brightness = 50;      // 281
  std::int16_t contrast = 50;        // 282
  std::int16_t fade = 0;             // 283
  Handle imageDefReactor = 0;        // 360
  std::int16_t clipType = 1;         // 71: 1 rectangle, 2 polygon
  std::vector<Point2> clipVertices;  // 91 count, 14/24
  bool clipInverted = false;         // 290 (R2010+)
  bool hasClipMode = false;
};

/// A WIPEOUT covering the polygon (WCS, at height z): a one-pixel picture
/// spanning the polygon's box, clipped by the polygon.
std::unique_ptr<Image> makeWipeout(const std::vector<Point2>& polygon, double z = 0);

}  // namespace dravik::cad
