// Areas and lengths against closed forms, with the boxes of the same
// bulged shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/cad_testutil.h"
#include "cad/db/entities.h"
#include "cad/geom/extents.h"
#include "cad/geom/measure.h"

namespace dravik::cad {
namespace {

constexpr double kEps = 1e-9;

using testutil::stadium;

TEST(Measure, BulgeAwareAreaLengthAndBox) {
  LwPolyline p = stadium();
  EXPECT_NEAR(area(p), 100 + 25 * kPi, kEps);
  EXPECT_NEAR(length(p), 20 + 10 * kPi, kEps);
  Box b = boundingBox(p);
  EXPECT_NEAR(b.min.x, -5, kEps);
  EXPECT_NEAR(b.max.x, 15, kEps);
  EXPECT_NEAR(b.max.y, 10, kEps);
  // clockwise: same area
  p.reverse();
  EXPECT_NEAR(area(p), 100 + 25 * kPi, kEps);
  // open: closed by its chord, the last bulge does not count
  LwPolyline open = stadium();
  open.closed = false;
  EXPECT_NEAR(area(open), 100 + 12.5 * kPi, kEps);
  EXPECT_NEAR(length(open), 10 + 10 + 5 * kPi, kEps);
}

// However flat an arc, the area it adds and its box are numbers, and they
// do not jump where the way they are computed changes (the reference in
// long double).
TEST(Measure, FlatArcsAddTheirSegment) {
  for (double bulge : {1e-300, 1e-160, 1e-20, 1e-8, 2.49e-4, 2.51e-4, 1e-2}) {
    LwPolyline p;
    p.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    p.closed = true;
    p.setBulge(0, bulge);  // the bottom side bows out
    const long double theta = 4 * std::atan(static_cast<long double>(bulge));
    const long double segment = theta < 1e-6L
                                    ? 100 * theta / 12
                                    : 100 * (theta - std::sin(theta)) / (8 * std::sin(theta / 2) * std::sin(theta / 2));
    EXPECT_NEAR(area(p), static_cast<double>(100 + segment), 1e-12) << bulge;
    // its box reaches the arc's height below the side, and no further
    // (within what an arc's centre far away leaves of its precision)
    const Box box = boundingBox(p);
    EXPECT_NEAR(box.min.y, -bulge * 5, 1e-7) << bulge;
    EXPECT_NEAR(box.min.x, 0, 1e-7) << bulge;
    EXPECT_NEAR(box.max.x, 10, 1e-7) << bulge;
  }
}

TEST(Measure, CirclesAndArcs) {
  Circle c({1, 2, 0}, 3);
  EXPECT_NEAR(area(c), 9 * kPi, kEps);
  EXPECT_NEAR(length(c), 6 * kPi, kEps);
  Arc a({0, 0, 0}, 2, 0, 90);
  EXPECT_NEAR(length(a), kPi, kEps);
  EXPECT_NEAR(area(a), 4 * (kPi / 2 - 1) / 2, kEps);  // segment between arc and chord
  Box b = boundingBox(a);
  EXPECT_NEAR(b.min.x, 0, kEps);
  EXPECT_NEAR(b.max.x, 2, kEps);
  EXPECT_NEAR(b.max.y, 2, kEps);
  Arc wrap({0, 0, 0}, 1, 300, 60);  // through angle 0
  EXPECT_NEAR(boundingBox(wrap).max.x, 1, kEps);
  EXPECT_NEAR(length(wrap), kPi * 2 / 3, kEps);
}

}  // namespace
}  // namespace dravik::cad
