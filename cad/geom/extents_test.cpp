// Bounding boxes that depend on more than the entity itself: block
// references and wipeouts.
#include <gtest/gtest.h>

#include "cad/cad_testutil.h"
#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/geom/explode.h"
#include "cad/geom/extents.h"

namespace dravik::cad {
namespace {

constexpr double kEps = 1e-9;

TEST(Extents, InsertBoxUsesTheBlock) {
  Drawing d;
  BlockDef& b = d.addBlock("TREE", {1, 1, 0});
  d.addToBlock(b, std::make_unique<Circle>(Point3{1, 1, 0}, 0.5));
  Insert ins;
  ins.blockName = "TREE";
  ins.insertion = {10, 10, 0};
  ins.xScale = ins.yScale = 2;
  Box box = boundingBox(ins, &d);
  EXPECT_NEAR(box.min.x, 9, kEps);
  EXPECT_NEAR(box.max.y, 11, kEps);
}

TEST(Extents, WipeoutCoversItsPolygon) {
  std::vector<Point2> poly{{10, 20}, {30, 20}, {30, 25}, {10, 25}};
  std::unique_ptr<Image> w = makeWipeout(poly);
  EXPECT_EQ(w->objectName(), "AcDbWipeout");
  std::vector<Point3> b = w->boundary();
  ASSERT_EQ(b.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(b[i].x, poly[i].x, 1e-9);
    EXPECT_NEAR(b[i].y, poly[i].y, 1e-9);
  }
  Box box = boundingBox(*w);
  EXPECT_NEAR(box.min.x, 10, 1e-9);
  EXPECT_NEAR(box.max.y, 25, 1e-9);
}

// A chain of blocks each inserting the next one step to the right, the
// last holding a unit square's diagonal; model space inserts the first.
void nestingChain(Drawing& d, int depth) {
  for (int i = depth - 1; i >= 0; --i) {
    BlockDef& b = d.addBlock("N" + std::to_string(i));
    if (i == depth - 1) {
      d.addToBlock(b, std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 1, 0}));
      continue;
    }
    auto ins = std::make_unique<Insert>();
    ins->blockName = "N" + std::to_string(i + 1);
    ins->insertion = {1, 0, 0};
    d.addToBlock(b, std::move(ins));
  }
  auto top = std::make_unique<Insert>();
  top->blockName = "N0";
  d.add(std::move(top));
}

// The whole chain's extent, wherever it is asked for: the box of the
// insert, the drawing's extents, a selection at the far end.
void expectChainMeasured(const Drawing& d, int depth) {
  const Entity& top = d.modelSpace()[0];
  const Box box = boundingBox(top, &d);
  EXPECT_NEAR(box.min.x, depth - 1, kEps);
  EXPECT_NEAR(box.max.x, depth, kEps);
  EXPECT_NEAR(box.max.y, 1, kEps);
  const Box all = d.extents();
  EXPECT_NEAR(all.min.x, depth - 1, kEps);
  EXPECT_NEAR(all.max.x, depth, kEps);
  const std::vector<Entity*> found = d.query(Box::of2d(depth - 0.5, 0.4, depth - 0.4, 0.6));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &top);
}

// Deeper than any stack holds by recursion (one level's frames take some
// hundred bytes): measured, saved and read back.
TEST(Extents, NestingOfAnyDepthIsMeasuredWithoutRecursion) {
  constexpr int kDepth = 60000;
  Drawing d;
  nestingChain(d, kDepth);
  expectChainMeasured(d, kDepth);
  // exploding the top insert gives the next insert, one level down
  const auto pieces = explode(d.modelSpace()[0], d);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0]->type(), EntityType::Insert);

  std::unique_ptr<Drawing> again = readDxfString(writeDxfString(d));
  expectChainMeasured(*again, kDepth);
}

// A chain as deep as other readers follow: saved, it is read by ezdxf's
// strict reader with nothing for its audit to fix, and by GDAL, which
// draws the chain's one line.
TEST(Extents, NestingChainSavedOpensInOtherReaders) {
  constexpr int kDepth = 40;
  const testsupport::TempDir tmp("dravik_nesting_chain");
  const std::string path = tmp.str() + "/chain.dxf";
  Drawing d;
  nestingChain(d, kDepth);
  writeDxfFile(d, path);
  int rc = 0;
  const std::string audit = testutil::oracle("audit " + path, &rc);
  EXPECT_EQ(rc, 0) << audit;
  EXPECT_EQ(audit.substr(0, audit.find('\n')), "errors 0 fixes 0") << audit;
  const std::string check = testutil::oracle("check " + path, &rc);
  EXPECT_EQ(check.find("refused"), std::string::npos) << check;
  EXPECT_NE(check.find("ezdxf INSERT:1\n"), std::string::npos) << check;
  EXPECT_NE(check.find("gdal features 1\n"), std::string::npos) << check;
}

}  // namespace
}  // namespace dravik::cad
