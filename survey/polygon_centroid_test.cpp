#include "survey/polygon_centroid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace dravik::survey {
namespace {

// The vertices moved by (dx, dy).
std::vector<double> Moved(std::vector<double> xy, double dx, double dy) {
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    xy[i] += dx;
    xy[i + 1] += dy;
  }
  return xy;
}

TEST(SignedAreaCentroid, ShoelaceAreaAndCentroid) {
  const std::vector<double> rectangle = {0, 0, 10, 0, 10, 4, 0, 4};
  const std::vector<double> u = {0, 0, 30, 0, 30, 20, 20, 20, 20, 5, 10, 5, 10, 20, 0, 20};
  // A 0.2 × 0.05 m triangle far out in survey coordinates: about the
  // origin its sums would lose every digit of its 5 dm² of area.
  constexpr double kX = 38500000.678, kY = 2498765.432;
  const struct {
    const char* name;
    std::vector<double> xy;
    double area, cx, cy, tolerance;
  } rows[] = {
      {"rectangle, anticlockwise", rectangle, -40, 5, 2, 1e-12},
      {"rectangle, clockwise", {0, 4, 10, 4, 10, 0, 0, 0}, 40, 5, 2, 1e-12},
      {"last vertex repeating the first", {0, 0, 10, 0, 10, 4, 0, 4, 0, 0}, -40, 5, 2, 1e-12},
      {"odd trailing value left out", {0, 0, 10, 0, 10, 4, 0, 4, 99}, -40, 5, 2, 1e-12},
      {"triangle", {0, 0, 6, 0, 0, 3}, -9, 2, 1, 1e-12},
      {"U shape", u, -450, 15, 4125.0 / 450, 1e-12},
      {"rectangle in survey coordinates", Moved(rectangle, 38500000, 2500000), -40, 38500005, 2500002, 1e-8},
      {"survey-sized sliver", {kX, kY, kX + 0.2, kY, kX + 0.2, kY + 0.05}, -0.005, kX + 0.4 / 3, kY + 0.05 / 3, 2e-8},
      // Almost collinear: a tiny area is still an area here; a caller
      // that refuses slivers judges the area itself.
      {"almost collinear", {0, 0, 10, 0, 20, 1e-9}, -5e-9, 10, 1e-9 / 3, 1e-12},
  };
  for (const auto& r : rows) {
    const AreaCentroid c = SignedAreaCentroid(r.xy);
    EXPECT_NEAR(c.area, r.area, std::abs(r.area) * 1e-6) << r.name;
    EXPECT_NEAR(c.cx, r.cx, r.tolerance) << r.name;
    EXPECT_NEAR(c.cy, r.cy, r.tolerance) << r.name;
  }
}

TEST(SignedAreaCentroid, NoAreaGivesZeroAndNaN) {
  const struct {
    const char* name;
    std::vector<double> xy;
  } rows[] = {
      {"none", {}},
      {"one vertex", {38500000, 2500000}},
      {"two vertices", {0, 0, 10, 10}},
      {"collinear", {0, 0, 1, 1, 2, 2}},
      {"collinear, zero height", {0, 0, 10, 0, 20, 0}},
      {"there and back", {38500000, 2500000, 38500010, 2500005, 38500000, 2500000}},
      {"one point three times", {5, 5, 5, 5, 5, 5}},
  };
  for (const auto& r : rows) {
    const AreaCentroid c = SignedAreaCentroid(r.xy);
    EXPECT_EQ(c.area, 0) << r.name;
    EXPECT_TRUE(std::isnan(c.cx)) << r.name;
    EXPECT_TRUE(std::isnan(c.cy)) << r.name;
  }
}

}  // namespace
}  // namespace dravik::survey
