#include "cad/spatial_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cad/drawing.h"
#include "cad/entities.h"
#include "cad/geometry.h"

namespace dravik::cad {
namespace {

// Entities added, moved and erased after the packing are found by queries
// exactly as a scan of every box finds them.
TEST(SpatialIndexOverlay, QueriesAgreeWithAScanAfterManyChanges) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(500000, 502000), y(2500000, 2502000), len(0, 30);
  Drawing d;
  for (int i = 0; i < 20000; ++i) {
    double x0 = x(rng), y0 = y(rng);
    d.add(std::make_unique<Line>(Point3{x0, y0, 0}, Point3{x0 + len(rng), y0 + len(rng), 0}));
  }
  d.query(Box::of2d(0, 0, 1, 1));  // packs the index
  std::vector<Entity*> added;
  for (int i = 0; i < 2000; ++i) {
    double x0 = x(rng), y0 = y(rng);
    // a few long ones span many cells
    double l = i % 100 == 0 ? 1500 : len(rng);
    added.push_back(&d.add(std::make_unique<Line>(Point3{x0, y0, 0}, Point3{x0 + l, y0 + len(rng), 0})));
  }
  for (int i = 0; i < 300; ++i) {
    auto& l = static_cast<Line&>(*added[i * 3]);
    l.end = l.end + Point3{50, -40, 0};
    d.touch(l);
  }
  for (int i = 0; i < 200; ++i) d.erase(*added[i * 7 + 1]);

  std::uniform_real_distribution<double> size(0.5, 200);
  for (int q = 0; q < 300; ++q) {
    double qx = x(rng), qy = y(rng);
    Box box = Box::of2d(qx, qy, qx + size(rng), qy + size(rng));
    std::vector<Entity*> expected;
    for (Entity& e : d.modelSpace())
      if (boundingBox(e, &d).intersects2d(box)) expected.push_back(&e);
    EXPECT_EQ(d.query(box), expected) << q;
  }
}

}  // namespace
}  // namespace dravik::cad
