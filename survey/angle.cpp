// Angle conversions.
//
// Transcribes the two families of degree/minute/second conversions the
// program has always used (the shared module's and the projection
// dialog's), step for step, with these deliberate deviations:
//   - Everything is double precision.  The shared module used to work in
//     the precision of its argument, and its radians → dd.mmss conversion in
//     single precision, which turned whole-minute angles into mm′99.99″
//     (30.5° came back as 30.2999992 and was then read as 30.5111°).
//   - DuMenMiao took the whole degrees from the angle rounded to single
//     precision, so an angle a hair below a whole degree gave fen = −1; it
//     now takes ⌊a⌋ and carries a full 60 minutes into the degree.
//   - No argument is overwritten (the old procedures replaced the caller's
//     variable by |v| + 1e-10, or by −v for a negative radian value).
//   - AngleChangeToRadian treats a negative dd.mmss as the negative of its
//     magnitude; the old steps were only right for non-negative values.
// Kept on purpose: the 1e-10 guard of the shared-module family and the
// 1e-12° guard of DuMenMiao (stored figures carry them), the single-
// precision rounding of the minutes digit in AngleChangeToRadian (it is
// what reads 23.3 as 23°30′ despite 23.3 − 23 = 0.29999999999999893), and
// the literal π.

#include "survey/angle.h"

#include <cmath>

namespace dravik::survey {

namespace {

// Guard added to the magnitude before whole degrees and minutes are taken,
// so that a value a rounding error below a whole minute reads as that minute.
constexpr double kDmsGuard = 1e-10;

// Guard of DuMenMiao, in degrees.
constexpr double kDegreeGuard = 1e-12;

}  // namespace

double DmsToDegree(double dms) {
    // v = |dms| + guard;  d = ⌊v⌋;  m = 100 (v − d);  s = 100 (m − ⌊m⌋)
    // degrees = sign · (d + ⌊m⌋ / 60 + s / 3600)
    const double sign = dms < 0 ? -1.0 : 1.0;
    const double v = std::fabs(dms) + kDmsGuard;
    const double d = std::floor(v);
    const double m = 100 * (v - d);
    const double s = 100 * (m - std::floor(m));
    return sign * (d + std::floor(m) / 60 + s / 3600);
}

double DegreeToDms(double degrees) {
    // v = |degrees| + guard;  m = 60 (v − ⌊v⌋);  s = 60 (m − ⌊m⌋)
    // dms = sign · (⌊v⌋ + ⌊m⌋ / 100 + s / 10000)
    const double sign = degrees < 0 ? -1.0 : 1.0;
    const double v = std::fabs(degrees) + kDmsGuard;
    const double m = 60 * (v - std::floor(v));
    const double s = 60 * (m - std::floor(m));
    return sign * (std::floor(v) + std::floor(m) / 100 + s / 10000);
}

double DmsToArc(double dms) {
    return DmsToDegree(dms) * kPi / 180;
}

double ArcToDms(double radians) {
    return DegreeToDms(radians * 180 / kPi);
}

double AngleChangeToRadian(double dms) {
    // d = ⌊x⌋;  t = 100 (x − d);  mi = ⌊single(t)⌋;  s = 100 (t − mi)
    // radians = (π / 180) (d + mi / 60 + s / 3600), for x = |dms|
    const double x = std::fabs(dms);
    const double d = std::floor(x);
    const double t = (x - d) * 100;
    const double mi = std::floor(static_cast<double>(static_cast<float>(t)));
    const double s = (t - mi) * 100;
    const double radians = (kPi / 180) * (d + mi / 60 + s / 3600);
    return dms < 0 ? -radians : radians;
}

DegMinSec DuMenMiao(double angle) {
    // a = (180 / π) angle;  du = ⌊a⌋;  t = 60 (a + 1e-12 − du)
    // fen = ⌊t⌋;  miao = 60 (t − fen); a t lifted to 60 by the guard carries.
    const double a = (180 / kPi) * angle;
    DegMinSec r;
    r.du = std::floor(a);
    double t = (a + kDegreeGuard - r.du) * 60;
    if (t >= 60) {
        r.du += 1;
        t -= 60;
    }
    r.fen = std::floor(t);
    r.miao = (t - r.fen) * 60;
    return r;
}

double RadianChangeToAngle(double radians) {
    const DegMinSec p = DuMenMiao(std::fabs(radians));
    const double dms = p.du + p.fen / 100 + p.miao / 10000;
    return radians < 0 ? -dms : dms;
}

}  // namespace dravik::survey
