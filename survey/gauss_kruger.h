// Gauss–Krüger projection on the Beijing 1954 and national 1980 systems.
//
// Method: the transverse Mercator projection by Krüger's series in the
// third flattening n, carried to n⁶, as given by
//   L. Krüger, Konforme Abbildung des Erdellipsoids in der Ebene (1912),
//   and C. F. F. Karney, Transverse Mercator with an accuracy of a few
//   nanometers, J. Geodesy 85(8), 475–485 (2011), eqs. (7)–(11), (35), (36).
// The geodetic latitude goes to the conformal latitude in closed form, the
// spherical transverse Mercator is applied, and a trigonometric series in
// the complex variable ξ + iη maps it to the ellipsoid.  Every constant is
// derived from the semi-major axis and the flattening:
//
//   Beijing 1954   Krassovsky ellipsoid, a = 6378245 m, f = 1/298.3
//   national 1980  IAG-75 ellipsoid,     a = 6378140 m, f = 1/298.257
//
// Scale on the central meridian is 1.  Plane coordinates follow survey
// axes: x is the northing from the equator, y the easting from the central
// meridian, both in metres.  The only offset is the optional 500 km false
// easting, which this class adds and removes; the caller chooses the
// central meridian (the zone), and nothing carries a zone number.
//
// Accuracy: the truncated series errs by less than 5 nm within 3900 km of
// the central meridian (Karney 2011).  Checked in our tests against
// GeographicLib's TransverseMercatorExact on both ellipsoids for latitudes
// 0° to 89° and |L − L0| ≤ 6°: forward and inverse within 1 µm.  The inverse
// is the inverse of the forward to about 1e-9 m.
//
// Domain, refused with SurveyError (naming the value and the range):
//   forward  |B| ≤ 90°, |L − L0| ≤ 6° (kMaxMeridianDistanceDeg)
//   inverse  |x| up to the quarter meridian, |y| (without the false easting)
//            up to the easting of L − L0 = 6° on the equator, and the point
//            found no more than 6° from the central meridian.
// The zones the system uses are 3° and 6° wide (1.5° and 3° either side);
// the limit leaves room for a neighbouring zone and catches a value that
// cannot belong to the zone, such as an easting with its zone number in
// front (38551262.587).  NaN in gives NaN out.
#pragma once

#include <string_view>

namespace dravik::survey {

/// Reference system of a computation.
enum class Ellipsoid {
  Beijing1954,   ///< "北京54坐标系"
  National1980,  ///< "国家80坐标系"
};

/// The ellipsoid named by the text of the projection dialog's system box:
/// exactly "北京54坐标系" selects Beijing1954, every other text (normally
/// "国家80坐标系", also an empty box) selects National1980.
Ellipsoid EllipsoidFromName(std::string_view name);

/// What the projection dialog's controls hold at the moment of a call.
struct ProjectionSettings {
  Ellipsoid ellipsoid = Ellipsoid::Beijing1954;  ///< the system box
  bool falseEasting500km = true;                 ///< "Y坐标中含500公里" selected
};

/// Easting added when the false easting is on, metres.
inline constexpr double kFalseEasting = 500000;

/// How far from the central meridian a point may lie, degrees of longitude.
inline constexpr double kMaxMeridianDistanceDeg = 6;

/// The projection for one ellipsoid and one false-easting choice; angles in
/// radians.  Cheap to construct, immutable, safe to share between threads.
class GaussKruger {
 public:
  /// Throws SurveyError for an ellipsoid value outside the enumeration.
  GaussKruger(Ellipsoid ellipsoid, bool falseEasting500km);

  /// Forward: geodetic → plane.
  ///   in  lon0  central meridian L0, radians
  ///   in  lat   latitude B, radians
  ///   in  lon   longitude L, radians
  ///   out x     northing, metres
  ///   out y     easting from the central meridian, metres, plus 500000
  ///             with the false easting on
  /// Throws SurveyError for a point outside the domain (header comment).
  void Forward(double lon0, double lat, double lon, double& x, double& y) const;

  /// Reverse: plane → geodetic.
  ///   in  lon0  central meridian L0, radians
  ///   in  x     northing, metres
  ///   in  y     easting, metres, including the 500000 when the false
  ///             easting is on
  ///   out lat   latitude B, radians
  ///   out lon   longitude L, radians
  /// Throws SurveyError for a point outside the domain (header comment).
  void Reverse(double lon0, double x, double y, double& lat, double& lon) const;

  Ellipsoid ellipsoid() const { return ellipsoid_; }
  bool falseEasting500km() const { return falseEasting_; }

 private:
  Ellipsoid ellipsoid_;
  bool falseEasting_;
};

/// Plane coordinates in metres (survey axes: x north, y east).
struct GaussPoint {
  double x = 0;
  double y = 0;
};

/// Geodetic coordinates as DmsAngle values (dd.mmss).
struct GeodeticDms {
  double B = 0;  ///< latitude
  double L = 0;  ///< longitude
};

/// Forward computation of the projection dialog.
///   in  InputOfB, InputOfL, InputOfL0   latitude, longitude and central
///       meridian as DmsAngle values, converted by AngleChangeToRadian
///   in  settings                         ellipsoid and false easting
///   returns x and y in metres (y with 500000 when the false easting is on).
/// 1954, false easting on, B 23.0, L 114.3, L0 114 gives
/// x = 2544670.328, y = 551262.587.  Throws SurveyError as Forward does.
GaussPoint ZuoBiaoZhengSuan(double InputOfB, double InputOfL, double InputOfL0, const ProjectionSettings& settings);

/// Inverse computation of the projection dialog.
///   in  InputOfx, InputOfy   metres; InputOfy includes the 500000 when the
///                            false easting is on
///   in  InputOfL0            central meridian, DmsAngle
///   in  settings             ellipsoid and false easting
///   returns B and L as DmsAngle values (RadianChangeToAngle).
/// Throws SurveyError as Reverse does.
GeodeticDms ZuoBiaoFanSuan(double InputOfx, double InputOfy, double InputOfL0, const ProjectionSettings& settings);

/// The central meridian the dialog suggests for a longitude: the multiple of
/// 3 degrees nearest to it (the 3° zone the point lies in), in whole degrees.
///   in  longitudeDms  DmsAngle (read with DmsToDegree)
///   returns 3 · round(L / 3), degrees; a longitude exactly half-way between
///   two such meridians (a 3° zone boundary, L = 3n + 1.5) takes the eastern
///   one.  NaN gives NaN.
double SuggestedCentralMeridian(double longitudeDms);

}  // namespace dravik::survey
