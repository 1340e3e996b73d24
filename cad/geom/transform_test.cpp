// Move, rotate and scale as the automation interface applies them.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/cad_testutil.h"
#include "cad/db/entities.h"
#include "cad/geom/extents.h"
#include "cad/geom/measure.h"
#include "cad/geom/transform.h"

namespace dravik::cad {
namespace {

constexpr double kEps = 1e-9;

using testutil::stadium;

TEST(Transform, TransformsAsTheAutomationInterface) {
  // A quarter turn about the origin takes the centre (1, 0) to (0, 1) and the angles 0 and 90 to
  // 90 and 180.
  Arc a({1, 0, 0}, 1, 0, 90);
  rotate(a, {0, 0, 0}, kPi / 2);
  EXPECT_NEAR(a.center.x, 0, kEps);
  EXPECT_NEAR(a.center.y, 1, kEps);
  EXPECT_NEAR(a.startAngle, 90, 1e-9);
  EXPECT_NEAR(a.endAngle, 180, 1e-9);

  // a mirrored arc (extrusion -Z) keeps its place under a move
  Arc m({-5, 0, 0}, 1, 0, 90);
  m.extrusion = {0, 0, -1};  // centre at world (5, 0)
  Box before = boundingBox(m);
  move(m, {0, 0, 0}, {1, 2, 0});
  Box after = boundingBox(m);
  // Adding the move to the stored centre directly would shift the arc by -1 in x, as its own x
  // axis points the other way.
  EXPECT_NEAR(after.min.x - before.min.x, 1, kEps);
  EXPECT_NEAR(after.min.y - before.min.y, 2, kEps);

  LwPolyline p = stadium();
  p.setWidth(0, 1, 1);
  scaleEntity(p, {0, 0, 0}, 2);
  // Areas grow by the square of the factor, 4 here, while the width on the next line just doubles.
  EXPECT_NEAR(area(p), 4 * (100 + 25 * kPi), 1e-7);
  EXPECT_NEAR(p.startWidth(0), 2, kEps);

  Text t;
  t.text = "A";
  t.height = 2;
  t.insertion = {1, 0, 0};
  rotate(t, {0, 0, 0}, kPi);
  EXPECT_NEAR(t.rotation, 180, 1e-9);
  EXPECT_NEAR(t.insertion.x, -1, kEps);
  scaleEntity(t, {0, 0, 0}, 0.5);
  EXPECT_NEAR(t.height, 1, kEps);

  Insert ins;
  ins.rotation = 10;
  rotate(ins, {0, 0, 0}, degToRad(20));
  EXPECT_NEAR(ins.rotation, 30, 1e-9);

  RawEntity ellipse("ELLIPSE");
  ellipse.tags = {{100, "AcDbEllipse"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}, {11, "3.0"}, {21, "0.0"}};
  EXPECT_TRUE(move(ellipse, {0, 0, 0}, {1, 1, 0}));
  EXPECT_EQ(ellipse.tags[1].value, "2.0");  // centre moved
  EXPECT_EQ(ellipse.tags[4].value, "3.0");  // axis vector did not
  // Raw tags take a move but no turn: the rotation's linear part is not the identity, so
  // translateRaw refuses it.
  EXPECT_FALSE(rotate(ellipse, {0, 0, 0}, 1));
}

}  // namespace
}  // namespace dravik::cad
