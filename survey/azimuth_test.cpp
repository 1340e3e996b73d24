/*
 * Checks the survey azimuth, the two drawing-axis bearing forms and the angle-sum polygon test.
 * Azimuths and bearings are compared with tabulated angles, and the signed bearing is also
 * compared with the unsigned one modulo a full turn. The polygon test first meets hand-picked
 * points and bad lists. It then runs on random polygons, where ray casting supplies the expected
 * answer and the distance to the nearest edge decides which points are clear enough to compare.
 */
#include "survey/azimuth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "survey/angle.h"
#include "survey/survey_error.h"

namespace dravik::survey {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FangWeiJiao, AzimuthsFromTheSystemsFigures) {
  const struct {
    double x2, y2;
    int mode;
    // Tolerance is 0 where the result is exact: dX = 0 returns the literal 90 or 270, and dY = 0
    // makes the arctangent 0. The 75° row has inputs rounded to four decimals, hence 5e-4.
    double expected, tolerance;
  } rows[] = {
      {200, 200, 3, 45, 1e-12},
      {136.6025, 236.6025, 3, 75, 5e-4},
      {100, 200, 3, 90, 0},
      {100, 0, 3, 270, 0},
      {0, 100, 3, 180, 0},
      {200, 100, 3, 0, 0},
      {0, 0, 3, 225, 1e-12},
      {200, 0, 3, 315, 1e-12},
      {200, 200, 1, 45.000000000036, 1e-12},
      {0, 100, 2, 3.14159265358979, 1e-15},
      {200, 200, 4, 0, 0},
      {200, 200, 0, 0, 0},
  };
  for (const auto& r : rows) {
    const std::optional<double> a = FangWeiJiao(100, 100, r.x2, r.y2, r.mode);
    ASSERT_TRUE(a.has_value());
    EXPECT_NEAR(*a, r.expected, r.tolerance) << r.x2 << "," << r.y2 << " mode " << r.mode;
  }
  EXPECT_FALSE(FangWeiJiao(100, 100, 100, 100, 3).has_value());
  // NaN coordinates still yield an engaged optional holding NaN; nullopt is kept for coinciding
  // points.
  EXPECT_TRUE(std::isnan(FangWeiJiao(100, kNaN, 100, 200, 3).value()));
}

TEST(FangWeiJiao, AllDirectionsLieInAFullTurn) {
  for (int deg = 0; deg < 360; ++deg) {
    const double t = deg * kPi / 180;
    // X is the northing, so the cosine goes first; swapping the two would measure from east
    // instead of north.
    const double a = FangWeiJiao(0, 0, 10 * std::cos(t), 10 * std::sin(t), 3).value();
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 360);
    EXPECT_NEAR(a, deg, 1e-9);
  }
}

TEST(PointAzimuthRad, Quadrants) {
  const struct {
    double x2, y2, expected;
  } rows[] = {
      {1, 1, kPi / 4}, {1, -1, 3 * kPi / 4}, {-1, -1, 5 * kPi / 4}, {-1, 1, 5.4977871437821}, {0, 1, 0}, {0, -1, kPi},
      {0, 0, 0},
  };
  // For the coinciding pair (0, 0), dy becomes 1e-12 and dx / dy is 0, so the bearing is 0 rather
  // than NaN.
  for (const auto& r : rows) EXPECT_NEAR(PointAzimuthRad(0, 0, r.x2, r.y2), r.expected, 1e-13) << r.x2 << "," << r.y2;
  // Due east and due west: dy is taken as 1e-12.
  const double east = PointAzimuthRad(0, 0, 1, 0);
  const double west = PointAzimuthRad(0, 0, -1, 0);
  // The substituted dy is positive, so due east is arctan(1e12), about π/2 − 1e-12, and due west
  // falls in the north-west rule as 2π minus that.
  EXPECT_LT(east, kPi / 2);
  EXPECT_NEAR(east, kPi / 2, 1e-11);
  EXPECT_GT(west, 3 * kPi / 2);
  EXPECT_NEAR(west, 3 * kPi / 2, 1e-11);
}

// Even-odd ray casting, written independently of the angle sum.
bool RayCastInside(const std::vector<double>& xs, const std::vector<double>& ys, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = xs.size() - 1; i < xs.size(); j = i++) {
    // The strict comparison puts a vertex level with the point on one side, so a ray through it is
    // not counted twice. It also skips horizontal edges before the division by ys[j] − ys[i].
    if ((ys[i] > y) != (ys[j] > y) && x < (xs[j] - xs[i]) * (y - ys[i]) / (ys[j] - ys[i]) + xs[i]) inside = !inside;
  }
  return inside;
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // A zero-length edge takes t = 0, which avoids 0 / 0 and measures to its single point.
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  // Beyond the ends of the edge the nearest point is an end vertex, not the foot on the extended
  // line.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST(PointInPolygon, Square) {
  const std::vector<double> xs{0, 10, 10, 0}, ys{0, 0, 10, 10};
  const struct {
    double x, y;
    bool inside;
  } rows[] = {
      {5, 5, true},
      {15, 5, false},
      {5, 0, true},
      {10, 5, true},
      {0, 5, true},
      {5, 10, true},
      {-1, 5, false},
      {5, -1e-6, false},
      {5, 1e-6, true},
      // Every vertex is on the boundary (the angle sum alone said false on
      // some of them).
      {0, 0, true},
      {10, 0, true},
      {10, 10, true},
      {0, 10, true},
      // On the lines of the edges but beyond the square.
      {20, 0, false},
      {0, -3, false},
      {-5, 10, false},
  };
  // The points 1e-6 off the bottom edge see it under about π − 4e-7 (2e-7 short on either side).
  // That misses π by more than the 1e-10 tolerance, so the angle sum decides them, not the edge
  // rule.
  for (const auto& r : rows) {
    EXPECT_EQ(PointInPolygon(xs, ys, r.x, r.y), r.inside) << r.x << "," << r.y;
    EXPECT_EQ(PointInPolygon(3, xs, ys, r.x, r.y), r.inside) << r.x << "," << r.y;
    // Axes exchanged, as the parcel commands call it.
    EXPECT_EQ(PointInPolygon(ys, xs, r.y, r.x), r.inside) << r.x << "," << r.y;
  }
  // The closing vertex repeated.
  const std::vector<double> cx{0, 10, 10, 0, 0}, cy{0, 0, 10, 10, 0};
  // The repeated vertex adds an edge of zero length, seen under angle 0, so the sum is unchanged.
  for (const auto& r : rows) EXPECT_EQ(PointInPolygon(cx, cy, r.x, r.y), r.inside) << r.x << "," << r.y;
}

TEST(PointInPolygon, DegenerateAndBadLists) {
  const std::vector<double> one{3}, oneY{4}, xs{0, 10, 10, 0}, ys{0, 0, 10, 10};
  // The point equals the lone vertex, yet the answer is false because the vertex count is tested
  // before vertex matches.
  EXPECT_FALSE(PointInPolygon(one, oneY, 3, 4));
  EXPECT_FALSE(PointInPolygon(0, xs, ys, 0, 0));
  EXPECT_FALSE(PointInPolygon(std::span<const double>(), std::span<const double>(), 0, 0));
  EXPECT_FALSE(PointInPolygon(-1, xs, ys, 5, 5));
  // Two vertices: the segment itself is the boundary.
  EXPECT_TRUE(PointInPolygon(std::vector<double>{0, 10}, std::vector<double>{0, 10}, 5, 5));
  // Off the segment, the way out and the way back subtend opposite angles that cancel, leaving no
  // turn.
  EXPECT_FALSE(PointInPolygon(std::vector<double>{0, 10}, std::vector<double>{0, 10}, 5, 6));
  // A NaN bearing makes the sum NaN, and its comparison with the tolerance is false.
  EXPECT_FALSE(PointInPolygon(xs, ys, kNaN, 5));
  EXPECT_THROW(PointInPolygon(xs, oneY, 5, 5), SurveyError);
  EXPECT_THROW(PointInPolygon(4, xs, ys, 5, 5), SurveyError);
  // A shorter LastIdx uses the first vertices only: the triangle 0-1-2.
  EXPECT_TRUE(PointInPolygon(2, xs, ys, 9, 1));
  EXPECT_FALSE(PointInPolygon(2, xs, ys, 1, 9));
}

// Random simple polygons (star-shaped about their centre, concave corners
// included, at survey-sized coordinates) against ray casting, on points
// away from the boundary; and points exactly on edges and on vertices,
// which are all inside.  Vertices are whole metres so that a point k/8 of
// the way along an edge lies exactly on it.
TEST(PointInPolygon, AgreesWithRayCasting) {
  std::mt19937 rng(1954);
  std::uniform_real_distribution<double> unit(0, 1);
  int inside = 0, outside = 0;
  for (int poly = 0; poly < 300; ++poly) {
    const int n = 3 + poly % 14;
    const double cx = std::round(500000 * unit(rng)), cy = std::round(3000000 * unit(rng));
    std::vector<double> angles(n);
    // Redraws until neighbouring directions, including the wrap from last to first, differ by 0.05
    // to π − 0.05. A gap of π or more would leave the centre outside the polygon.
    do {
      for (double& a : angles) a = 2 * kPi * unit(rng);
      std::sort(angles.begin(), angles.end());
    } while ([&] {
      for (int i = 0; i < n; ++i) {
        const double gap = i + 1 < n ? angles[i + 1] - angles[i] : angles[0] + 2 * kPi - angles[i];
        if (gap < 0.05 || gap > kPi - 0.05) return true;
      }
      return false;
    }());
    std::vector<double> xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
      const double r = 200 + 800 * unit(rng);
      xs[i] = cx + std::round(r * std::cos(angles[i]));
      ys[i] = cy + std::round(r * std::sin(angles[i]));
    }
    // Reversing both lists flips the sign of the angle sum, so odd-numbered polygons exercise the
    // opposite orientation.
    if (poly % 2) {
      std::reverse(xs.begin(), xs.end());
      std::reverse(ys.begin(), ys.end());
    }
    for (int k = 0; k < 200; ++k) {
      // Radii stay within 1000, so a half-width of 1100 covers the whole polygon and leaves room
      // for outside points.
      const double px = cx - 1100 + 2200 * unit(rng), py = cy - 1100 + 2200 * unit(rng);
      double clearance = std::numeric_limits<double>::infinity();
      for (int i = 0, j = n - 1; i < n; j = i++)
        clearance = std::min(clearance, DistanceToSegment(px, py, xs[j], ys[j], xs[i], ys[i]));
      // Closer than this, rounding could make the two methods differ without either being wrong.
      if (clearance < 1e-6) continue;
      const bool expected = RayCastInside(xs, ys, px, py);
      ASSERT_EQ(PointInPolygon(xs, ys, px, py), expected) << "polygon " << poly << " point " << px << "," << py;
      (expected ? inside : outside)++;
    }
    for (int i = 0, j = n - 1; i < n; j = i++) {
      for (int k = 1; k < 8; ++k) {
        const double ex = xs[j] + k * (xs[i] - xs[j]) / 8;
        const double ey = ys[j] + k * (ys[i] - ys[j]) / 8;
        ASSERT_TRUE(PointInPolygon(xs, ys, ex, ey)) << "polygon " << poly << " edge " << i << " at " << k << "/8";
      }
      ASSERT_TRUE(PointInPolygon(xs, ys, xs[i], ys[i])) << "polygon " << poly << " vertex " << i;
    }
  }
  // Guards against a one-sided sample: of at most 60000 points, both answers must occur often.
  EXPECT_GT(inside, 5000);
  EXPECT_GT(outside, 5000);
}

TEST(PointAzimuthRadSigned, NorthWestIsNegativeElseAsPointAzimuthRad) {
  struct Case {
    double dx, dy, expected;
  };
  const double q = kPi / 4;
  for (const Case& c : {Case{1, 1, q}, Case{-1, -1, 5 * q}, Case{-1, 1, -q}, Case{1, -1, 3 * q}, Case{0, 1, 0},
                        Case{-1, 0, -kPi / 2}, Case{1, 0, kPi / 2}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    EXPECT_NEAR(PointAzimuthRadSigned(10, 20, 10 + c.dx, 20 + c.dy), c.expected, 1e-9);
    const double twoPi = 2 * kPi;
    // Adding a full turn before fmod lifts the negative north-west values: −π/4 becomes 7π/4,
    // while π/4 returns to π/4.
    EXPECT_NEAR(std::fmod(PointAzimuthRadSigned(10, 20, 10 + c.dx, 20 + c.dy) + twoPi, twoPi),
                std::fmod(PointAzimuthRad(10, 20, 10 + c.dx, 20 + c.dy), twoPi), 1e-9);
  }
}

}  // namespace
}  // namespace dravik::survey
