// Explode: polylines into lines and arcs, inserts into their block's
// entities with the ByBlock properties resolved.
#include <gtest/gtest.h>

#include "cad/cad_testutil.h"
#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/geom/explode.h"
#include "cad/geom/measure.h"

namespace dravik::cad {
namespace {

constexpr double kEps = 1e-9;

using testutil::stadium;

// The stadium's first arc runs from 270 through 0 to 90 degrees, bulging to the right of its
// centre. The polyline's elevation has to arrive as the centre's z.
TEST(Explode, ExplodePolylineIntoLinesAndArcs) {
  Drawing d;
  LwPolyline p = stadium();
  p.layer = "JMD";
  p.color = 3;
  p.elevation = 7;
  auto pieces = explode(p, d);
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0]->type(), EntityType::Line);
  ASSERT_EQ(pieces[1]->type(), EntityType::Arc);
  auto& arc = static_cast<Arc&>(*pieces[1]);
  EXPECT_NEAR(arc.center.x, 10, kEps);
  EXPECT_NEAR(arc.center.y, 5, kEps);
  EXPECT_NEAR(arc.center.z, 7, kEps);
  EXPECT_NEAR(arc.radius, 5, kEps);
  EXPECT_NEAR(arc.startAngle, 270, 1e-9);
  EXPECT_NEAR(arc.endAngle, 90, 1e-9);
  EXPECT_EQ(arc.layer, Name("JMD"));
  EXPECT_EQ(arc.color, 3);
  // Equal total length shows that no segment was lost, doubled or bent the wrong way round its
  // circle.
  double total = 0;
  for (auto& e : pieces) total += length(*e);
  EXPECT_NEAR(total, length(p), 1e-9);

  // a clockwise bulge gives an arc that runs the other way
  LwPolyline cw;
  // Bulge -1 is a half circle, here with centre (5, 0) and radius 5. The path leaves at 180
  // degrees and ends at 0, so the stored arc goes from 0 to 180.
  cw.points = {{0, 0}, {10, 0}};
  cw.setBulge(0, -1);
  auto arcs = explode(cw, d);
  auto& a2 = static_cast<Arc&>(*arcs[0]);
  EXPECT_NEAR(a2.startAngle, 0, 1e-9);
  EXPECT_NEAR(a2.endAngle, 180, 1e-9);
}

TEST(Explode, ExplodeInsertTakesLayerAndColourForLayerZeroAndByBlock) {
  Drawing d;
  BlockDef& b = d.addBlock("TREE", {1, 1, 0});
  // The circle's centre is the block's base point, so it lands on the insertion point whatever the
  // scale and rotation; only its radius doubles.
  d.addToBlock(b, std::make_unique<Circle>(Point3{1, 1, 0}, 0.5));
  auto ln = std::make_unique<Line>(Point3{1, 0.5, 0}, Point3{1, 0, 0});
  // A layer of its own with a ByBlock colour shows that the two are resolved separately.
  ln->layer = "FIXED";
  ln->color = kColorByBlock;
  d.addToBlock(b, std::move(ln));
  Insert ins;
  ins.blockName = "TREE";
  ins.insertion = {10, 10, 0};
  ins.xScale = ins.yScale = 2;
  ins.rotation = 90;
  ins.layer = "ZB";
  ins.color = 5;
  auto pieces = explode(ins, d);
  ASSERT_EQ(pieces.size(), 2u);
  auto& c = static_cast<Circle&>(*pieces[0]);
  EXPECT_NEAR(c.center.x, 10, kEps);
  EXPECT_NEAR(c.radius, 1, kEps);
  EXPECT_EQ(c.layer, Name("ZB"));
  auto& l = static_cast<Line&>(*pieces[1]);
  EXPECT_EQ(l.layer, Name("FIXED"));
  EXPECT_EQ(l.color, 5);
  EXPECT_NEAR(l.start.x, 11, kEps);  // (0, -0.5) * 2 turned by 90 degrees
  EXPECT_NEAR(l.start.y, 10, kEps);
}

}  // namespace
}  // namespace dravik::cad
