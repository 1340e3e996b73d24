#include "parcel_data/polyline_thinning.h"

#include <gtest/gtest.h>

namespace dravik::parcel_data {
namespace {

std::vector<double> Straight(int n, double step) {
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) xy.insert(xy.end(), {500000 + i * step, 2500000});
  return xy;
}

TEST(ThinnedVertices, KeepsVerticesFartherThanTheDistanceAndTheLast) {
  struct Case {
    const char* name;
    std::vector<double> xy;
    float d;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {"every fifth at 10 apart", Straight(12, 10), 40, {0, 5, 10, 11}},
      {"exactly d is passed over", Straight(3, 40), 40, {0, 2}},
      {"one long segment", Straight(2, 50), 40, {0, 1}},
      {"one short segment keeps its end", Straight(2, 30), 40, {0, 1}},
      {"d 0 drops only coinciding points", {0, 0, 0, 0, 1, 0, 1, 0}, 0, {0, 2}},
      {"empty", {}, 40, {}},
      {"single vertex", {1, 2}, 40, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ThinnedVertices(c.xy, c.d), c.kept);
  }
}

// The comparison is made in single precision: far from the origin a
// distance a hair above d rounds to d and is passed over.
TEST(ThinnedVertices, ComparesInSinglePrecision) {
  const std::vector<double> xy = {0, 0, 40.0000001, 0, 100, 0};
  EXPECT_EQ(ThinnedVertices(xy, 40), (std::vector<int>{0, 2}));
  const std::vector<double> wide = {0, 0, 40.01, 0, 100, 0};
  EXPECT_EQ(ThinnedVertices(wide, 40), (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace dravik::parcel_data
