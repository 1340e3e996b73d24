// Gauss–Krüger projection on the Beijing 1954 and national 1980 systems.
//
// Method: the classical closed-form series of the transverse Mercator
// projection in powers of the longitude difference l, with coefficients
// written as polynomials in c = cos²B whose decimal constants are fixed per
// ellipsoid (the tables in gauss_kruger.cpp).  Nothing is derived from the
// semi-axes at run time: the constants are the system's, to the last digit,
// and the results reproduce its stored figures.
//
//   Beijing 1954   Krassovsky ellipsoid, a = 6378245 m, f = 1/298.3
//   national 1980  IAG-75 ellipsoid,     a = 6378140 m, f = 1/298.257
//
// Scale on the central meridian is 1.  Plane coordinates follow survey
// axes: x is the northing from the equator, y the easting from the central
// meridian, both in metres.  The only offset is the optional 500 km false
// easting; the caller chooses the central meridian (the zone) and nothing
// carries a zone number.
//
// Accuracy, checked against exact transverse Mercator (GeographicLib's
// TransverseMercator and PROJ's tmerc) on the same ellipsoid for latitudes
// 18° to 54° and |L − L0| ≤ 3°:
//   forward   within 0.5 mm (1954) and 0.93 mm (1980); the larger figure is
//             the rounding of the 1980 meridian-arc constants and is the
//             same on the central meridian as at the zone edge;
//   inverse   the exact inverse of this forward (round trip within 1e-8 m),
//             hence within the same bounds of exact transverse Mercator.
// Domain: the series are built for 3° and 6° zones.  Beyond |L − L0| ≈ 3.5°
// the neglected l⁷ and l⁸ terms grow quickly (centimetres at 6°); near the
// poles cos B → 0 and y loses meaning.  No range is checked: the program
// never did, and NaN in gives NaN out.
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
    bool falseEasting500km = true;  ///< "Y坐标中含500公里" selected
};

/// Easting added when the false easting is on, metres.
inline constexpr double kFalseEasting = 500000;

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
    void Forward(double lon0, double lat, double lon, double& x, double& y) const;

    /// Reverse: plane → geodetic.
    ///   in  lon0  central meridian L0, radians
    ///   in  x     northing, metres
    ///   in  y     easting, metres, including the 500000 when the false
    ///             easting is on
    ///   out lat   latitude B, radians
    ///   out lon   longitude L, radians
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
/// x = 2544670.328, y = 551262.587.
GaussPoint ZuoBiaoZhengSuan(double InputOfB, double InputOfL, double InputOfL0,
                            const ProjectionSettings& settings);

/// Inverse computation of the projection dialog.
///   in  InputOfx, InputOfy   metres; InputOfy includes the 500000 when the
///                            false easting is on
///   in  InputOfL0            central meridian, DmsAngle
///   in  settings             ellipsoid and false easting
///   returns B and L as DmsAngle values (RadianChangeToAngle).
GeodeticDms ZuoBiaoFanSuan(double InputOfx, double InputOfy, double InputOfL0,
                           const ProjectionSettings& settings);

/// The central meridian the dialog suggests for a longitude: the multiple of
/// 3 degrees nearest to it (the 3° zone the point lies in), in whole degrees.
///   in  longitudeDms  DmsAngle (read with DmsToDegree)
///   returns 3 · round(L / 3), degrees; a longitude exactly half-way between
///   two such meridians (a 3° zone boundary, L = 3n + 1.5) takes the eastern
///   one.  NaN gives NaN.
double SuggestedCentralMeridian(double longitudeDms);

}  // namespace dravik::survey
