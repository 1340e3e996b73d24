// Gauss–Krüger forward and inverse.
//
// Transcribes the program's closed-form Gauss–Krüger series with fixed
// decimal coefficients, one set per ellipsoid, in the textbook form used in
// Chinese geodetic practice for the Krassovsky (Beijing 1954) and IAG-75
// (national 1980) ellipsoids.  Every constant is written exactly as the
// program has it, and every bracket is evaluated in the nesting shown in the
// comments (left to right inside a product), so that the forward results
// agree with the program's to the last place.  Some constants differ
// between the two directions and are kept so: the 1980 inverse uses
// 21565.047, 109.003 and 0.612 in Nf where the forward has 21565.045,
// 108.996 and 0.603; the 1954 inverse writes b3 with six decimals.
//
// Deliberate deviations:
//   - The ellipsoid and the false-easting choice are parameters instead of
//     being read from the projection dialog at each call.
//   - The inverse series is followed by one Newton correction against the
//     forward series.  On its own the inverse series disagrees with the
//     forward by up to 2.9 mm (1954) and 4.4 mm (1980) within a 6° zone, so a
//     zone change (an inverse, then a forward) shifted points by millimetres
//     and inverse results missed exact transverse Mercator by up to 3.7 mm.
//     After the correction the inverse is the inverse of the forward to
//     about 2e-9 m, and within 1 mm of exact transverse Mercator like the
//     forward.  The inverse series is still the starting point, so the
//     correction is millimetres and one step suffices.
//
// Symbols:
//   B      latitude, radians                L, L0  longitude, central meridian
//   l      L − L0, radians                  m      l²
//   c      cos B · cos B                    N      radius of curvature in the
//                                                  prime vertical, metres
//   K      meridian-arc factor, metres per radian of latitude
//   β      x / K, the rectifying latitude of the northing
//   Bf     footpoint latitude               cf     cos Bf · cos Bf
//   Nf     N at Bf                          Z      y / (cos Bf · Nf)

#include "survey/gauss_kruger.h"

#include <cmath>
#include <string>

#include "survey/angle.h"
#include "survey/survey_error.h"

namespace dravik::survey {

namespace {

// One ellipsoid's series constants, named after the polynomial they build.
struct SeriesConstants {
    // forward, polynomials in c
    double N0, N1, N2, N3;      // N  = N0 − (N1 − (N2 − N3·c)·c)·c
    double a00, a01, a02, a03;  // a0 = a00 − (a01 − (a02 − a03·c)·c)·c
    double a42, a41, a40;       // a4 = (a42·c + a41)·c − a40
    double a62, a61;            // a6 = (a62·c − a61)·c
    double a32, a31, a30;       // a3 = (a32·c + a31)·c − a30
    double a50, a51, a52, a53;  // a5 = a50 − (a51 − (a53·c + a52)·c)·c
    double K;                   // meridian-arc factor
    // inverse, polynomials in c = cos²β and cf
    double f3, f2, f1, f0;      // Bf = β + ((((f3·c + f2)·c + f1)·c + f0) / 10^10)·sin β·cos β
    double Nf0, Nf1, Nf2, Nf3;  // Nf = Nf0 − (Nf1 − (Nf2 − Nf3·cf)·cf)·cf
    double b21, b20;            // b2 = (b21·cf + b20)·sin Bf·cos Bf
    double b30, b31, b32;       // b3 = b30 − (b31 − b32·cf)·cf
    double b42, b41, b40;       // b4 = (b42·cf + b41)·cf + b40
    double b50, b51, b52;       // b5 = b50 − (b51 − b52·cf)·cf
    double k;                   // latitude term: B = Bf − (1 − (b4 − k·Z²)·Z²)·Z²·b2
};

// The program writes the 1980 a5 as 0.00878 − (0.1702 − 0.20382·c)·c; with
// a53 = 0 the common form gives the same bits (0·c + 0.20382 is exact).
constexpr SeriesConstants kBeijing1954{
    6399698.902, 21562.267, 108.973, 0.612,
    32140.404, 135.3302, 0.7092, 0.004,
    0.00252, 0.25, 0.04166,
    0.166, 0.084,
    0.001123, 0.3333333, 0.1666667,
    0.0083, 0.1667, 0.1968, 0.004,
    6367558.4969,
    22, 2350, 293622, 50221746,
    6399698.902, 21562.267, 108.973, 0.612,
    0.003369, 0.5,
    0.333333, 0.166667, 0.001123,
    0.00562, 0.16161, 0.25,
    0.2, 0.1667, 0.0088,
    0.12,
};

constexpr SeriesConstants kNational1980{
    6399596.652, 21565.045, 108.996, 0.603,
    32144.5189, 135.3646, 0.7034, 0.0041,
    0.00253, 0.25, 0.04167,
    0.167, 0.083,
    0.001123, 0.3333333, 0.1666667,
    0.00878, 0.1702, 0.20382, 0.0,
    6367452.1328,
    22, 2383, 293697, 50228976,
    6399596.652, 21565.047, 109.003, 0.612,
    0.00336975, 0.5,
    0.3333333, 0.1666667, 0.001123,
    0.005617, 0.161612, 0.25,
    0.2, 0.16667, 0.00878,
    0.147,
};

const SeriesConstants& ConstantsOf(Ellipsoid e) {
    return e == Ellipsoid::Beijing1954 ? kBeijing1954 : kNational1980;
}

// Forward series without the false easting; also hands back N and the
// sine and cosine of B, which the inverse's correction step needs.
struct ForwardTerms {
    double x, y, N, sinB, cosB, c;
};

ForwardTerms ForwardSeries(const SeriesConstants& cs, double B, double l) {
    const double sinB = std::sin(B);
    const double cosB = std::cos(B);
    const double c = cosB * cosB;
    const double N = cs.N0 - (cs.N1 - (cs.N2 - cs.N3 * c) * c) * c;
    const double a0 = cs.a00 - (cs.a01 - (cs.a02 - cs.a03 * c) * c) * c;
    const double a4 = (cs.a42 * c + cs.a41) * c - cs.a40;
    const double a6 = (cs.a62 * c - cs.a61) * c;
    const double a3 = (cs.a32 * c + cs.a31) * c - cs.a30;
    const double a5 = cs.a50 - (cs.a51 - (cs.a53 * c + cs.a52) * c) * c;
    const double m = l * l;
    // x = K·B − (a0 − ((a6·m + a4)·m + 0.5)·m·N)·sin B·cos B
    const double x = cs.K * B - (a0 - ((a6 * m + a4) * m + 0.5) * m * N) * sinB * cosB;
    // y = ((a5·m + a3)·m + 1)·l·N·cos B
    const double y = ((a5 * m + a3) * m + 1) * l * N * cosB;
    return {x, y, N, sinB, cosB, c};
}

}  // namespace

Ellipsoid EllipsoidFromName(std::string_view name) {
    return name == "北京54坐标系" ? Ellipsoid::Beijing1954 : Ellipsoid::National1980;
}

GaussKruger::GaussKruger(Ellipsoid ellipsoid, bool falseEasting500km)
    : ellipsoid_(ellipsoid), falseEasting_(falseEasting500km) {
    if (ellipsoid != Ellipsoid::Beijing1954 && ellipsoid != Ellipsoid::National1980)
        throw SurveyError("未知的坐标系 " + std::to_string(static_cast<int>(ellipsoid)) +
                          "（只有北京54坐标系和国家80坐标系）");
}

void GaussKruger::Forward(double lon0, double lat, double lon, double& x, double& y) const {
    const ForwardTerms f = ForwardSeries(ConstantsOf(ellipsoid_), lat, lon - lon0);
    x = f.x;
    y = falseEasting_ ? f.y + kFalseEasting : f.y;
}

void GaussKruger::Reverse(double lon0, double x, double y, double& lat, double& lon) const {
    const SeriesConstants& cs = ConstantsOf(ellipsoid_);
    if (falseEasting_) y -= kFalseEasting;

    // Footpoint latitude from the rectifying latitude β = x / K.
    const double beta = x / cs.K;
    const double cosBeta = std::cos(beta);
    const double c = cosBeta * cosBeta;
    const double Bf =
        beta + ((((cs.f3 * c + cs.f2) * c + cs.f1) * c + cs.f0) / 1e10) * std::sin(beta) * cosBeta;

    // Series in Z = y / (cos Bf · Nf):
    //   B = Bf − (1 − (b4 − k·Z²)·Z²)·Z²·b2
    //   l = (1 − (b3 − b5·Z²)·Z²)·Z
    const double sinBf = std::sin(Bf);
    const double cosBf = std::cos(Bf);
    const double cf = cosBf * cosBf;
    const double Nf = cs.Nf0 - (cs.Nf1 - (cs.Nf2 - cs.Nf3 * cf) * cf) * cf;
    const double Z = y / (cosBf * Nf);
    const double b2 = (cs.b21 * cf + cs.b20) * sinBf * cosBf;
    const double b3 = cs.b30 - (cs.b31 - cs.b32 * cf) * cf;
    const double b4 = (cs.b42 * cf + cs.b41) * cf + cs.b40;
    const double b5 = cs.b50 - (cs.b51 - cs.b52 * cf) * cf;
    double B = Bf - (1 - (b4 - cs.k * Z * Z) * Z * Z) * Z * Z * b2;
    double l = (1 - (b3 - b5 * Z * Z) * Z * Z) * Z;

    // One Newton step against the forward series.  The residual (dx, dy) is
    // millimetres, so the Jacobian of a conformal map is ample: with
    // meridional radius M, grid convergence γ and point scale k,
    //   M·dB       = ( cos γ·dx − sin γ·dy) / k
    //   N·cos B·dl = ( sin γ·dx + cos γ·dy) / k
    // where, from the same constants, V² = (N0 / N)² = 1 + η², M = N / V²,
    //   γ = l·sin B·(1 + l²·c·(1 + 3η²) / 3),   k = 1 + y² / (2·M·N).
    // sin γ and cos γ are taken from their series (|γ| < 0.05): the
    // neglected terms are 1e-7 of a millimetre correction.
    const ForwardTerms f = ForwardSeries(cs, B, l);
    const double dx = x - f.x;
    const double dy = y - f.y;
    const double V2 = (cs.N0 / f.N) * (cs.N0 / f.N);
    const double M = f.N / V2;
    const double gamma = l * f.sinB * (1 + l * l * f.c * (1 + 3 * (V2 - 1)) / 3);
    const double g2 = gamma * gamma;
    const double sinG = gamma * (1 - g2 / 6);
    const double cosG = 1 - g2 / 2;
    const double invScale = 1 / (1 + f.y * f.y / (2 * M * f.N));
    B += (cosG * dx - sinG * dy) * invScale / M;
    l += (sinG * dx + cosG * dy) * invScale / (f.N * f.cosB);

    lat = B;
    lon = l + lon0;
}

GaussPoint ZuoBiaoZhengSuan(double InputOfB, double InputOfL, double InputOfL0,
                            const ProjectionSettings& settings) {
    const double B = AngleChangeToRadian(InputOfB);
    const double L = AngleChangeToRadian(InputOfL);
    const double L0 = AngleChangeToRadian(InputOfL0);
    GaussPoint p;
    GaussKruger(settings.ellipsoid, settings.falseEasting500km).Forward(L0, B, L, p.x, p.y);
    return p;
}

GeodeticDms ZuoBiaoFanSuan(double InputOfx, double InputOfy, double InputOfL0,
                           const ProjectionSettings& settings) {
    const double L0 = AngleChangeToRadian(InputOfL0);
    double B = 0, L = 0;
    GaussKruger(settings.ellipsoid, settings.falseEasting500km)
        .Reverse(L0, InputOfx, InputOfy, B, L);
    return {RadianChangeToAngle(B), RadianChangeToAngle(L)};
}

double SuggestedCentralMeridian(double longitudeDms) {
    // 3° zones: zone n spans 3n − 1.5 to 3n + 1.5 degrees around 3n.
    return 3 * std::floor((DmsToDegree(longitudeDms) + 1.5) / 3);
}

}  // namespace dravik::survey
