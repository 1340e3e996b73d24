// The text extent model: advances, boxes and alignment points.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/db/entities.h"
#include "cad/geom/extents.h"
#include "cad/geom/text_extents.h"

namespace dravik::cad {
namespace {

constexpr double kEps = 1e-9;

TEST(TextExtents, TextExtentModel) {
  Text t;
  t.text = "测试12";  // two full-width, two half-width characters
  t.height = 2.5;
  t.widthFactor = 0.8;
  t.insertion = {10, 20, 0};
  Box b = boundingBox(t);
  double w = (2 * 1.0 + 2 * 0.6) * 2.5 * 0.8;
  EXPECT_NEAR(b.min.x, 10, kEps);
  EXPECT_NEAR(b.max.x, 10 + w, kEps);
  EXPECT_NEAR(b.max.y, 22.5, kEps);

  t.rotation = 90;
  b = boundingBox(t);
  EXPECT_NEAR(b.min.x, 10 - 2.5, kEps);
  EXPECT_NEAR(b.max.y, 20 + w, kEps);

  // middle centre about the alignment point
  t.rotation = 0;
  t.setAlignment(10);
  t.alignPoint = {0, 0, 0};
  b = boundingBox(t);
  EXPECT_NEAR(b.min.x, -w / 2, kEps);
  EXPECT_NEAR(b.min.y, -1.25, kEps);
  Point3 ins = alignedTextInsertion(t);
  EXPECT_NEAR(ins.x, -w / 2, kEps);
  EXPECT_NEAR(ins.y, -1.25, kEps);

  // moving the insertion point and syncing puts the alignment point back
  t.insertion = {100, 100, 0};
  syncTextPoints(t, true);
  EXPECT_NEAR(t.alignPoint.x, 100 + w / 2, kEps);
  EXPECT_NEAR(t.alignPoint.y, 101.25, kEps);

  EXPECT_DOUBLE_EQ(textAdvanceUnits("%%c100"), 4 * 0.6);
  EXPECT_DOUBLE_EQ(textAdvanceUnits("%%u下划线"), 3.0);
}

}  // namespace
}  // namespace dravik::cad
