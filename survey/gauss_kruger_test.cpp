#include "survey/gauss_kruger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "survey/angle.h"
#include "survey/survey_error.h"

namespace dravik::survey {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr ProjectionSettings k54With500{Ellipsoid::Beijing1954, true};
constexpr ProjectionSettings k54Without{Ellipsoid::Beijing1954, false};
constexpr ProjectionSettings k80With500{Ellipsoid::National1980, true};
constexpr ProjectionSettings k80Without{Ellipsoid::National1980, false};

std::string Fixed7(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7f", v);
  return buf;
}

// B 23°, L 114°30′ on the meridian 114°, as exact transverse Mercator
// (GeographicLib's TransverseMercatorExact) gives them to the millimetre.
// The 1980 northing used to read 2544626.162: the old series' meridian-arc
// constant put every 1980 northing 0.93 mm north.
TEST(GaussKruger, WorkedExampleToTheMillimetre) {
  struct Row {
    ProjectionSettings settings;
    double x, y;
  } rows[] = {
      {k54With500, 2544670.328, 551262.587},
      {k54Without, 2544670.328, 51262.587},
      {k80With500, 2544626.161, 551261.747},
      {k80Without, 2544626.161, 51261.747},
  };
  for (const Row& r : rows) {
    const GaussPoint p = ZuoBiaoZhengSuan(23.0, 114.3, 114, r.settings);
    EXPECT_NEAR(p.x, r.x, 0.0005);
    EXPECT_NEAR(p.y, r.y, 0.0005);
    // ... and back: B and L print as 23.0000000 and 114.3000000.
    const GeodeticDms g = ZuoBiaoFanSuan(p.x, p.y, 114, r.settings);
    EXPECT_EQ(Fixed7(g.B), "23.0000000");
    EXPECT_EQ(Fixed7(g.L), "114.3000000");
  }
  // The dialog shows the default text form; it begins so.
  const GaussPoint p = ZuoBiaoZhengSuan(23, 114.3, 114, k54With500);
  EXPECT_EQ(std::to_string(p.x).substr(0, 12), "2544670.3279");
  EXPECT_EQ(std::to_string(p.y).substr(0, 11), "551262.5872");
}

TEST(GaussKruger, CentralMeridianAndEquator) {
  for (const ProjectionSettings& s : {k54With500, k54Without, k80With500, k80Without}) {
    const double offset = s.falseEasting500km ? 500000 : 0;
    EXPECT_EQ(ZuoBiaoZhengSuan(35.2015, 117, 117, s).y, offset);
    const GaussPoint origin = ZuoBiaoZhengSuan(0, 117, 117, s);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, offset);
    // Symmetric about the central meridian.
    const GaussPoint east = ZuoBiaoZhengSuan(35.2015, 118.3, 117, s);
    const GaussPoint west = ZuoBiaoZhengSuan(35.2015, 115.3, 117, s);
    EXPECT_EQ(east.x, west.x);
    EXPECT_NEAR(east.y - offset, offset - west.y, 1e-8);  // rounding of L − L0
  }
}

TEST(GaussKruger, EllipsoidChoiceFollowsTheBoxText) {
  EXPECT_EQ(EllipsoidFromName("北京54坐标系"), Ellipsoid::Beijing1954);
  EXPECT_EQ(EllipsoidFromName("国家80坐标系"), Ellipsoid::National1980);
  EXPECT_EQ(EllipsoidFromName(""), Ellipsoid::National1980);
  EXPECT_EQ(EllipsoidFromName("北京54坐标系 "), Ellipsoid::National1980);
  const GaussPoint p = ZuoBiaoZhengSuan(23, 114.3, 114, {EllipsoidFromName("WGS84"), true});
  EXPECT_NEAR(p.x, 2544626.161, 0.0005);
  EXPECT_THROW(GaussKruger(static_cast<Ellipsoid>(7), true), SurveyError);
}

// A zone change is an inverse on the old meridian and a forward on the new
// one.  With the same meridian the point must not move: the inverse series
// alone used to move it by up to 4 mm.
TEST(GaussKruger, InverseIsTheInverseOfTheForward) {
  for (Ellipsoid e : {Ellipsoid::Beijing1954, Ellipsoid::National1980}) {
    const GaussKruger gk(e, true);
    const double lon0 = 117 * kPi / 180;
    double worstPlane = 0, worstAngle = 0;
    for (double latDeg = 0; latDeg <= 60; latDeg += 0.75) {
      for (double dl = -3.5; dl <= 3.5; dl += 0.25) {
        const double lat = latDeg * kPi / 180;
        const double lon = lon0 + dl * kPi / 180;
        double x, y, lat2, lon2, x2, y2;
        gk.Forward(lon0, lat, lon, x, y);
        gk.Reverse(lon0, x, y, lat2, lon2);
        gk.Forward(lon0, lat2, lon2, x2, y2);
        worstPlane = std::max(worstPlane, std::hypot(x2 - x, y2 - y));
        worstAngle = std::max({worstAngle, std::fabs(lat2 - lat), std::fabs(lon2 - lon)});
      }
    }
    EXPECT_LT(worstPlane, 1e-8);
    EXPECT_LT(worstAngle, 2e-15);
  }
}

TEST(GaussKruger, ZoneChangeThroughTheDialogFunctions) {
  // 3° zone 114 → 6° zone 117 and back returns the typed coordinates.
  for (const ProjectionSettings& s : {k54With500, k80Without}) {
    const double x = 3456789.012, y = (s.falseEasting500km ? 500000 : 0) + 98765.432;
    const GeodeticDms g = ZuoBiaoFanSuan(x, y, 114, s);
    const GaussPoint other = ZuoBiaoZhengSuan(g.B, g.L, 117, s);
    const GeodeticDms g2 = ZuoBiaoFanSuan(other.x, other.y, 117, s);
    const GaussPoint back = ZuoBiaoZhengSuan(g2.B, g2.L, 114, s);
    EXPECT_NEAR(back.x, x, 1e-6);
    EXPECT_NEAR(back.y, y, 1e-6);
  }
}

// Points the projection does not hold are refused with the value and the
// range; points at the limits are computed.
TEST(GaussKruger, RefusesPointsOutsideTheZone) {
  struct Refused {
    const char* what;
    double x, y;  // inverse input, false easting on
  } refusedInverse[] = {
      {"zone number in front of the easting", 2544670.328, 38551262.587},
      {"zone number in front, other side", 2544670.328, 38448737.413},
      {"easting beyond 6° on the equator", 0, 500000 + 680000},
      {"negative easting", 2544670.328, -551262.587},
      {"northing beyond the pole", 10100000, 500000},
      {"6.5° at 45° latitude", 4984944.378, 500000 + 512000},
  };
  for (const ProjectionSettings& s : {k54With500, k80With500}) {
    for (const Refused& r : refusedInverse) {
      try {
        ZuoBiaoFanSuan(r.x, r.y, 117, s);
        ADD_FAILURE() << r.what << " was accepted";
      } catch (const SurveyError& e) {
        const std::string message = e.what();
        EXPECT_TRUE(message.find("X坐标") != std::string::npos || message.find("Y坐标") != std::string::npos ||
                    message.find("超过6度") != std::string::npos)
            << r.what << ": " << message;
      }
    }
    try {
      ZuoBiaoFanSuan(2544670.328, 38551262.587, 117, s);
    } catch (const SurveyError& e) {
      EXPECT_NE(std::string(e.what()).find("Y坐标 38551262.587 不在投影带范围"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("带号"), std::string::npos) << e.what();
    }
    // Forward: latitude beyond the pole, longitude more than 6° off.
    EXPECT_THROW(ZuoBiaoZhengSuan(90.0001, 117, 117, s), SurveyError);
    EXPECT_THROW(ZuoBiaoZhengSuan(-91, 117, 117, s), SurveyError);
    // Just beyond the pole, the message shows the latitude beyond it.
    try {
      ZuoBiaoZhengSuan(90.00001, 117, 117, s);
      ADD_FAILURE() << "90°00′00.1″ projected";
    } catch (const SurveyError& e) {
      EXPECT_STREQ(e.what(), "纬度 90.00001 不在 -90 至 90 度之间");
    }
    EXPECT_THROW(ZuoBiaoZhengSuan(30, 123.0001, 117, s), SurveyError);
    EXPECT_THROW(ZuoBiaoZhengSuan(30, 110.5959, 117, s), SurveyError);
    try {
      ZuoBiaoZhengSuan(30, 123.3, 117, s);
    } catch (const SurveyError& e) {
      EXPECT_STREQ(e.what(), "经度 123.3000 离中央子午线 117.0000 超过6度，超出投影带范围");
    }
    // At the limits: 6° either side, the poles, and back again.
    for (double lat : {0.0, 45.0, 89.5959}) {
      for (double lon : {111.0, 123.0}) {
        const GaussPoint p = ZuoBiaoZhengSuan(lat, lon, 117, s);
        const GeodeticDms g = ZuoBiaoFanSuan(p.x, p.y, 117, s);
        EXPECT_NEAR(DmsToDegree(g.B), DmsToDegree(lat), 1e-9) << lat << " " << lon;
        EXPECT_NEAR(DmsToDegree(g.L), lon, 1e-9) << lat << " " << lon;
      }
    }
    const GaussPoint pole = ZuoBiaoZhengSuan(90, 120, 117, s);
    EXPECT_NEAR(pole.y, 500000, 1e-6);
    EXPECT_NEAR(pole.x, s.ellipsoid == Ellipsoid::Beijing1954 ? 10002137.4975 : 10001970.4212, 0.002);
    // Corners given in degrees reach the projection through dd.mmss,
    // whose guard makes 90 a hair more (90.000000000036): the poles and
    // the 180th meridian are still inside.
    for (double lat : {90.0, -90.0}) {
      const GaussPoint p = ZuoBiaoZhengSuan(DegreeToDms(lat), DegreeToDms(180), DegreeToDms(177), s);
      EXPECT_NEAR(p.y, 500000, 1e-6) << lat;
      EXPECT_NEAR(std::fabs(p.x), pole.x, 1e-6) << lat;
    }
    const GaussPoint dateLine = ZuoBiaoZhengSuan(DegreeToDms(0), DegreeToDms(-180), DegreeToDms(-177), s);
    EXPECT_LT(dateLine.y, 500000) << "west of the central meridian";
    EXPECT_TRUE(std::isfinite(dateLine.x));
  }
}

TEST(GaussKruger, NaNFlowsThrough) {
  const GaussPoint p = ZuoBiaoZhengSuan(kNaN, 114, 114, k54With500);
  EXPECT_TRUE(std::isnan(p.x));
  EXPECT_TRUE(std::isnan(p.y));
  const GeodeticDms g = ZuoBiaoFanSuan(kNaN, 500000, 114, k80With500);
  EXPECT_TRUE(std::isnan(g.B));
  EXPECT_TRUE(std::isnan(g.L));
  EXPECT_TRUE(std::isnan(ZuoBiaoFanSuan(2.5e6, 5e5, kNaN, k80With500).L));
}

TEST(GaussKruger, SuggestedCentralMeridianIsTheNearestMultipleOfThree) {
  const struct {
    double longitudeDms, meridian;
  } rows[] = {
      {114.3, 114},    {114, 114},      {112.30, 114},  // 112°30′ opens zone 38
      {112.2959, 111}, {115.2959, 114}, {115.30, 117},  // 115°30′ opens zone 39
      {0, 0},          {1.2959, 0},     {179.5959, 180},
  };
  for (const auto& r : rows) EXPECT_EQ(SuggestedCentralMeridian(r.longitudeDms), r.meridian) << r.longitudeDms;
}

}  // namespace
}  // namespace dravik::survey
