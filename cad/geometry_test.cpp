// Geometry of entities: boxes, areas and lengths against closed forms,
// transformations, offset and explode.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/drawing.h"
#include "cad/entities.h"
#include "cad/geometry.h"

namespace dravik::cad {
namespace {

constexpr double kEps = 1e-9;

// A stadium: 10 x 10 square whose right and left sides are half circles
// bulging outwards (radius 5).
LwPolyline stadium() {
    LwPolyline p;
    p.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    p.setBulge(1, 1);  // (10,0) -> (10,10), counter-clockwise half circle to the right
    p.setBulge(3, 1);  // (0,10) -> (0,0)
    p.closed = true;
    return p;
}

TEST(Geometry, BulgeAwareAreaLengthAndBox) {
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

TEST(Geometry, CirclesAndArcs) {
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

TEST(Geometry, TextExtentModel) {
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

TEST(Geometry, InsertBoxUsesTheBlock) {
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

TEST(Geometry, TransformsAsTheAutomationInterface) {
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
    EXPECT_NEAR(after.min.x - before.min.x, 1, kEps);
    EXPECT_NEAR(after.min.y - before.min.y, 2, kEps);

    LwPolyline p = stadium();
    p.setWidth(0, 1, 1);
    scaleEntity(p, {0, 0, 0}, 2);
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
    EXPECT_FALSE(rotate(ellipse, {0, 0, 0}, 1));
}

TEST(Geometry, OffsetToTheRightOfTheDirection) {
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

TEST(Geometry, ExplodePolylineIntoLinesAndArcs) {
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
    double total = 0;
    for (auto& e : pieces) total += length(*e);
    EXPECT_NEAR(total, length(p), 1e-9);

    // a clockwise bulge gives an arc that runs the other way
    LwPolyline cw;
    cw.points = {{0, 0}, {10, 0}};
    cw.setBulge(0, -1);
    auto arcs = explode(cw, d);
    auto& a2 = static_cast<Arc&>(*arcs[0]);
    EXPECT_NEAR(a2.startAngle, 0, 1e-9);
    EXPECT_NEAR(a2.endAngle, 180, 1e-9);
}

TEST(Geometry, ExplodeInsertTakesLayerAndColourForLayerZeroAndByBlock) {
    Drawing d;
    BlockDef& b = d.addBlock("TREE", {1, 1, 0});
    d.addToBlock(b, std::make_unique<Circle>(Point3{1, 1, 0}, 0.5));
    auto ln = std::make_unique<Line>(Point3{1, 0.5, 0}, Point3{1, 0, 0});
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

namespace dravik::cad {
namespace {

TEST(Geometry, WipeoutCoversItsPolygon) {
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
