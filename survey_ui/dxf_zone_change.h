// Zone change of a DXF drawing: every point of the drawing's entities moves
// from the Gauss–Krüger zone of one central meridian to the zone of another
// (inverse computation with the old meridian, forward computation with the
// new one, on one ellipsoid and one false-easting choice).
//
// The file is rewritten line by line.  Only the value lines of the
// coordinate pairs that are points of the drawing change; every other byte,
// line ends included, is copied as it stands, so everything the rewrite
// does not understand survives unchanged.
//
// Which pairs are points depends on the entity type: a pair under 11/21 is
// the end point of a LINE but the direction of an MTEXT, ELLIPSE, XLINE,
// RAY or IMAGE, and 12/22, 13/23 hold corners of SOLID, TRACE and 3DFACE
// and definition points of dimensions.  The rewrite knows the point codes
// of each entity type (PointCodes below) and converts exactly those:
//
//   LINE 10 11 · POINT 10 · CIRCLE ARC 10 · TEXT ATTRIB ATTDEF 10 11 ·
//   SHAPE INSERT 10 · SOLID TRACE 3DFACE 10 11 12 13 · LWPOLYLINE 10 (every
//   vertex) · VERTEX 10 (not the 0,0 reference point of POLYLINE, not the
//   face records of polyface meshes) · MTEXT ELLIPSE XLINE RAY TOLERANCE
//   ACAD_TABLE IMAGE WIPEOUT 10 · SPLINE HELIX OLE2FRAME LIGHT MLINE 10 11 ·
//   LEADER 10 · HATCH boundary vertices, line ends, arc and ellipse centres,
//   spline control and fit points, seed points · DIMENSION 10 11 13 14 15
//   16 17 · the world positions 1011 of extended data.
//
// Z values, radii, heights, angles, direction vectors and every other value
// stay as they are.  Entities in paper space (67 = 1) are not part of the
// survey and stay put.  Coordinates in an entity's own coordinate system
// (circles, arcs, texts, inserts, polylines, solids, hatches) are converted
// when the system is the world's or its mirror image (extrusion 0,0,±1).
//
// What cannot be converted is left untouched and named in the result:
// entity types whose points are unknown here or not in the file's text
// (REGION, 3DSOLID, BODY, MLEADER, ...) and entities on a tilted plane.
//
// Sections: the entity section, and the geometry blocks of dimensions
// ("*D..."), whose contents lie in world coordinates.  The header, the
// tables, every other block definition and the objects are copied as they
// stand.  A file without an entity section is copied unchanged.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "survey/gauss_kruger.h"

namespace dravik::survey {

/// One zone change: the ellipsoid and false easting of both computations,
/// and the two central meridians as DmsAngle values (114, 117).
struct ZoneChange {
  ProjectionSettings settings;
  double fromMeridian = 114;
  double toMeridian = 117;
};

/// Drawing point (x east, y north, metres) in the zone of fromMeridian →
/// the same ground point in the zone of toMeridian.
class ZoneChanger {
 public:
  explicit ZoneChanger(const ZoneChange& change);
  /// in/out east, north: drawing x and y (survey Y and X).  Throws
  /// SurveyError for a point the projection does not hold (GaussKruger).
  void Convert(double& east, double& north) const;

 private:
  GaussKruger gk_;
  double from_;  // radians
  double to_;    // radians
};

/// What a rewrite did.
struct DxfZoneChangeResult {
  bool ok = false;
  std::string error;  ///< why it failed (Chinese, for the user)
  bool entitySectionFound = false;
  std::size_t pointsConverted = 0;
  std::size_t entitiesConverted = 0;
  /// Entities left untouched because their points cannot be converted
  /// here, by entity type (a tilted entity is counted under its type).
  std::map<std::string, std::size_t> unconverted;
};

/// Rewrites the DXF text `dxf` into `out`.  Fails (ok false, out
/// unspecified) for a binary DXF, for a text that is not a sequence of
/// group-code and value lines, and for a point farther than the projection
/// reaches from either meridian (the error names its line).
DxfZoneChangeResult RewriteDxfZone(std::string_view dxf, const ZoneChange& change, std::string& out);

/// Reads `source`, rewrites it and replaces `target` with the result in one
/// step (a failure leaves no half-written file and an existing target
/// untouched).  source and target may be the same file.
DxfZoneChangeResult ChangeDxfFileZone(const std::filesystem::path& source, const std::filesystem::path& target,
                                      const ZoneChange& change);

/// "REGION、3DSOLID" style list of the unconverted types, "" when none.
std::string UnconvertedTypesText(const DxfZoneChangeResult& result);

}  // namespace dravik::survey
