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

#include <algorithm>
#include <cmath>
#include <cstdio>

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

double DmsToArc(double dms) { return DmsToDegree(dms) * kPi / 180; }

double ArcToDms(double radians) { return DegreeToDms(radians * 180 / kPi); }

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

std::string FormatDms(double degrees, int decimals) {
  if (std::isnan(degrees)) return "nan";
  if (std::isinf(degrees)) return degrees < 0 ? "-inf" : "inf";
  decimals = std::clamp(decimals, 0, 12);
  if (std::fabs(degrees) >= 1e7) {
    char plain[400];
    std::snprintf(plain, sizeof plain, "%.*f", decimals, degrees);
    return plain;
  }
  // The last place shown, as a count of units of the angle: decimals 0 to 4
  // count degrees, tens of minutes, minutes, tens of seconds and seconds;
  // each further decimal a tenth of the one before.  The rounded count is
  // split into whole degrees, minutes and seconds in integers, so no digit
  // can round on its own.  At 12 decimals 10^7 degrees are 3.6e18 units,
  // still inside a 64-bit integer; larger values are no angle anybody
  // types and are written as the plain number.
  //   unit = 3600, 600, 60, 10, 1 s; then 10^-(decimals − 4) s
  static constexpr long long kUnitSeconds[5] = {3600, 600, 60, 10, 1};
  long long perSecond = 1;  // units in a second, when decimals > 4
  for (int k = 4; k < decimals; ++k) perSecond *= 10;
  const double seconds = std::fabs(degrees) * 3600;
  long long units;          // the angle in units of the last place, rounded
  long long totalFraction;  // seconds' fraction in 1 / perSecond
  long long totalSeconds;
  if (decimals <= 4) {
    const long long unit = kUnitSeconds[decimals];
    units = std::llround(seconds / static_cast<double>(unit));
    totalSeconds = units * unit;
    totalFraction = 0;
  } else {
    units = std::llround(seconds * static_cast<double>(perSecond));
    totalSeconds = units / perSecond;
    totalFraction = units % perSecond;
  }
  const long long d = totalSeconds / 3600;
  const long long m = totalSeconds / 60 % 60;
  const long long s = totalSeconds % 60;
  char digits[64];
  std::snprintf(digits, sizeof digits, "%02lld%02lld", m, s);
  std::string text = (degrees < 0 && units != 0 ? "-" : "") + std::to_string(d);
  if (decimals == 0) return text;
  text += '.';
  text.append(digits, static_cast<std::size_t>(std::min(decimals, 4)));
  if (decimals > 4) {
    std::snprintf(digits, sizeof digits, "%0*lld", decimals - 4, totalFraction);
    text += digits;
  }
  return text;
}

}  // namespace dravik::survey
