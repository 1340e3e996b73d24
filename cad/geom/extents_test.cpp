// Bounding boxes that depend on more than the entity itself: block
// references and wipeouts.
#include <gtest/gtest.h>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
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

}  // namespace
}  // namespace dravik::cad
