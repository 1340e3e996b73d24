// Offset to the right of the direction; arcs keep their centres.
#include <gtest/gtest.h>

#include "cad/cad_testutil.h"
#include "cad/db/entities.h"
#include "cad/geom/measure.h"
#include "cad/geom/offset.h"

namespace dravik::cad {
namespace {

constexpr double kEps = 1e-9;

using testutil::stadium;

TEST(Offset, OffsetToTheRightOfTheDirection) {
  // a counter-clockwise square grows with a positive distance
  LwPolyline sq;
  sq.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  sq.closed = true;
  auto out = offset(sq, 1);
  ASSERT_EQ(out.size(), 1u);
  auto& o = static_cast<LwPolyline&>(*out[0]);
  EXPECT_NEAR(area(o), 144, 1e-9);
  EXPECT_NEAR(o.points[0].x, -1, kEps);
  EXPECT_NEAR(o.points[0].y, -1, kEps);
  EXPECT_NEAR(area(*offset(sq, -1)[0]), 64, 1e-9);

  // the stadium keeps its arcs: radius grows by the distance
  LwPolyline st = stadium();
  auto so = offset(st, 1);
  ASSERT_EQ(so.size(), 1u);
  EXPECT_NEAR(area(*so[0]), 12 * 10 + kPi * 36, 1e-7);

  Line l({0, 0, 0}, {10, 0, 0});
  auto lo = offset(l, 2);
  EXPECT_NEAR(static_cast<Line&>(*lo[0]).start.y, -2, kEps);

  Circle c({0, 0, 0}, 1);
  EXPECT_TRUE(offset(c, -1).empty());  // collapses
  EXPECT_NEAR(static_cast<Circle&>(*offset(c, 2)[0]).radius, 3, kEps);
}

}  // namespace
}  // namespace dravik::cad
