#include "survey/angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace dravik::survey {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  const char* what;
  double (*fn)(double);
  double in;
  double expected;
  double tolerance;
};

// Reference figures of the program's own conversions, guard effects included.
TEST(Angle, ReferenceFigures) {
  const Case cases[] = {
      {"DmsToDegree 23°30′30″", DmsToDegree, 23.3030, 23.50833333361, 1e-11},
      {"DmsToDegree −114°30′", DmsToDegree, -114.30, -114.5000000003, 1e-10},
      {"DmsToDegree 70 minutes accepted", DmsToDegree, 23.70, 24.1666666669, 1e-10},
      {"DmsToDegree 45°", DmsToDegree, 45, 45.00000000027778, 1e-13},
      {"DegreeToDms 23.5083333333333", DegreeToDms, 23.5083333333333, 23.303000000036, 1e-12},
      {"DegreeToDms −0.5", DegreeToDms, -0.5, -0.300000000036, 1e-12},
      {"DegreeToDms 90", DegreeToDms, 90, 90.000000000036, 1e-12},
      {"DmsToArc", DmsToArc, 1.3423434567, 0.0274571056, 5e-11},
      {"ArcToDms", ArcToDms, 0.00159847457565, 0.0529709, 5e-8},
      {"AngleChangeToRadian 23°30′30″", AngleChangeToRadian, 23.3030, 0.4102978183, 5e-11},
      {"RadianChangeToAngle", RadianChangeToAngle, AngleChangeToRadian(23.3030), 23.30300000000036, 1e-13},
      {"RadianChangeToAngle negative", RadianChangeToAngle, -AngleChangeToRadian(23.3030), -23.30300000000036, 1e-13},
      {"AngleChangeToRadian 23.3 is 23°30′", AngleChangeToRadian, 23.3, 23.5 * kPi / 180, 1e-15},
      {"AngleChangeToRadian negative", AngleChangeToRadian, -23.3030, -0.4102978183, 5e-11},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.fn(c.in), c.expected, c.tolerance) << c.what;
}

// Seconds of a DmsAngle, and whether its minutes digit is a real minute.
double SecondsOf(double dms) {
  const double frac = std::fabs(dms) - std::floor(std::fabs(dms));
  const double minutes = std::floor(frac * 100 + 1e-9);
  return (frac * 100 - minutes) * 100;
}

// Whole-minute angles must come back as mm′00″, never as (mm−1)′99.99″ or
// 59.99″: that was the single-precision fault (30.5° became 30.2999992 and
// then 30.5111°).
TEST(Angle, WholeMinutesSurviveTheRoundTrip) {
  for (int minute = 0; minute < 360 * 60; minute += 7) {
    const double degrees = minute / 60.0;
    const double viaArc = ArcToDms(degrees * kPi / 180);
    const double viaDeg = DegreeToDms(degrees);
    for (double dms : {viaArc, viaDeg}) {
      const double s = SecondsOf(dms);
      ASSERT_LT(s, 1e-4) << minute << "′ gave " << dms;
      ASSERT_NEAR(DmsToDegree(dms), degrees, 1e-9) << minute << "′";
    }
  }
  EXPECT_NEAR(DmsToDegree(ArcToDms(30.5 * kPi / 180)), 30.5, 1e-9);
}

// Just below a whole degree or minute DuMenMiao used to give fen = −1.
TEST(Angle, DuMenMiaoCarriesAtWholeDegreesAndMinutes) {
  for (double whole : {1.0, 29.0, 30.0, 89.0, 114.0, 359.0}) {
    for (double offset :
         {-1e-7, -1e-9, -1e-12, -1e-13, 0.0, 1e-13, 1e-9, 1e-7, -1.0 / 60, -1.0 / 60 - 1e-13, 1.0 / 60 - 1e-13}) {
      const double a = whole + offset;
      const DegMinSec p = DuMenMiao(a * kPi / 180);
      ASSERT_GE(p.fen, 0) << a;
      ASSERT_LE(p.fen, 59) << a;
      ASSERT_GE(p.miao, 0) << a;
      ASSERT_LT(p.miao, 60) << a;
      ASSERT_EQ(p.du, std::floor(p.du)) << a;
      ASSERT_NEAR(p.du + p.fen / 60 + p.miao / 3600, a, 2e-12) << a;
    }
  }
  // A hair below 30° within the guard reads as 30°00′00″.
  const DegMinSec p = DuMenMiao((30 - 1e-13) * kPi / 180);
  EXPECT_EQ(p.du, 30);
  EXPECT_EQ(p.fen, 0);
  EXPECT_LT(p.miao, 1e-6);
  // 1e-7 below 30° is 29°59′59.99964″, not 30° − 1′ + 59.99964″.
  EXPECT_NEAR(RadianChangeToAngle((30 - 1e-7) * kPi / 180), 29.5959999640, 1e-9);
}

// The old procedures overwrote the caller's variable (|v| + 1e-10, or −v),
// so passing the same variable twice gave two different answers.
TEST(Angle, ArgumentsAreLeftAlone) {
  double dms = -114.30;
  const double first = DmsToDegree(dms);
  EXPECT_EQ(DmsToDegree(dms), first);
  EXPECT_EQ(DmsToArc(dms), DmsToArc(-114.30));
  EXPECT_EQ(dms, -114.30);
  double radians = -0.5;
  EXPECT_EQ(RadianChangeToAngle(radians), RadianChangeToAngle(radians));
  EXPECT_EQ(radians, -0.5);
}

TEST(Angle, NaNFlowsThrough) {
  for (auto fn : {DmsToDegree, DegreeToDms, DmsToArc, ArcToDms, AngleChangeToRadian, RadianChangeToAngle})
    EXPECT_TRUE(std::isnan(fn(kNaN)));
  const DegMinSec p = DuMenMiao(kNaN);
  EXPECT_TRUE(std::isnan(p.du) || std::isnan(p.fen) || std::isnan(p.miao));
}

TEST(Angle, ProjectionFamilyRoundTripsDmsValues) {
  // Every whole second of one degree, and a spread of larger angles.
  for (int s = 0; s < 3600; ++s) {
    const double dms = 23 + (s / 60) / 100.0 + (s % 60) / 10000.0;
    const double back = RadianChangeToAngle(AngleChangeToRadian(dms));
    ASSERT_NEAR(back, dms, 1e-11) << dms;
  }
}

// The dialogs used to format the dd.mmss number itself, so its seconds and
// minutes digits rounded on their own: 23° computed as 22°59′59.9999…″
// showed as 22.5960000, 114°18′ as 114.2960000.
TEST(Angle, FormatDmsCarriesSecondsAndMinutes) {
  auto deg = [](double d, double m, double s) { return d + m / 60 + s / 3600; };
  const struct {
    double degrees;
    int decimals;
    const char* shown;
  } cases[] = {
      {deg(22, 59, 59.99995), 7, "23.0000000"},
      {deg(22, 59, 59.9996), 7, "23.0000000"},
      {deg(22, 59, 59.9994), 7, "22.5959999"},
      {deg(114, 29, 59.99995), 7, "114.3000000"},
      {deg(114, 17, 59.99995), 7, "114.1800000"},
      {deg(0, 59, 59.99995), 7, "1.0000000"},
      {deg(359, 59, 59.99995), 7, "360.0000000"},
      {deg(29, 59, 59.6), 4, "30.0000"},
      {deg(29, 59, 59.4), 4, "29.5959"},
      {deg(30, 30, 0) - 1e-12, 8, "30.30000000"},
      {deg(30, 15, 20.0113), 7, "30.1520011"},
      {deg(23, 59, 31), 2, "24.00"},
      {deg(23, 59, 29), 2, "23.59"},
      {deg(23, 29, 59), 0, "23"},
      {deg(23, 30, 0), 0, "24"},
      {deg(1, 2, 3.456789), 10, "1.0203456789"},
      {-deg(23, 30, 0), 7, "-23.3000000"},
      {-deg(0, 0, 0.00004), 7, "0.0000000"},
      {0, 4, "0.0000"},
      {kNaN, 7, "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDms(c.degrees, c.decimals), c.shown) << c.degrees;
}

// Whatever the angle, the text reads back as minutes and seconds below 60
// and lies within half its last place of the angle.
TEST(Angle, FormatDmsNeverShowsSixtyAndStaysWithinHalfAPlace) {
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> angle(-400, 400);
  for (int decimals : {4, 5, 7, 8}) {
    const double halfPlace = 0.5 * std::pow(10.0, 4 - decimals) / 3600;  // degrees
    for (int i = 0; i < 20000; ++i) {
      // Half the angles sit a hair below a whole minute.
      double a = angle(random);
      if (i % 2) a = std::round(a * 60) / 60 - 1e-9 * (i % 7);
      const std::string text = FormatDms(a, decimals);
      long long d = 0;
      int mm = 0, ss = 0;
      double frac = 0;
      const std::string unsignedText = text[0] == '-' ? text.substr(1) : text;
      ASSERT_EQ(std::sscanf(unsignedText.c_str(), "%lld.%2d%2d", &d, &mm, &ss), 3) << text;
      const std::size_t point = unsignedText.find('.');
      if (decimals > 4) frac = std::stod("0." + unsignedText.substr(point + 5));
      ASSERT_LT(mm, 60) << text;
      ASSERT_LT(ss, 60) << text;
      const double shown = (text[0] == '-' ? -1 : 1) * (d + mm / 60.0 + (ss + frac) / 3600);
      ASSERT_LE(std::fabs(shown - a), halfPlace * 1.000001) << a << " shown " << text;
    }
  }
}

}  // namespace
}  // namespace dravik::survey
