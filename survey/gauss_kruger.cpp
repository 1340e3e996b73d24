// Gauss–Krüger forward and inverse by Krüger's series to sixth order.
//
// Transcribes the method of C. F. F. Karney, "Transverse Mercator with an
// accuracy of a few nanometers", J. Geodesy 85(8), 475–485 (2011):
// conformal latitude eqs. (7)–(9), spherical transverse Mercator eqs. (10)
// and (11), and Krüger's series with the coefficients of eqs. (35) and (36)
// to n⁶.  Those coefficients were derived by computer algebra (Karney's
// Maxima script tmseries.mac, kept with GeographicLib); they are
// transcribed here as exact fractions, and gauss_kruger_oracle_test checks
// the transcription against the exact projection by elliptic functions
// (GeographicLib's TransverseMercatorExact) to 0.1 µm.
//
// Deliberate deviations and choices:
//   - The program used to evaluate a short series in cos²B with decimal
//     constants per ellipsoid.  It held 1 mm only within about 3.5° of the
//     central meridian (13 mm at 6°), and its 1980 meridian-arc constant
//     put every 1980 northing 0.93 mm off.  Everything is now derived from
//     a and f, so the two systems differ only in their ellipsoids.
//   - The series are summed by Clenshaw's recurrence in complex arithmetic,
//     written out in real numbers (one sine, cosine and hyperbolic sine
//     instead of six of each).
//   - Points outside the domain stated in the header are refused; the
//     program computed anything it was given.
//   - The ellipsoid and the false-easting choice are parameters instead of
//     being read from the projection dialog at each call.
//
// Symbols:
//   φ, λ     latitude, longitude difference L − L0 (radians)
//   τ = tan φ,  τ′ = tan χ with χ the conformal latitude
//   e        eccentricity;  n = f / (2 − f), the third flattening
//   A        radius of the rectifying sphere: a / (1 + n) · (1 + n²/4 + n⁴/64 + n⁶/256)
//   ξ′, η′   spherical transverse Mercator coordinates of (χ, λ)
//   ξ, η     x / A, y / A
//   αj, βj   Krüger's forward and inverse coefficients
//   ζ = ξ + iη, ζ′ = ξ′ + iη′:
//       forward  ζ = ζ′ + Σ αj sin 2jζ′
//       inverse  ζ′ = ζ − Σ βj sin 2jζ

#include "survey/gauss_kruger.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "survey/angle.h"
#include "survey/survey_error.h"

namespace dravik::survey {

namespace {

constexpr int kOrder = 6;  // terms of Krüger's series, αj and βj for j = 1 … 6

// Coefficients of αj and βj as polynomials in n: row j − 1 holds the
// factors of n^j … n^6 (Karney 2011, eqs. 35 and 36).
using CoefficientRow = std::array<double, kOrder>;
constexpr std::array<CoefficientRow, kOrder> kAlphaPolynomials{{
    {1.0 / 2, -2.0 / 3, 5.0 / 16, 41.0 / 180, -127.0 / 288, 7891.0 / 37800},
    {13.0 / 48, -3.0 / 5, 557.0 / 1440, 281.0 / 630, -1983433.0 / 1935360},
    {61.0 / 240, -103.0 / 140, 15061.0 / 26880, 167603.0 / 181440},
    {49561.0 / 161280, -179.0 / 168, 6601661.0 / 7257600},
    {34729.0 / 80640, -3418889.0 / 1995840},
    {212378941.0 / 319334400},
}};
constexpr std::array<CoefficientRow, kOrder> kBetaPolynomials{{
    {1.0 / 2, -2.0 / 3, 37.0 / 96, -1.0 / 360, -81.0 / 512, 96199.0 / 604800},
    {1.0 / 48, 1.0 / 15, -437.0 / 1440, 46.0 / 105, -1118711.0 / 3870720},
    {17.0 / 480, -37.0 / 840, -209.0 / 4480, 5569.0 / 90720},
    {4397.0 / 161280, -11.0 / 504, -830251.0 / 7257600},
    {4583.0 / 161280, -108847.0 / 3991680},
    {20648693.0 / 638668800},
}};
static_assert(kAlphaPolynomials.size() == kOrder && kBetaPolynomials.size() == kOrder);

// π to the last place of a double, for the projection's own geometry (the
// quarter meridian); angles coming in were converted with kPi.
constexpr double kHalfTurn = 3.141592653589793;

double Degrees(double radians) { return radians * 180 / kPi; }

// Everything the series need for one ellipsoid.
struct Series {
    double a = 0, f = 0;
    double e = 0;    // eccentricity
    double e2m = 0;  // 1 − e²
    double A = 0;    // rectifying radius, metres
    std::array<double, kOrder + 1> alpha{}, beta{};  // index j = 1 … 6
    double maxEasting = 0;   // |y| of λ = 6° on the equator, metres
    double maxNorthing = 0;  // the quarter meridian, metres

    Series(double semiMajor, double flattening);
};

// ζ + s · Σ c_j sin 2jζ for j = 1 … 6 (s = +1 forward, −1 inverse), by
// Clenshaw's recurrence:
//   b_j = c_j + 2 cos 2ζ · b_{j+1} − b_{j+2},  sum = b_1 · sin 2ζ.
// Written out in real arithmetic: with ζ = ξ + iη,
//   sin 2ζ = sin 2ξ cosh 2η + i cos 2ξ sinh 2η
//   cos 2ζ = cos 2ξ cosh 2η − i sin 2ξ sinh 2η
// so one sine, cosine and hyperbolic sine serve all six terms (and the
// library's complex product, which guards against infinities at some
// cost, is not needed).
struct Complex {
    double re, im;
};
Complex AddSineSeries(const std::array<double, kOrder + 1>& c, Complex zeta, double sign) {
    const double s2 = std::sin(2 * zeta.re), c2 = std::cos(2 * zeta.re);
    const double sh2 = std::sinh(2 * zeta.im), ch2 = std::sqrt(1 + sh2 * sh2);
    const double ar = 2 * c2 * ch2, ai = -2 * s2 * sh2;  // 2 cos 2ζ
    double b1r = 0, b1i = 0, b2r = 0, b2i = 0;
    for (int j = kOrder; j >= 1; --j) {
        const double b0r = c[j] + ar * b1r - ai * b1i - b2r;
        const double b0i = ar * b1i + ai * b1r - b2i;
        b2r = b1r;
        b2i = b1i;
        b1r = b0r;
        b1i = b0i;
    }
    const double sr = s2 * ch2, si = c2 * sh2;  // sin 2ζ
    return {zeta.re + sign * (b1r * sr - b1i * si), zeta.im + sign * (b1r * si + b1i * sr)};
}

// τ′ of τ (eqs. 7–9): σ = sinh(e · atanh(e τ / √(1 + τ²))),
//   τ′ = τ √(1 + σ²) − σ √(1 + τ²).
// (√(1 + t²) is written out: the library's hypot guards against overflow
// at a cost, and |τ| stays below 1e17 even at the pole.)
double ConformalTau(double tau, double e) {
    const double tau1 = std::sqrt(1 + tau * tau);
    const double sigma = std::sinh(e * std::atanh(e * tau / tau1));
    return std::sqrt(1 + sigma * sigma) * tau - sigma * tau1;
}

// τ of τ′ by Newton's method, with dτ′/dτ = (1 − e²) √(1 + τ′²) √(1 + τ²)
// / (1 + (1 − e²) τ²); from τ = τ′ / (1 − e²) two or three steps reach the
// last place.
double GeodeticTau(double taup, double e, double e2m) {
    double tau = taup / e2m;
    const double tolerance = 1e-15 * std::fmax(1.0, std::fabs(taup));
    for (int i = 0; i < 6; ++i) {
        const double taupOfTau = ConformalTau(tau, e);
        const double step = (taup - taupOfTau) * (1 + e2m * tau * tau) /
                            (e2m * std::sqrt((1 + tau * tau) * (1 + taupOfTau * taupOfTau)));
        tau += step;
        if (!(std::fabs(step) >= tolerance)) break;
    }
    return tau;
}

Series::Series(double semiMajor, double flattening) : a(semiMajor), f(flattening) {
    const double n = f / (2 - f);
    const double e2 = f * (2 - f);
    e = std::sqrt(e2);
    e2m = 1 - e2;
    const double n2 = n * n;
    A = a / (1 + n) * (1 + n2 * (1.0 / 4 + n2 * (1.0 / 64 + n2 / 256)));
    // αj = Σ_k row[k] n^(j + k), by Horner from the highest power.
    auto evaluate = [n](const CoefficientRow& row, int j) {
        double sum = 0;
        for (int k = kOrder - j; k >= 0; --k) sum = sum * n + row[k];
        return sum * std::pow(n, j);
    };
    for (int j = 1; j <= kOrder; ++j) {
        alpha[j] = evaluate(kAlphaPolynomials[j - 1], j);
        beta[j] = evaluate(kBetaPolynomials[j - 1], j);
    }
    // On the equator χ = 0, ξ′ = 0 and η′ = asinh(tan λ).
    const double etaEdge = std::asinh(std::tan(kMaxMeridianDistanceDeg * kHalfTurn / 180));
    maxEasting = A * AddSineSeries(alpha, {0, etaEdge}, +1).im;
    maxNorthing = A * kHalfTurn / 2;
}

const Series& SeriesOf(Ellipsoid e) {
    static const Series beijing(6378245, 1 / 298.3);
    static const Series national(6378140, 1 / 298.257);
    return e == Ellipsoid::Beijing1954 ? beijing : national;
}

std::string Metres(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// A little room at the limits for rounding: of the angle conversions going
// in, and of the longitude coming out of the inverse, which near a pole
// rests on a few metres of easting.
constexpr double kAngleSlack = 1e-12;         // radians
constexpr double kInverseAngleSlack = 1e-9;   // radians
constexpr double kLengthSlack = 1e-6;         // metres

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
    const Series& s = SeriesOf(ellipsoid_);
    const double l = lon - lon0;
    if (std::fabs(lat) > kHalfTurn / 2 + kAngleSlack)
        throw SurveyError("纬度 " + FormatDms(Degrees(lat), 4) + " 不在 -90 至 90 度之间");
    if (std::fabs(l) > kMaxMeridianDistanceDeg * kPi / 180 + kAngleSlack)
        throw SurveyError("经度 " + FormatDms(Degrees(lon), 4) + " 离中央子午线 " +
                          FormatDms(Degrees(lon0), 4) + " 超过6度，超出投影带范围");

    // Conformal latitude, then the spherical transverse Mercator:
    //   ξ′ = atan2(τ′, cos λ),  η′ = asinh(sin λ / √(τ′² + cos² λ))
    const double taup = ConformalTau(std::tan(lat), s.e);
    const double cosL = std::cos(l);
    const Complex zetap{std::atan2(taup, cosL), std::asinh(std::sin(l) / std::sqrt(taup * taup + cosL * cosL))};
    // ζ = ζ′ + Σ αj sin 2jζ′;  x = A ξ, y = A η
    const Complex zeta = AddSineSeries(s.alpha, zetap, +1);
    x = s.A * zeta.re;
    y = s.A * zeta.im;
    if (falseEasting_) y += kFalseEasting;
}

void GaussKruger::Reverse(double lon0, double x, double y, double& lat, double& lon) const {
    const Series& s = SeriesOf(ellipsoid_);
    const double offset = falseEasting_ ? kFalseEasting : 0;
    const double easting = y - offset;
    if (std::fabs(x) > s.maxNorthing + kLengthSlack)
        throw SurveyError("X坐标 " + Metres(x) + " 不在 " + Metres(-s.maxNorthing) + " 至 " +
                          Metres(s.maxNorthing) + " 之间");
    if (std::fabs(easting) > s.maxEasting + kLengthSlack)
        throw SurveyError("Y坐标 " + Metres(y) + " 不在投影带范围 " + Metres(offset - s.maxEasting) + " 至 " +
                          Metres(offset + s.maxEasting) + " 之内（Y坐标前有带号时请去掉带号）");

    // ζ′ = ζ − Σ βj sin 2jζ, then back through the sphere:
    //   λ = atan2(sinh η′, cos ξ′),  τ′ = sin ξ′ / √(sinh² η′ + cos² ξ′)
    const Complex zetap = AddSineSeries(s.beta, {x / s.A, easting / s.A}, -1);
    const double sinhEta = std::sinh(zetap.im);
    const double cosXi = std::cos(zetap.re);
    const double l = std::atan2(sinhEta, cosXi);
    const double taup = std::sin(zetap.re) / std::sqrt(sinhEta * sinhEta + cosXi * cosXi);
    if (std::fabs(l) > kMaxMeridianDistanceDeg * kPi / 180 + kInverseAngleSlack)
        throw SurveyError("点（X " + Metres(x) + "，Y " + Metres(y) + "）离中央子午线超过6度，超出投影带范围");
    lat = std::atan(GeodeticTau(taup, s.e, s.e2m));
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
