// Areas and lengths against closed forms, with the boxes of the same
// bulged shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/cad_testutil.h"
#include "cad/entities.h"
#include "cad/extents.h"
#include "cad/measure.h"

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
