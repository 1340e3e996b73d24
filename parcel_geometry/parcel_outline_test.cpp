/*
 * Checks the centroid of an outline against values worked out by hand, and the inside test on a U
 * whose centroid falls outside it. That U is the shape for which the label command has to ask for
 * a place.
 */
#include "parcel_geometry/parcel_outline.h"

#include <gtest/gtest.h>

namespace dravik::parcel_geometry {
namespace {

TEST(OutlineCentroid, ShoelaceCentroidOfTheClosedOutline) {
  struct Case {
    const char* name;
    std::vector<double> xy;
    // Empty where the outline has no area and so no centroid.
    std::optional<host::Point3> centre;
    double tolerance;
  };
  // The U is a 30 × 20 rectangle less a 10 × 15 notch: area 600 - 150 = 450, moment 600 × 10 - 150
  // × 12.5 = 4125, so y = 4125 / 450. The sliver's centroid is the mean of its three corners,
  // offset by 0.4 / 3 and 0.05 / 3 from the first.
  const Case cases[] = {
      {"rectangle", {0, 0, 10, 0, 10, 4, 0, 4}, host::Point3{5, 2, 0}, 1e-12},
      {"clockwise", {0, 4, 10, 4, 10, 0, 0, 0}, host::Point3{5, 2, 0}, 1e-12},
      {"triangle", {0, 0, 6, 0, 0, 3}, host::Point3{2, 1, 0}, 1e-12},
      {"U shape", {0, 0, 30, 0, 30, 20, 20, 20, 20, 5, 10, 5, 10, 20, 0, 20}, host::Point3{15, 4125.0 / 450, 0}, 1e-12},
      {"open outline closed back",
       {500000, 2500000, 500010, 2500000, 500010, 2500004, 500000, 2500004},
       host::Point3{500005, 2500002, 0},
       1e-9},
      // A small parcel far out in survey coordinates keeps its centroid to
      // the millimetre and better.
      {"survey-sized sliver",
       {512345.678, 2498765.432, 512345.878, 2498765.432, 512345.878, 2498765.482},
       host::Point3{512345.678 + 0.4 / 3, 2498765.432 + 0.05 / 3, 0},
       1e-8},
      {"collinear", {0, 0, 1, 1, 2, 2}, std::nullopt, 0},
      {"collinear, zero height", {0, 0, 10, 0, 20, 0}, std::nullopt, 0},
      {"two vertices", {0, 0, 10, 0}, std::nullopt, 0},
      {"none", {}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto got = OutlineCentroid(c.xy);
    // Compared before either value is read, since a mismatch would leave one side empty.
    ASSERT_EQ(got.has_value(), c.centre.has_value()) << c.name;
    if (!got) continue;
    EXPECT_NEAR(got->x, c.centre->x, c.tolerance) << c.name;
    EXPECT_NEAR(got->y, c.centre->y, c.tolerance) << c.name;
    EXPECT_EQ(got->z, 0) << c.name;
  }
}

TEST(InsideOutline, TheCentroidOfAUShapeLiesOutsideIt) {
  // A U open to the north: its centroid lies in the notch.
  const std::vector<double> u = {0, 0, 30, 0, 30, 20, 20, 20, 20, 5, 10, 5, 10, 20, 0, 20};
  const auto c = OutlineCentroid(u);
  ASSERT_TRUE(c);
  EXPECT_FALSE(InsideOutline(u, *c));
  // In the left arm of the U, beside the notch.
  EXPECT_TRUE(InsideOutline(u, {5, 10, 0}));
  EXPECT_TRUE(InsideOutline(u, {0, 10, 0}));  // on the outline
  EXPECT_TRUE(InsideOutline(u, {15, 0, 0}));  // on the closing-side bottom edge
  EXPECT_FALSE(InsideOutline(u, {15, 25, 0}));
  // An outline without vertices holds no point, not even the origin.
  EXPECT_FALSE(InsideOutline({}, {0, 0, 0}));
}

}  // namespace
}  // namespace dravik::parcel_geometry
