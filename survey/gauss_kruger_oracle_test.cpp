// Our Gauss–Krüger against two independent transverse Mercator programs:
// GeographicLib's TransverseMercatorProj with -t (TransverseMercatorExact,
// the exact projection by elliptic functions, not a series) and PROJ's
// cs2cs, run as child processes on the same ellipsoids (Krassovsky for
// Beijing 1954, IAG-75 for national 1980), scale 1 on the central meridian.
//
// The grid covers a 3° zone (meridian 114°) and a 6° zone (meridian 117°)
// from 18° to 54° N, and the whole domain of the projection, 6° either side
// of the meridian 117° from the equator to 89° N, at whole seconds that
// are no round numbers, so the dd.mmss conversions are exercised too.  Forward: our x, y from the
// DmsAngle inputs against the programs' northing and easting.  Inverse:
// plane points off the geodetic grid, through the programs' inverse and
// ours.  Every difference is measured on the ground; the limit is 1 mm.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "survey/angle.h"
#include "survey/gauss_kruger.h"
#include "testsupport/files.h"

namespace dravik::survey {
namespace {

constexpr double kLimit = 0.001;       // metres, what the users need
constexpr double kSeriesLimit = 1e-6;  // metres, what the series holds

struct EllipsoidDef {
  Ellipsoid ellipsoid;
  const char* name;
  const char* geographiclib;  // -e a f
  const char* proj;           // +ellps
};

constexpr EllipsoidDef kEllipsoids[] = {
    {Ellipsoid::Beijing1954, "1954", "6378245 1/298.3", "krass"},
    {Ellipsoid::National1980, "1980", "6378140 1/298.257", "IAU76"},
};

struct Zone {
  const char* name;
  int meridian;
  int halfWidthMinutes;
  int southDeg, northDeg;
};

constexpr Zone kZones[] = {
    {"3°", 114, 90, 18, 54},
    {"6°", 117, 180, 18, 54},
    {"±6°", 117, 360, 0, 89},
};

// A geodetic grid point, held in whole seconds so that its dd.mmss and its
// decimal-degree forms are the same angle.
struct GridPoint {
  long latSeconds, lonSeconds;
  double latDeg() const { return latSeconds / 3600.0; }
  double lonDeg() const { return lonSeconds / 3600.0; }
  static double Dms(long seconds) { return seconds / 3600 + (seconds % 3600 / 60) / 100.0 + (seconds % 60) / 10000.0; }
  double latDms() const { return Dms(latSeconds); }
  double lonDms() const { return Dms(lonSeconds); }
};

std::vector<GridPoint> Grid(const Zone& zone) {
  std::vector<GridPoint> grid;
  const long west = zone.meridian * 3600L - zone.halfWidthMinutes * 60L;
  const long east = zone.meridian * 3600L + zone.halfWidthMinutes * 60L;
  for (long lat = zone.southDeg * 3600L; lat <= zone.northDeg * 3600L; lat += 1800 + 17) {
    const long step = (east - west) / 12;
    for (long lon = west; lon <= east; lon += step) {
      // Whole seconds off the round values, inside the zone.
      const long jitter = (lat + lon) % 41;
      grid.push_back({lat, lon + (lon + jitter < east ? jitter : -jitter)});
    }
  }
  return grid;
}

// Runs a filter program on `input` and returns its standard output, one
// element per line.
std::vector<std::string> RunFilter(const std::string& command, const std::string& input) {
  const testsupport::TempDir dir("dravik_survey_oracle");
  const auto file = dir / "input.txt";
  testsupport::WriteBytes(file, input);
  std::istringstream lineStream(testsupport::RunShell(command + " < '" + file.string() + "' 2>/dev/null"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(lineStream, line);) lines.push_back(line);
  return lines;
}

bool HaveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Ground distance between two geodetic points a few micro-degrees apart.
double GroundDistance(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRadius = 6371000;
  const double dn = (lat2 - lat1) * kPi / 180 * kRadius;
  const double de = (lon2 - lon1) * kPi / 180 * kRadius * std::cos(lat1 * kPi / 180);
  return std::hypot(dn, de);
}

// Oracle interface: forward gives easting and northing without false
// easting; inverse takes them and gives latitude and longitude, degrees.
struct Oracle {
  const char* program;
  std::string (*forwardCommand)(const EllipsoidDef&, int meridian);
  std::string (*inverseCommand)(const EllipsoidDef&, int meridian);
  bool latFirst;  // input and output order of geodetic coordinates
};

std::string GeographicLibForward(const EllipsoidDef& e, int meridian) {
  return std::string("TransverseMercatorProj -t -e ") + e.geographiclib + " -l " + std::to_string(meridian) +
         " -k 1 -p 10";
}
std::string GeographicLibInverse(const EllipsoidDef& e, int meridian) {
  return GeographicLibForward(e, meridian) + " -r";
}
std::string ProjTmerc(const EllipsoidDef& e, int meridian) {
  return std::string("+proj=tmerc +lat_0=0 +lon_0=") + std::to_string(meridian) +
         " +k=1 +x_0=0 +y_0=0 +ellps=" + e.proj + " +units=m +no_defs";
}
std::string ProjForward(const EllipsoidDef& e, int meridian) {
  return std::string("cs2cs -f %.10f +proj=longlat +ellps=") + e.proj + " +no_defs +to " + ProjTmerc(e, meridian);
}
std::string ProjInverse(const EllipsoidDef& e, int meridian) {
  return std::string("cs2cs -f %.12f ") + ProjTmerc(e, meridian) + " +to +proj=longlat +ellps=" + e.proj + " +no_defs";
}

const Oracle kOracles[] = {
    {"TransverseMercatorProj", GeographicLibForward, GeographicLibInverse, true},
    {"cs2cs", ProjForward, ProjInverse, false},
};

std::string GeodeticLine(const Oracle& o, double lat, double lon) {
  char buf[96];
  if (o.latFirst)
    std::snprintf(buf, sizeof buf, "%.12f %.12f\n", lat, lon);
  else
    std::snprintf(buf, sizeof buf, "%.12f %.12f\n", lon, lat);
  return buf;
}

void ReadPair(const std::string& line, double& a, double& b) {
  std::istringstream in(line);
  in >> a >> b;
}

class GaussKrugerOracle : public ::testing::TestWithParam<int> {};

TEST_P(GaussKrugerOracle, ForwardAndInverseWithinOneMillimetre) {
  const Oracle& oracle = kOracles[GetParam()];
  ASSERT_TRUE(HaveProgram(oracle.program)) << oracle.program << " is missing (scripts/packages.txt installs it)";
  double worstForward = 0, worstInverse = 0;
  for (const EllipsoidDef& e : kEllipsoids) {
    for (const Zone& zone : kZones) {
      const std::vector<GridPoint> grid = Grid(zone);
      // The false easting on for one oracle, off for the other.
      const bool falseEasting = !oracle.latFirst;
      const ProjectionSettings settings{e.ellipsoid, falseEasting};
      const double offset = falseEasting ? kFalseEasting : 0;

      // Forward.
      std::string input;
      for (const GridPoint& g : grid) input += GeodeticLine(oracle, g.latDeg(), g.lonDeg());
      const std::vector<std::string> fwd = RunFilter(oracle.forwardCommand(e, zone.meridian), input);
      ASSERT_EQ(fwd.size(), grid.size()) << oracle.program << " forward failed";
      double zoneForward = 0;
      std::string inverseInput;
      std::vector<std::pair<double, double>> planePoints;
      for (size_t i = 0; i < grid.size(); ++i) {
        double easting, northing;
        ReadPair(fwd[i], easting, northing);
        const GaussPoint p = ZuoBiaoZhengSuan(grid[i].latDms(), grid[i].lonDms(), zone.meridian, settings);
        const double d = std::hypot(p.x - northing, p.y - offset - easting);
        zoneForward = std::max(zoneForward, d);
        // Plane points for the inverse: off the geodetic grid, towards
        // the meridian so that they stay inside the domain.
        const double px = northing + 123.4567, py = easting - std::copysign(89.0123, easting);
        planePoints.emplace_back(px, py);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.6f %.6f\n", py, px);
        inverseInput += buf;
      }

      // Inverse.
      const std::vector<std::string> inv = RunFilter(oracle.inverseCommand(e, zone.meridian), inverseInput);
      ASSERT_EQ(inv.size(), planePoints.size()) << oracle.program << " inverse failed";
      double zoneInverse = 0, zoneInverseExact = 0;
      for (size_t i = 0; i < planePoints.size(); ++i) {
        double a, b;
        ReadPair(inv[i], a, b);
        const double lat = oracle.latFirst ? a : b;
        const double lon = oracle.latFirst ? b : a;
        const GeodeticDms g =
            ZuoBiaoFanSuan(planePoints[i].first, planePoints[i].second + offset, zone.meridian, settings);
        const double d = GroundDistance(lat, lon, DmsToDegree(g.B), DmsToDegree(g.L));
        zoneInverse = std::max(zoneInverse, d);
        // The projection itself, in radians, without the dd.mmss form
        // (whose guard of 1e-10 alone is 0.03 mm).
        double latRad, lonRad;
        GaussKruger(e.ellipsoid, falseEasting)
            .Reverse(zone.meridian * kPi / 180, planePoints[i].first, planePoints[i].second + offset, latRad, lonRad);
        zoneInverseExact = std::max(zoneInverseExact, GroundDistance(lat, lon, latRad * 180 / kPi, lonRad * 180 / kPi));
      }
      std::printf(
          "%s %s %s zone: forward max %.9f m, inverse max %.9f m (dd.mmss), "
          "%.9f m (radians)\n",
          oracle.program, e.name, zone.name, zoneForward, zoneInverse, zoneInverseExact);
      EXPECT_LT(zoneForward, kLimit) << e.name << " " << zone.name;
      EXPECT_LT(zoneInverse, kLimit) << e.name << " " << zone.name;
      // Krüger's series to n⁶ is good to nanometres here; a micrometre
      // leaves room for the oracles' printed digits.
      EXPECT_LT(zoneForward, kSeriesLimit) << e.name << " " << zone.name;
      EXPECT_LT(zoneInverseExact, kSeriesLimit) << e.name << " " << zone.name;
      worstForward = std::max(worstForward, zoneForward);
      worstInverse = std::max(worstInverse, zoneInverse);
    }
  }
  RecordProperty("max_forward_m", std::to_string(worstForward));
  RecordProperty("max_inverse_m", std::to_string(worstInverse));
}

// The coefficient tables are what the generator derives, in exact
// rational arithmetic, from the three latitudes.
TEST(GaussKrugerCoefficients, TablesAreTheGeneratorsOutput) {
  const std::string command = std::string(DRAVIK_ORACLE_PYTHON) + " " + DRAVIK_SOURCE_DIR +
                              "/survey/krueger_series.py --check " + DRAVIK_SOURCE_DIR + "/survey/gauss_kruger.cpp";
  const std::vector<std::string> out = RunFilter(command, "");
  ASSERT_FALSE(out.empty()) << command;
  EXPECT_EQ(out.back(), "tables agree");
}

INSTANTIATE_TEST_SUITE_P(Programs, GaussKrugerOracle, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("GeographicLib") : std::string("Proj");
                         });

}  // namespace
}  // namespace dravik::survey
