// Regions: made from curves, combined, measured; areas against closed
// forms to 1e-6 relative.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/drawing.h"
#include "cad/dxf_io.h"
#include "cad/entities.h"
#include "cad/geometry.h"
#include "cad/region_ops.h"

namespace dravik::cad {
namespace {

std::unique_ptr<Region> regionOf(const Entity& e) {
    RegionResult r = makeRegions({&e});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.regions.size(), 1u);
    return r.regions.empty() ? nullptr : std::move(r.regions[0]);
}

LwPolyline square(double x0, double y0, double s) {
    LwPolyline p;
    p.points = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
    p.closed = true;
    return p;
}

void expectRelative(double got, double want, double rel = 1e-6) {
    EXPECT_NEAR(got, want, std::fabs(want) * rel) << "relative error " << (got - want) / want;
}

int arcCount(const Region& r) {
    int n = 0;
    for (const RegionFace& f : r.faces) {
        for (const BulgeVertex& v : f.outer) n += v.bulge != 0;
        for (const Ring& h : f.holes)
            for (const BulgeVertex& v : h) n += v.bulge != 0;
    }
    return n;
}

TEST(Regions, UnionOfTwoCirclesIsExactAndKeepsArcs) {
    double r = 10, d = 12;  // centres 12 apart
    Circle a({0, 0, 0}, r), b({d, 0, 0}, r);
    auto ra = regionOf(a), rb = regionOf(b);
    expectRelative(area(*ra), kPi * r * r, 1e-12);
    ASSERT_TRUE(regionBoolean(*ra, *rb, BooleanOp::Union));
    // lens of two equal circles: 2 r^2 acos(d/2r) - (d/2) sqrt(4r^2 - d^2)
    double lens = 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
    expectRelative(area(*ra), 2 * kPi * r * r - lens);
    ASSERT_EQ(ra->faces.size(), 1u);
    EXPECT_EQ(ra->faces[0].outer.size(), 2u);  // two arcs meeting at the two crossings
    EXPECT_EQ(arcCount(*ra), 2);
    Point2 c = regionCentroid(*ra);
    EXPECT_NEAR(c.x, d / 2, 1e-6);
    EXPECT_NEAR(c.y, 0, 1e-6);
    // explode gives the two arcs
    Drawing dr;
    auto pieces = explode(*ra, dr);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->type(), EntityType::Arc);
}

TEST(Regions, SquareWithACircularHole) {
    LwPolyline sq = square(0, 0, 100);
    Circle hole({50, 40, 0}, 20);
    auto r = regionOf(sq);
    auto h = regionOf(hole);
    ASSERT_TRUE(regionBoolean(*r, *h, BooleanOp::Subtraction));
    expectRelative(area(*r), 10000 - kPi * 400);
    ASSERT_EQ(r->faces.size(), 1u);
    ASSERT_EQ(r->faces[0].holes.size(), 1u);
    // centroid: (A c - a h) / (A - a)
    Point2 c = regionCentroid(*r);
    double A = 10000, a = kPi * 400;
    EXPECT_NEAR(c.y, (A * 50 - a * 40) / (A - a), 1e-6);
    EXPECT_NEAR(c.x, 50, 1e-6);
}

TEST(Regions, QuarterCircleFromAnIntersection) {
    // circle centred at the square's corner: a quarter circle remains
    LwPolyline sq = square(0, 0, 50);
    Circle c({0, 0, 0}, 20);
    auto r = regionOf(sq);
    auto rc = regionOf(c);
    ASSERT_TRUE(regionBoolean(*r, *rc, BooleanOp::Intersection));
    expectRelative(area(*r), kPi * 400 / 4);
    Point2 g = regionCentroid(*r);
    expectRelative(g.x, 4 * 20 / (3 * kPi), 1e-6);
    expectRelative(g.y, 4 * 20 / (3 * kPi), 1e-6);
    EXPECT_EQ(arcCount(*r), 1);
}

TEST(Regions, BulgedPolylinesKeepTheirAreaThroughAnOverlay) {
    LwPolyline p;
    p.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    p.setBulge(1, 1);
    p.setBulge(3, 1);
    p.closed = true;
    auto r = regionOf(p);
    expectRelative(area(*r), 100 + 25 * kPi, 1e-12);
    LwPolyline far = square(100, 100, 1);
    auto rf = regionOf(far);
    ASSERT_TRUE(regionBoolean(*r, *rf, BooleanOp::Union));
    ASSERT_EQ(r->faces.size(), 2u);  // disjoint: two areas
    expectRelative(area(*r), 101 + 25 * kPi);
    Drawing d;
    auto parts = explode(*r, d);
    ASSERT_EQ(parts.size(), 2u);  // one region per area
    EXPECT_EQ(parts[0]->type(), EntityType::Region);
}

TEST(Regions, LinesAndArcsInAnyOrderAndDirectionMakeALoop) {
    // a D shape: diameter line and half circle, given reversed and shuffled
    Line l1({10, 0, 0}, {-10, 0, 0});
    Arc half({0, 0, 0}, 10, 0, 180);
    RegionResult r = makeRegions({&half, &l1});
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.regions.size(), 1u);
    expectRelative(area(*r.regions[0]), kPi * 50, 1e-12);

    Line a({0, 0, 0}, {10, 0, 0}), b({10, 0, 0}, {10, 10, 0}), c({0, 10, 0}, {10, 10, 0}), e({0, 10, 0}, {0, 0, 0});
    r = makeRegions({&c, &a, &e, &b});
    ASSERT_EQ(r.error, "");
    expectRelative(area(*r.regions[0]), 100, 1e-12);
}

TEST(Regions, WhatCannotMakeARegion) {
    Line a({0, 0, 0}, {10, 0, 0}), b({10, 0, 0}, {10, 10, 0});
    EXPECT_NE(makeRegions({&a, &b}).error, "");  // open
    LwPolyline bow;
    bow.points = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    bow.closed = true;
    RegionResult r = makeRegions({&bow});
    EXPECT_NE(r.error, "");  // crosses itself
    EXPECT_TRUE(r.regions.empty());
    RawEntity spline("SPLINE");
    EXPECT_NE(makeRegions({&spline}).error, "");
}

TEST(Regions, SubtractingEverythingLeavesAnEmptyRegion) {
    auto r = regionOf(square(0, 0, 10));
    auto big = regionOf(square(-5, -5, 30));
    ASSERT_TRUE(regionBoolean(*r, *big, BooleanOp::Subtraction));
    EXPECT_TRUE(r->faces.empty());
    EXPECT_EQ(area(*r), 0);
}

TEST(Regions, OurRegionsSurviveSaveAndLoad) {
    Drawing d;
    auto r = regionOf(square(0, 0, 100));
    Circle hole({50, 50, 0}, 10);
    ASSERT_TRUE(regionBoolean(*r, *regionOf(hole), BooleanOp::Subtraction));
    double a = area(*r);
    Region& added = d.add(std::move(r));
    std::unique_ptr<Drawing> back = readDxfString(writeDxfString(d));
    auto& rr = static_cast<Region&>(*back->entityByHandle(added.handle));
    EXPECT_TRUE(rr.geometryKnown);
    EXPECT_NEAR(area(rr), a, 1e-9);
    EXPECT_TRUE(rr.xdata.empty());  // our outline record is not the user's xdata
}

}  // namespace
}  // namespace dravik::cad
