// Angle forms and the conversions between them.
//
// Surveyors write an angle as one decimal number in degrees.minutes-seconds
// form, the `DmsAngle` dd.mmss: the whole part is the degrees, the first two
// decimals the minutes, the rest (read with the point after the fourth
// decimal) the seconds with their fraction.  23.3030 is 23°30′30″, 23.30305
// is 23°30′30.5″, 114.30 is 114°30′.  Minutes or seconds of 60 and more are
// not rejected: 23.70 reads as 23° + 70′.
//
// Two families of conversions exist, because the program has two and their
// results differ in the last places:
//
//   shared-module family      DmsToDegree, DegreeToDms, DmsToArc, ArcToDms
//   projection family         AngleChangeToRadian, RadianChangeToAngle,
//                             DuMenMiao
//
// The shared-module family adds a guard of 1e-10 to the magnitude before
// taking whole degrees and minutes, so a value a rounding error below a
// whole minute is not read as 59′59.99″.  The guard is visible in the
// results: DmsToDegree(23.3030) is 23.50833333361, DegreeToDms(90) is
// 90.000000000036.  The projection family uses no such guard on input; it
// rounds the minutes digit to single precision instead (see
// AngleChangeToRadian) and guards by 1e-12 degrees on output.  Every value
// here is computed in double precision.
//
// π is the literal 3.14159265358979 (kPi) in every conversion, about 3.1e-15
// below the closest double to π; results agree with the program's stored
// figures only with this value.
//
// Arguments are taken by value: no conversion changes the caller's variable.
//
// NaN in gives NaN out; no function here throws.
#pragma once

#include <string>

namespace dravik::survey {

/// π as the program has always written it.
inline constexpr double kPi = 3.14159265358979;

// ---------------------------------------------------------------------------
// Shared-module family.  Callers that hold text convert it to a number first
// (a text that is no number is the caller's failure to report).

/// DmsAngle → decimal degrees.
///   in  dms   DmsAngle (dd.mmss), any sign; a negative value is a negative
///             angle of the same magnitude.
///   returns   sign · (d + m / 60 + s / 3600), where d, m are the whole
///             degrees and minutes of |dms| + 1e-10 and s the seconds with
///             their fraction.  Minutes and seconds are not checked against
///             60.  Accuracy: the guard adds about 2.8e-10° (1e-6″).
double DmsToDegree(double dms);

/// Decimal degrees → DmsAngle.
///   in  degrees  decimal degrees, any sign.
///   returns      sign · (d + m / 100 + s / 10000) of |degrees| + 1e-10,
///                seconds not rounded (so about 3.6e-7″ of the guard stays in
///                every result: 90 gives 90.000000000036, 30.5 gives
///                30.300000000036, that is 30°30′00″).
double DegreeToDms(double degrees);

/// DmsAngle → radians: DmsToDegree(dms) × kPi / 180.
double DmsToArc(double dms);

/// Radians → DmsAngle: DegreeToDms(radians × 180 / kPi), all in double
/// precision (about 15 significant digits).
double ArcToDms(double radians);

// ---------------------------------------------------------------------------
// Projection family (also exposed unchanged by the shared module).

/// DmsAngle → radians for the projection.
///   in  dms   DmsAngle; a negative value converts as the negative of its
///             magnitude.
///   returns   (kPi / 180) · (d + mi / 60 + s / 3600) with d the whole
///             degrees, mi the whole minutes of t = 100 · (dms − d) after t
///             is rounded to single precision, and s = 100 · (t − mi).
///             The rounding makes a t of 29.999999999 count as 30 minutes
///             and 0 seconds; since s keeps the remainder, the result is
///             continuous and exact to the last place of a double.
double AngleChangeToRadian(double dms);

/// Whole degrees, whole minutes and seconds of an angle, as the projection
/// dialog shows them.  du + fen / 60 + miao / 3600 equals the angle in
/// degrees (to the guard of 1e-12°).
struct DegMinSec {
  double du = 0;    ///< whole degrees (floor)
  double fen = 0;   ///< whole minutes, 0 to 59
  double miao = 0;  ///< seconds with their fraction, 0 ≤ miao < 60
};

/// Radians → degrees, minutes, seconds.
///   in  angle  radians; a non-negative angle gives the usual form, a
///              negative one floors towards −∞ (−0.5° is −1° + 30′).
///   returns    a = (180 / kPi) · angle; du = ⌊a⌋; t = 60 · (a + 1e-12 − du);
///              fen = ⌊t⌋; miao = 60 · (t − fen).  When the guard lifts t
///              to 60 the minute carries into the degree, so an angle a hair
///              below a whole degree gives du + 1, 0, ≈0 and never fen = −1.
DegMinSec DuMenMiao(double angle);

/// Radians → DmsAngle: du + fen / 100 + miao / 10000 of DuMenMiao(|radians|),
/// negated for a negative angle.  Seconds are not rounded:
/// RadianChangeToAngle(AngleChangeToRadian(23.3030)) is 23.30300000000036.
double RadianChangeToAngle(double radians);

// ---------------------------------------------------------------------------
// Showing an angle.

/// Decimal degrees → DmsAngle text "d.mmss…" with `decimals` decimals, as
/// the dialogs show their results.  The angle is rounded to the last place
/// shown (with 7 decimals, to 0.001″; with 4, to whole seconds; with 2, to
/// whole minutes) before it is split, so a full 60″ carries into the minute
/// and 60′ into the degree: 22°59′59.9996″ with 7 decimals is "23.0000000",
/// never "22.5960000".  Formatting the dd.mmss number itself with a decimal
/// format cannot do this, because the seconds and minutes digits round on
/// their own.
///   in  degrees   decimal degrees, any sign; a negative angle is written
///                 with "-" unless it rounds to 0
///   in  decimals  0 to 12 (clamped)
///   returns the text; "nan" or "inf" ("-inf") when degrees is not finite,
///   and the plain number for |degrees| ≥ 10^7.
std::string FormatDms(double degrees, int decimals);

}  // namespace dravik::survey
