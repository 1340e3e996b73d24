// Regions: made from curves, combined, measured; areas against closed
// forms to 1e-6 relative.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "cad/dxf/region_sat.h"
#include "cad/geom/explode.h"
#include "cad/geom/measure.h"
#include "cad/geom/region_kept.h"
#include "cad/geom/region_ops.h"
#include "cad/geom/transform.h"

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

// Each kind of curve that cannot bound a region is refused with the reason,
// and the call makes no region at all, not even of the good curves beside.
TEST(Regions, WhatCannotMakeARegionSaysWhy) {
  Line a({0, 0, 0}, {10, 0, 0}), b({10, 0, 0}, {10, 10, 0});
  LwPolyline bow;
  bow.points = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  bow.closed = true;
  RawEntity spline("SPLINE");
  Text text;
  LwPolyline lone;
  lone.points = {{3, 3}};
  lone.closed = true;
  Polyline mesh;
  mesh.flags = Polyline::kIsMesh;
  mesh.vertices.resize(4);
  // An area beyond any double.
  LwPolyline vast;
  const double m = std::numeric_limits<double>::max();
  vast.points = {{-m, -m}, {m, -m}, {m, m}, {-m, m}};
  vast.closed = true;
  const LwPolyline good = square(20, 20, 5);
  const struct {
    const char* what;
    std::vector<const Entity*> curves;
    std::string error;
  } cases[] = {
      {"lines left open", {&good, &a, &b}, "曲线不能首尾相连成闭合的环，不能生成面域"},
      {"a loop crossing itself", {&good, &bow}, "图形自相交或没有面积，不能生成面域"},
      {"an area beyond any double", {&vast}, "图形自相交或没有面积，不能生成面域"},
      {"a spline", {&good, &spline}, "不能由 AcDbSpline 生成面域"},
      {"a text", {&text}, "不能由 AcDbText 生成面域"},
      {"a polyline of one vertex", {&lone}, "多段线的顶点少于两个，不能生成面域"},
      {"a mesh", {&mesh}, "网格不能生成面域"},
      {"nothing", {}, "没有封闭的边界"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RegionResult r = makeRegions(c.curves);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(r.regions.empty());
  }
}

// A ring of few corners is found simple without GEOS when it certainly
// is; every ring that is not, or that the quick look cannot tell, must
// still get GEOS's verdict.
TEST(Regions, RingsOfFewCornersGetTheSameVerdictWhicheverCheckTakesThem) {
  struct Case {
    const char* what;
    std::vector<Point2> corners;
    double area;  // 0: no region
  } cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
      {"triangle", {{0, 0}, {10, 0}, {0, 10}}, 50},
      {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 300},
      {"a corner on a straight run", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
      {"a corner given twice", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
      {"a corner touching an edge", {{0, 0}, {10, 0}, {10, 10}, {5, 0.0}, {0, 10}}, 0},
      {"crossing itself", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0},
      {"touching itself at a corner", {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}, 0},
      {"a spike out and back", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {-5, 5}, {0, 5}}, 0},
      {"flat", {{0, 0}, {10, 0}, {5, 0}}, 0},
      {"edges meeting far from their corners", {{0, 0}, {10, 0}, {10, 10}, {2, -1}, {0, 10}}, 0},
  };
  for (const Case& c : cases) {
    LwPolyline p;
    p.points = c.corners;
    p.closed = true;
    RegionResult r = makeRegions({&p});
    if (c.area == 0) {
      EXPECT_NE(r.error, "") << c.what;
      continue;
    }
    ASSERT_EQ(r.error, "") << c.what;
    ASSERT_EQ(r.regions.size(), 1u) << c.what;
    expectRelative(area(*r.regions[0]), c.area, 1e-12);
  }
}

TEST(Regions, SubtractingEverythingLeavesAnEmptyRegion) {
  auto r = regionOf(square(0, 0, 10));
  auto big = regionOf(square(-5, -5, 30));
  ASSERT_TRUE(regionBoolean(*r, *big, BooleanOp::Subtraction));
  EXPECT_TRUE(r->faces.empty());
  EXPECT_EQ(area(*r), 0);
}

// The growing union of a jagged row of squares soon has more vertices
// than an operand rebuilt for every operation: it is reused from the last
// result, and must be what the region's faces say.
TEST(Regions, ARegionUnitedStepByStepHasTheAreaOfAllItsParts) {
  auto row = regionOf(square(0, 0, 10));
  for (int i = 1; i < 40; ++i) {
    auto next = regionOf(square(10 * i, (i % 2) * 5, 10));
    ASSERT_TRUE(regionBoolean(*row, *next, BooleanOp::Union));
    ASSERT_EQ(row->faces.size(), 1u);
    expectRelative(area(*row), 100.0 * (i + 1), 1e-12);
  }
  EXPECT_GT(row->faces[0].outer.size(), 100u);
  // A different region of as many vertices in between is its own.
  auto other = regionOf(square(0, 0, 10));
  for (int i = 1; i < 30; ++i)
    ASSERT_TRUE(regionBoolean(*other, *regionOf(square((i % 2) * 5, 10 * i, 10)), BooleanOp::Union));
  expectRelative(area(*other), 3000, 1e-12);
  // The first ten squares taken away, then the row cut to its last five.
  ASSERT_TRUE(regionBoolean(*row, *regionOf(square(-1, -1, 101)), BooleanOp::Subtraction));
  expectRelative(area(*row), 3000, 1e-12);
  ASSERT_TRUE(regionBoolean(*row, *regionOf(square(350, -100, 300)), BooleanOp::Intersection));
  expectRelative(area(*row), 500, 1e-12);
}

// An outer line of many vertices, a comb, clipped with one small parcel
// after another as the clip does it (a fresh copy each time): squares on
// a tooth, squares over two teeth, squares that meet the spine, large
// parcels over many teeth, wherever they lie against the pieces the outer
// line is cut into; and subtracted from parcels the same way.
// An outer line as a comb: a spine left of x -5 and `teeth` teeth, one per
// row of 10, from 2 to 8 up the row and reaching to x 405.
LwPolyline combOf(int teeth) {
  LwPolyline comb;
  comb.points = {{-10, 2}};
  for (int j = 0; j < teeth; ++j) {
    const double y = j * 10.0;
    for (Point2 p : {Point2{-5, y + 2}, {405, y + 2}, {405, y + 8}, {-5, y + 8}}) comb.points.push_back(p);
  }
  comb.points.push_back({-10, (teeth - 1) * 10.0 + 8});
  comb.closed = true;
  return comb;
}

TEST(Regions, ParcelsClippedOneAfterAnotherToALargeOuterLineKeepTheirArea) {
  constexpr int kTeeth = 40;
  const LwPolyline comb = combOf(kTeeth);
  auto outer = regionOf(comb);
  const double combArea = area(*outer);
  const RegionFaces before = outer->faces;
  struct Case {
    double x, y, size, inside;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < kTeeth; j += 3) cases.push_back({i * 10.0, j * 10.0, 10, 60});   // one tooth
  for (int j = 0; j + 1 < kTeeth; j += 5) cases.push_back({200, j * 10.0 + 5, 10, 60});  // two teeth
  cases.push_back({-12, 0, 10, 5 * 8 + 3 * 6});    // the spine over y 2..10, the first tooth to x -2
  cases.push_back({0, 5, 10, 60});                 // two teeth joined left of the box, by the spine
  cases.push_back({0, 0, 100, 100 * 6 * 10});      // ten teeth
  cases.push_back({150, 120, 100, 100 * 6 * 10});  // ten teeth, off the lines the pieces are cut on
  cases.push_back({350, 300, 100, 55 * 6 * 10});   // ten teeth to their ends at x 405
  for (const Case& c : cases) {
    auto copy = std::unique_ptr<Region>(static_cast<Region*>(outer->clone().release()));
    ASSERT_TRUE(regionBoolean(*copy, *regionOf(square(c.x, c.y, c.size)), BooleanOp::Intersection));
    expectRelative(area(*copy), c.inside, 1e-12);
    auto parcel = regionOf(square(c.x, c.y, c.size));
    ASSERT_TRUE(regionBoolean(*parcel, *outer, BooleanOp::Subtraction));
    expectRelative(area(*parcel), c.size * c.size - c.inside, 1e-12);
  }
  EXPECT_TRUE(outer->faces == before.get()) << "the outer line's region is not changed";
  expectRelative(area(*outer), combArea, 1e-15);
}

// The same outer line clipped again in another drawing (a region of its
// own, equal vertex for vertex) is served by the geometry kept from the
// first, which from then on shares the second's faces: its copies, one per
// parcel, are known by their faces without a look at every vertex.
TEST(Regions, TheSameOuterLineMadeAgainUsesTheKeptGeometryAndSharesItsFaces) {
  const LwPolyline comb = combOf(20);
  auto first = regionOf(comb), second = regionOf(comb);
  ASSERT_FALSE(first->faces.sharedWith(second->faces));
  auto clip = [](const Region& outer, double x, double y) {
    auto copy = std::unique_ptr<Region>(static_cast<Region*>(outer.clone().release()));
    EXPECT_TRUE(regionBoolean(*copy, *regionOf(square(x, y, 10)), BooleanOp::Intersection));
    return area(*copy);
  };
  expectRelative(clip(*first, 100, 0), 60, 1e-12);
  const geosbridge::KeptOperand& kept = geosbridge::keptOperand();
  ASSERT_TRUE(kept.faces.sharedWith(first->faces));
  const GEOSGeometry* geometry = kept.geom.get();
  for (int j = 0; j < 3; ++j) {
    expectRelative(clip(*second, 50, j * 10.0), 60, 1e-12);
    EXPECT_TRUE(kept.faces.sharedWith(second->faces)) << "parcel " << j;
    EXPECT_EQ(kept.geom.get(), geometry) << "parcel " << j << ": the geometry is not built again";
  }
  // Another outline is not taken for it.
  auto other = regionOf(combOf(21));
  expectRelative(clip(*other, 50, 200), 60, 1e-12);
  EXPECT_TRUE(kept.faces.sharedWith(other->faces));
  EXPECT_NE(kept.geom.get(), geometry);
}

// Parcels cut back to a large outer line, without GEOS's overlay where it
// can be done without (a parcel of a few straight sides that turn one way,
// and the outer line cut to the parcel's box), against GEOS's own
// intersection of the whole outer line with the parcel.  The outer line is
// a comb turned by 30 degrees, so that parcels meet its edges aslant;
// parcels lie on one tooth, on two joined beyond the parcel by the spine,
// on the spine and off the comb, and are squares, diamonds, triangles,
// hexagons and (left to GEOS) L shapes.
TEST(Regions, ParcelsClippedToATurnedOuterLineHaveTheAreasGeosGives) {
  constexpr int kTeeth = 30;
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  auto turned = [&](Point2 p) { return Point2{p.x * c - p.y * s, p.x * s + p.y * c}; };
  LwPolyline comb;
  comb.points = {turned({-10, 2})};
  for (int j = 0; j < kTeeth; ++j) {
    const double y = j * 10.0;
    for (Point2 p : {Point2{-5, y + 2}, {305, y + 2}, {305, y + 8}, {-5, y + 8}}) comb.points.push_back(turned(p));
  }
  comb.points.push_back(turned({-10, (kTeeth - 1) * 10.0 + 8}));
  comb.closed = true;
  auto outer = regionOf(comb);

  const std::vector<std::pair<const char*, std::vector<Point2>>> shapes = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"diamond", {{5, -2}, {12, 5}, {5, 12}, {-2, 5}}},
      {"triangle, clockwise", {{0, 0}, {4, 11}, {11, 3}}},
      {"hexagon", {{3, 0}, {9, 0}, {12, 5}, {9, 10}, {3, 10}, {0, 5}}},
      {"L shape", {{0, 0}, {12, 0}, {12, 4}, {4, 4}, {4, 12}, {0, 12}}},
  };
  GEOSContextHandle_t h = GEOS_init_r();
  auto polygon = [&](const std::vector<Point2>& pts) {
    std::vector<double> xy;
    for (Point2 p : pts) xy.insert(xy.end(), {p.x, p.y});
    xy.insert(xy.end(), {pts[0].x, pts[0].y});
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  };
  GEOSGeometry* whole = polygon(comb.points);
  for (const auto& [what, corners] : shapes) {
    int cut = 0;
    for (double x = -160; x < 280; x += 17.3)
      for (double y = -10; y < 420; y += 13.1) {
        LwPolyline parcel;
        for (Point2 p : corners) parcel.points.push_back({x + p.x, y + p.y});
        parcel.closed = true;
        GEOSGeometry* theirs = polygon(parcel.points);
        GEOSGeometry* inside = GEOSIntersection_r(h, whole, theirs);
        double want = 0;
        GEOSArea_r(h, inside, &want);
        const std::size_t pieces = want > 0 ? static_cast<std::size_t>(GEOSGetNumGeometries_r(h, inside)) : 0;
        GEOSGeom_destroy_r(h, inside);
        GEOSGeom_destroy_r(h, theirs);
        auto copy = std::unique_ptr<Region>(static_cast<Region*>(outer->clone().release()));
        ASSERT_TRUE(regionBoolean(*copy, *regionOf(parcel), BooleanOp::Intersection)) << what << " " << x << " " << y;
        EXPECT_NEAR(area(*copy), want, 1e-9 * 100) << what << " " << x << " " << y;
        EXPECT_EQ(copy->faces.size(), pieces) << what << " " << x << " " << y;
        cut += want > 0 && want < area(*regionOf(parcel));
      }
    EXPECT_GT(cut, 150) << what;  // most parcels are cut, not wholly in or out
  }
  // A star turns the same way at every corner but crosses itself: it is
  // no convex parcel, and GEOS repairs it before the overlay, as any
  // operand it is not sure of.
  std::vector<Point2> star;
  for (int k = 0; k < 5; ++k) {
    const double a = kPi / 2 + k * 4 * kPi / 5;
    star.push_back(turned({100 + 8 * std::cos(a), 54 + 8 * std::sin(a)}));
  }
  Region starRegion;
  Ring starRing;
  for (Point2 p : star) starRing.push_back({p, 0.0});
  starRegion.faces = std::vector<RegionFace>{{starRing, {}}};
  GEOSGeometry* theirs = polygon(star);
  GEOSGeometry* repaired = GEOSMakeValid_r(h, theirs);
  GEOSGeometry* inside = GEOSIntersection_r(h, whole, repaired);
  double want = 0;
  GEOSArea_r(h, inside, &want);
  for (GEOSGeometry* g : {inside, repaired, theirs}) GEOSGeom_destroy_r(h, g);
  auto copy = std::unique_ptr<Region>(static_cast<Region*>(outer->clone().release()));
  ASSERT_TRUE(regionBoolean(*copy, starRegion, BooleanOp::Intersection));
  EXPECT_GT(want, 10);
  EXPECT_NEAR(area(*copy), want, 1e-9 * 100) << "a star";

  GEOSGeom_destroy_r(h, whole);
  GEOS_finish_r(h);
}

// A copy shares its source's faces until either changes; a change of one
// is never seen in the other, and drops the check the faces carried.
TEST(Regions, ACopyChangedLeavesItsSourceAlone) {
  auto source = regionOf(square(0, 0, 10));
  EXPECT_TRUE(source->faces.knownValid());
  auto copy = std::unique_ptr<Region>(static_cast<Region*>(source->clone().release()));
  EXPECT_TRUE(copy->faces.sharedWith(source->faces));
  EXPECT_TRUE(copy->faces.knownValid());
  ASSERT_TRUE(transform(*copy, Affine2::translation({0, 0, 0}, {100, 0, 0})));
  EXPECT_FALSE(copy->faces.sharedWith(source->faces));
  EXPECT_FALSE(copy->faces.knownValid());
  EXPECT_EQ(source->faces[0].outer[0].p, (Point2{0, 0}));
  EXPECT_EQ(copy->faces[0].outer[0].p, (Point2{100, 0}));

  auto again = std::unique_ptr<Region>(static_cast<Region*>(source->clone().release()));
  ASSERT_TRUE(regionBoolean(*again, *regionOf(square(5, 5, 10)), BooleanOp::Union));
  expectRelative(area(*again), 175, 1e-12);
  expectRelative(area(*source), 100, 1e-12);
  ASSERT_EQ(source->faces[0].outer.size(), 4u);
}

// The union of many regions at once: parcels that share their edges vertex
// for vertex are united by dropping those edges; every other arrangement
// (overlaps, an edge met by two shorter ones, the same parcel twice, one
// inside another) must come out as the overlay makes it.
TEST(Regions, UnitingManyRegionsAtOnceWhateverTheirArrangement) {
  struct Square {
    double x, y, s;
  };
  struct Case {
    const char* name;
    std::vector<Square> squares;
    double area;
    std::size_t faces, holes;
  };
  std::vector<Square> ring;  // eight squares around an empty middle
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != 1 || j != 1) ring.push_back({i * 10.0, j * 10.0, 10});
  const Case cases[] = {
      {"a block sharing edges", {{0, 0, 10}, {10, 0, 10}, {0, 10, 10}, {10, 10, 10}}, 400, 1, 0},
      {"around a hole", ring, 800, 1, 1},
      {"overlapping", {{0, 0, 10}, {5, 5, 10}}, 175, 1, 0},
      {"an edge met by two shorter ones", {{0, 0, 10}, {10, 0, 5}, {10, 5, 5}}, 150, 1, 0},
      {"the same parcel twice", {{0, 0, 10}, {0, 0, 10}}, 100, 1, 0},
      {"one inside another", {{0, 0, 10}, {2, 2, 3}}, 100, 1, 0},
      {"apart", {{0, 0, 10}, {20, 0, 10}}, 200, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = regionOf(square(c.squares[0].x, c.squares[0].y, c.squares[0].s));
    std::vector<std::unique_ptr<Region>> rest;
    std::vector<const Region*> others;
    for (std::size_t i = 1; i < c.squares.size(); ++i) {
      rest.push_back(regionOf(square(c.squares[i].x, c.squares[i].y, c.squares[i].s)));
      others.push_back(rest.back().get());
    }
    ASSERT_TRUE(regionUnion(*first, others));
    expectRelative(area(*first), c.area, 1e-12);
    ASSERT_EQ(first->faces.size(), c.faces);
    std::size_t holes = 0;
    for (const RegionFace& f : first->faces) holes += f.holes.size();
    EXPECT_EQ(holes, c.holes);
  }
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

namespace dravik::cad {
namespace {

// A region as the CAD writes it: a 10 x 10 square at z = 3 with a hole of
// radius 2, in ACIS 7.0 text, encoded line by line.
const char* const kSquareWithHoleSat[] = {
    "700 0 1 0",
    "@8 Autodesk @12 ACIS 7.0 NT @24 Sat Dec 12 07:02:45 2020",
    "1 9.9999999999999995e-007 1e-010",
    "body $-1 -1 $-1 $1 $-1 $-1 #",
    "lump $-1 -1 $-1 $-1 $2 $0 #",
    "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #",
    "face $-1 -1 $-1 $-1 $4 $2 $-1 $5 forward double out #",
    "loop $-1 -1 $-1 $6 $7 $3 #",
    "plane-surface $-1 -1 $-1 0 0 3 0 0 1 1 0 0 forward_v I I I I #",
    "loop $-1 -1 $-1 $-1 $8 $3 #",
    "coedge $-1 -1 $-1 $9 $11 $-1 $12 forward $4 $-1 #",
    "coedge $-1 -1 $-1 $8 $8 $-1 $13 forward $6 $-1 #",
    "coedge $-1 -1 $-1 $10 $7 $-1 $14 forward $4 $-1 #",
    "coedge $-1 -1 $-1 $11 $9 $-1 $15 forward $4 $-1 #",
    "coedge $-1 -1 $-1 $7 $10 $-1 $16 forward $4 $-1 #",
    "edge $-1 -1 $-1 $17 0 $18 10 $7 $21 forward @7 unknown #",
    "edge $-1 -1 $-1 $19 0 $19 6.2831853071795862 $8 $22 reversed @7 unknown #",
    "edge $-1 -1 $-1 $18 0 $20 10 $9 $23 forward @7 unknown #",
    "edge $-1 -1 $-1 $20 0 $24 10 $10 $25 forward @7 unknown #",
    "edge $-1 -1 $-1 $24 0 $17 10 $11 $26 forward @7 unknown #",
    "vertex $-1 -1 $-1 $12 $27 #",
    "vertex $-1 -1 $-1 $12 $28 #",
    "vertex $-1 -1 $-1 $13 $29 #",
    "vertex $-1 -1 $-1 $14 $30 #",
    "straight-curve $-1 -1 $-1 0 0 3 1 0 0 I I #",
    "ellipse-curve $-1 -1 $-1 5 5 3 0 0 1 2 0 0 1 I I #",
    "straight-curve $-1 -1 $-1 10 0 3 0 1 0 I I #",
    "vertex $-1 -1 $-1 $15 $31 #",
    "straight-curve $-1 -1 $-1 10 10 3 -1 0 0 I I #",
    "straight-curve $-1 -1 $-1 0 10 3 0 -1 0 I I #",
    "point $-1 -1 $-1 0 0 3 #",
    "point $-1 -1 $-1 10 0 3 #",
    "point $-1 -1 $-1 7 5 3 #",
    "point $-1 -1 $-1 10 10 3 #",
    "point $-1 -1 $-1 0 10 3 #",
    "End-of-ACIS-data",
};

std::string regionDxf(bool spline) {
  std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nREGION\n5\n30\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbModelerGeometry\n70\n1\n";
  for (const char* line : kSquareWithHoleSat) {
    std::string l = line;
    if (spline && l.rfind("straight-curve $-1 -1 $-1 0 0 3", 0) == 0) l = "intcurve-curve $-1 -1 $-1 forward #";
    text += "1\n" + satCode(l) + "\n";
  }
  return text + "0\nENDSEC\n0\nEOF\n";
}

TEST(Regions, RegionsOfTheCadKeepTheirModellerDataAndGetTheirOutline) {
  std::unique_ptr<Drawing> d = readDxfString(regionDxf(false));
  auto& r = static_cast<Region&>(d->modelSpace()[0]);
  ASSERT_TRUE(r.geometryKnown);
  EXPECT_NEAR(area(r), 100 - 4 * kPi, 1e-9);
  EXPECT_EQ(r.elevation, 3);
  ASSERT_EQ(r.faces.size(), 1u);
  ASSERT_EQ(r.faces[0].holes.size(), 1u);
  Point2 c = regionCentroid(r);
  EXPECT_NEAR(c.x, 5, 1e-9);
  // saved unchanged: the modeller data is written back as read
  std::string out = writeDxfString(*d);
  EXPECT_NE(out.find(satCode("ellipse-curve $-1 -1 $-1 5 5 3 0 0 1 2 0 0 1 I I #")), std::string::npos);
  EXPECT_EQ(out.find("DRAVIK_REGION"), std::string::npos);

  // a curve the database does not read: the region is kept, its outline
  // unknown, and Boolean refuses it
  std::unique_ptr<Drawing> s = readDxfString(regionDxf(true));
  auto& rs = static_cast<Region&>(s->modelSpace()[0]);
  EXPECT_FALSE(rs.geometryKnown);
  EXPECT_FALSE(regionBoolean(rs, r, BooleanOp::Union));
}

}  // namespace
}  // namespace dravik::cad
