// Regions wherever the sheet lies: near the origin, in survey coordinates
// (x 500,000, y 2,500,000) and with the zone number in front (x 40,500,000,
// y 3,500,000).  Areas and pieces against GEOS's own (its C API), never
// against sums of ours.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "cad/db/entities.h"
#include "cad/geom/convex_clip.h"
#include "cad/geom/measure.h"
#include "cad/geom/region_ops.h"

namespace dravik::cad {
namespace {

struct Place {
  const char* name;
  double x, y;
};
constexpr Place kPlaces[] = {{"origin", 0, 0}, {"survey", 500000, 2500000}, {"zone-prefixed", 40500000, 3500000}};

std::vector<Point2> Moved(const std::vector<Point2>& pts, const Place& at) {
  std::vector<Point2> out;
  for (Point2 p : pts) out.push_back({p.x + at.x, p.y + at.y});
  return out;
}

LwPolyline Closed(const std::vector<Point2>& pts) {
  LwPolyline p;
  p.points = pts;
  p.closed = true;
  return p;
}

std::unique_ptr<Region> RegionOf(const std::vector<Point2>& pts) {
  LwPolyline p = Closed(pts);
  RegionResult r = makeRegions({&p});
  EXPECT_EQ(r.error, "");
  return r.regions.empty() ? nullptr : std::move(r.regions[0]);
}

std::unique_ptr<Region> CopyOf(const Region& r) {
  return std::unique_ptr<Region>(static_cast<Region*>(r.clone().release()));
}

// GEOS through its C API: the oracle.
class Geos {
 public:
  Geos() : h_(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(h_); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  struct Answer {
    double area = 0;
    int pieces = 0;  // polygons of an area
  };
  // The intersection of two simple polygons; a polygon that is not valid
  // is repaired first, as our regions are.
  Answer Intersection(const std::vector<Point2>& a, const std::vector<Point2>& b) const {
    return Overlay(a, b, GEOSIntersection_r);
  }
  // a op b: GEOSIntersection_r, GEOSDifference_r or GEOSUnion_r.
  Answer Overlay(const std::vector<Point2>& a, const std::vector<Point2>& b,
                 GEOSGeometry* (*op)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*)) const {
    GEOSGeometry* ga = Valid(Polygon(a));
    GEOSGeometry* gb = Valid(Polygon(b));
    GEOSGeometry* both = op(h_, ga, gb);
    Answer out;
    GEOSArea_r(h_, both, &out.area);
    const int n = GEOSGetNumGeometries_r(h_, both);
    for (int i = 0; i < n; ++i) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(h_, both, i);
      double area = 0;
      if (GEOSGeomTypeId_r(h_, part) == GEOS_POLYGON && GEOSArea_r(h_, part, &area) && area > 0) ++out.pieces;
    }
    for (GEOSGeometry* g : {both, ga, gb}) GEOSGeom_destroy_r(h_, g);
    return out;
  }
  double Area(const std::vector<Point2>& a) const {
    GEOSGeometry* g = Polygon(a);
    double area = 0;
    GEOSArea_r(h_, g, &area);
    GEOSGeom_destroy_r(h_, g);
    return area;
  }
  bool Valid(const std::vector<Point2>& a) const {
    GEOSGeometry* g = Polygon(a);
    double area = 0;
    const bool valid = GEOSisValid_r(h_, g) == 1 && GEOSArea_r(h_, g, &area) && area > 0;
    GEOSGeom_destroy_r(h_, g);
    return valid;
  }

 private:
  GEOSGeometry* Polygon(const std::vector<Point2>& pts) const {
    std::vector<double> xy;
    for (Point2 p : pts) xy.insert(xy.end(), {p.x, p.y});
    xy.insert(xy.end(), {pts[0].x, pts[0].y});
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(h_, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
    return GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, seq), nullptr, 0);
  }
  GEOSGeometry* Valid(GEOSGeometry* g) const {
    if (GEOSisValid_r(h_, g) == 1) return g;
    GEOSGeometry* fixed = GEOSMakeValid_r(h_, g);
    GEOSGeom_destroy_r(h_, g);
    return fixed;
  }
  GEOSContextHandle_t h_;
};

// The outer lines of the cases: one of many corners (kept as GEOS geometry
// from parcel to parcel, and cut by the convex clip), one of five (every
// parcel overlaid by GEOS).  Neither has an edge along an axis.
std::vector<Point2> WavyOuterLine() {
  std::vector<Point2> pts;
  for (int k = 0; k < 90; ++k) {
    const double a = 2 * kPi * k / 90 + 0.1;
    const double r = 300 * (1 + 0.15 * std::sin(3 * a));
    pts.push_back({std::round(r * std::cos(a) * 1000) / 1000, std::round(r * std::sin(a) * 1000) / 1000});
  }
  return pts;
}

std::vector<Point2> FiveCornerOuterLine() {
  return {{287.1, 31.4}, {61.2, 297.3}, {-240.7, 178.5}, {-199.6, -223.9}, {150.3, -255.2}};
}

// Both outer lines at each of the places, with their regions.
struct PlacedOuterLine {
  std::string what;  // which line, where
  Place at;
  std::vector<Point2> corners;
  std::unique_ptr<Region> region;
};
std::vector<PlacedOuterLine> PlacedOuterLines() {
  std::vector<PlacedOuterLine> out;
  for (const auto& [kind, line] : {std::pair{"many corners", WavyOuterLine()}, {"five corners", FiveCornerOuterLine()}})
    for (const Place& at : kPlaces) {
      const std::vector<Point2> corners = Moved(line, at);
      out.push_back({std::string(kind) + ", " + at.name, at, corners, RegionOf(corners)});
    }
  return out;
}

Point2 Lerp(Point2 a, Point2 b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Neighbours of an edge a -> b of a counter-clockwise outer line, the next
// edge running on to c, as a village boundary has them: outside sharing
// part of the edge, the whole edge, or only the corner b (in the wedge
// outside both edges); inside along part of it.  Corners on the edge are
// where the edge passes them, rounded as coordinates are.
struct Neighbour {
  const char* what;
  std::vector<Point2> corners;
  bool inside;
};
std::vector<Neighbour> NeighboursOf(Point2 a, Point2 b, Point2 c) {
  auto outward = [](Point2 p, Point2 q) {  // right of p -> q, 12 long
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    return Point2{(q.y - p.y) / len * 12, -(q.x - p.x) / len * 12};
  };
  const Point2 out = outward(a, b), next = outward(b, c);
  auto off = [](Point2 p, Point2 d, double s) { return Point2{p.x + d.x * s, p.y + d.y * s}; };
  const Point2 p0 = Lerp(a, b, 0.23), p1 = Lerp(a, b, 0.71);
  return {
      {"part of an edge", {p0, p1, off(p1, out, 1), off(p0, out, 1)}, false},
      {"the whole edge", {a, Lerp(a, b, 0.5), b, off(Lerp(a, b, 0.5), out, 0.5)}, false},
      {"a corner", {b, off(off(b, out, 1), next, 0.2), off(off(b, out, 0.2), next, 1)}, false},
      {"inside along part of an edge", {p0, off(p0, out, -1), off(p1, out, -1), p1}, true},
  };
}

TEST(RegionsAtThreePlaces, NeighboursSharingAnEdgeOrACornerKeepNothingAndAParcelInsideKeepsAll) {
  const Geos geos;
  for (const PlacedOuterLine& line : PlacedOuterLines()) {
    const std::vector<Point2>& outer = line.corners;
    ASSERT_TRUE(line.region);
    for (std::size_t k = 0; k < outer.size(); ++k)
      for (const Neighbour& n : NeighboursOf(outer[k], outer[(k + 1) % outer.size()], outer[(k + 2) % outer.size()])) {
        SCOPED_TRACE(line.what + ", edge " + std::to_string(k) + ": " + n.what);
        auto parcel = RegionOf(n.corners);
        ASSERT_TRUE(parcel);
        auto inside = CopyOf(*line.region);
        ASSERT_TRUE(regionBoolean(*inside, *parcel, BooleanOp::Intersection));
        if (!n.inside) {
          EXPECT_TRUE(inside->faces.empty()) << area(*inside);
          EXPECT_NEAR(geos.Intersection(outer, n.corners).area, 0, 1e-6);
          continue;
        }
        const double want = geos.Intersection(outer, n.corners).area;
        EXPECT_NEAR(area(*inside), want, 1e-6 * want);
        EXPECT_NEAR(area(*inside), geos.Area(n.corners), 1e-6 * want) << "the parcel is kept whole";
        EXPECT_EQ(inside->faces.size(), 1u);
      }
  }
}

// An outer line with saw teeth whose tips touch the parcel's right side
// from inside: the convex clip keeps the tips, corners of the outer line
// that lie on a side of the parcel.
TEST(RegionsAtThreePlaces, TheConvexClipKeepsCornersOfTheOuterLineThatLieOnASide) {
  const Geos geos;
  for (const Place& at : kPlaces) {
    SCOPED_TRACE(at.name);
    std::vector<Point2> saw = {{-50, -20}};
    for (int k = 0; k <= 40; ++k) saw.push_back({k % 2 ? 10.0 : 6.0, -20 + k * 1.0});  // tips at x = 10
    saw.push_back({-50, 20});
    saw = Moved(saw, at);
    const std::vector<Point2> parcel = Moved({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, at);
    // The clip itself.
    PlainPolygons plain;
    plain.ok = true;
    plain.shells.push_back({saw, {}});
    for (Point2 p : saw) plain.shells.back().box.extend(p);
    std::vector<std::vector<Point2>> rings;
    ASSERT_TRUE(clipToConvex(plain, parcel, rings));
    ASSERT_EQ(rings.size(), 1u);
    for (int y = 1; y < 10; y += 2) {
      const Point2 tip{at.x + 10, at.y + y};
      EXPECT_NE(std::find(rings[0].begin(), rings[0].end(), tip), rings[0].end()) << "tip at y " << y;
    }
    // And the clip of the region, the outer line kept from parcel to parcel.
    auto outer = RegionOf(saw);
    ASSERT_TRUE(outer);
    auto inside = CopyOf(*outer);
    ASSERT_TRUE(regionBoolean(*inside, *RegionOf(parcel), BooleanOp::Intersection));
    const Geos::Answer want = geos.Intersection(saw, parcel);
    EXPECT_NEAR(area(*inside), want.area, 1e-9 * want.area);
    EXPECT_EQ(static_cast<int>(inside->faces.size()), want.pieces);
  }
}

// The quick test of simplicity says "simple" only where GEOS does.
TEST(RegionsAtThreePlaces, TheQuickSimplicityTestVouchesOnlyForRingsGeosFindsValid) {
  const Geos geos;
  std::vector<Point2> star;
  for (int k = 0; k < 5; ++k) {
    const double a = kPi / 2 + k * 4 * kPi / 5;
    star.push_back({8 * std::cos(a), 8 * std::sin(a)});
  }
  const struct {
    const char* what;
    std::vector<Point2> corners;
    bool simple;
  } cases[] = {
      {"a square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
      {"a corner on a straight run", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
      {"a bow-tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false},
      {"a tip on a side", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, false},
      {"collinear corners", {{0, 0}, {10, 0}, {5, 0}}, false},
      {"collinear corners, aslant", {{0, 0}, {10, 7}, {5, 3.5}}, false},
      {"a star", star, false},
  };
  for (const Place& at : kPlaces)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(at.name) + ": " + c.what);
      std::vector<Point2> ring = Moved(c.corners, at);
      EXPECT_EQ(geos.Valid(ring), c.simple);
      ring.push_back(ring.front());
      EXPECT_EQ(certainlySimple(ring.data(), ring.size()), c.simple);
    }
}

// The same parcel, wherever it lies: the same area, its centroid in the
// same place relative to it.
TEST(RegionsAtThreePlaces, AParcelHasOneAreaAndCentroidWhereverItLies) {
  const Geos geos;
  // 723.53415 square metres: a tool showing two decimals shows 723.53.
  const std::vector<Point2> corners = {{0, 0}, {25, 0}, {25, 28.941366}, {0, 28.941366}};
  const double want = geos.Area(corners);
  ASSERT_NEAR(want, 723.53415, 1e-6);
  Point2 centre;
  for (const Place& at : kPlaces) {
    SCOPED_TRACE(at.name);
    LwPolyline p = Closed(Moved(corners, at));
    EXPECT_NEAR(area(p), want, 1e-9 * want);
    auto r = RegionOf(p.points);
    EXPECT_NEAR(area(*r), want, 1e-9 * want);
    const Point2 c = regionCentroid(*r);
    if (at.x == 0) centre = c;
    EXPECT_NEAR(c.x - at.x, centre.x, 1e-6);
    EXPECT_NEAR(c.y - at.y, centre.y, 1e-6);
    p.setBulge(1, 0.2);
    LwPolyline atOrigin = Closed(corners);
    atOrigin.setBulge(1, 0.2);
    EXPECT_NEAR(area(p), area(atOrigin), 1e-9 * want);
  }
}

// A disc cut out of a parcel comes back as two arcs wherever it lies: the
// chords GEOS overlays are joined up again although their lengths, read
// from survey coordinates, are rounded.
TEST(RegionsAtThreePlaces, ADiscCutOutOfAParcelComesBackAsArcs) {
  double atOrigin = 0;
  for (const Place& at : kPlaces) {
    SCOPED_TRACE(at.name);
    auto parcel = RegionOf(Moved({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, at));
    LwPolyline disc = Closed(Moved({{4, 5}, {6, 5}}, at));
    disc.setBulge(0, 1);
    disc.setBulge(1, 1);
    RegionResult cutter = makeRegions({&disc});
    ASSERT_EQ(cutter.regions.size(), 1u);
    ASSERT_TRUE(regionBoolean(*parcel, *cutter.regions[0], BooleanOp::Subtraction));
    ASSERT_EQ(parcel->faces.size(), 1u);
    ASSERT_EQ(parcel->faces[0].holes.size(), 1u);
    const Ring& hole = parcel->faces[0].holes[0];
    ASSERT_EQ(hole.size(), 2u);
    for (const BulgeVertex& v : hole) EXPECT_NEAR(std::fabs(v.bulge), 1, 1e-6);
    if (at.x == 0) atOrigin = area(*parcel);
    EXPECT_NEAR(area(*parcel), atOrigin, 1e-9 * atOrigin);
  }
}

// Two discs crossing each other, united and cut one out of the other:
// where their circles cross is found on both, at every place.
TEST(RegionsAtThreePlaces, DiscsCrossingEachOtherMeetWhereTheirCirclesCross) {
  const double r = 10, d = 12;
  const double lens = 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
  for (const Place& at : kPlaces) {
    SCOPED_TRACE(at.name);
    for (const BooleanOp op : {BooleanOp::Union, BooleanOp::Subtraction, BooleanOp::Intersection}) {
      LwPolyline first = Closed(Moved({{-r, 0}, {r, 0}}, at)), second = Closed(Moved({{d - r, 0}, {d + r, 0}}, at));
      for (LwPolyline* disc : {&first, &second}) {
        disc->setBulge(0, 1);
        disc->setBulge(1, 1);
      }
      RegionResult a = makeRegions({&first}), b = makeRegions({&second});
      ASSERT_EQ(a.regions.size(), 1u);
      ASSERT_EQ(b.regions.size(), 1u);
      ASSERT_TRUE(regionBoolean(*a.regions[0], *b.regions[0], op));
      const double want = op == BooleanOp::Union         ? 2 * kPi * r * r - lens
                          : op == BooleanOp::Subtraction ? kPi * r * r - lens
                                                         : lens;
      EXPECT_NEAR(area(*a.regions[0]), want, 1e-9 * want) << static_cast<int>(op);
      ASSERT_EQ(a.regions[0]->faces.size(), 1u);
      // the crossings, (d/2, ±sqrt(r² - d²/4)) from the first centre
      const double h = std::sqrt(r * r - d * d / 4);
      for (const BulgeVertex& v : a.regions[0]->faces[0].outer) {
        const double x = v.p.x - at.x, y = v.p.y - at.y;
        EXPECT_NEAR(x, d / 2, 1e-6) << x << "," << y;
        EXPECT_NEAR(std::fabs(y), h, 1e-6) << x << "," << y;
      }
    }
  }
}

// Random parcels, convex and not, some with corners on a straight run and
// corners given twice, clipped to both outer lines at the three places:
// the area and the pieces GEOS gives.
TEST(RegionsAtThreePlaces, RandomParcelsClipToTheAreasAndPiecesGeosGives) {
  const Geos geos;
  std::mt19937 random(48);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Parcel {
    std::vector<Point2> corners;
  };
  std::vector<Parcel> parcels;
  for (int i = 0; i < 240; ++i) {
    // about the outer lines' edges, where they cut
    const double a = 2 * kPi * unit(random), r = 200 + 130 * unit(random);
    const Point2 c{r * std::cos(a), r * std::sin(a)};
    const int n = 3 + static_cast<int>(unit(random) * 6);
    const bool convex = i % 2 == 0;
    std::vector<double> angles;
    for (int k = 0; k < n; ++k) angles.push_back(2 * kPi * unit(random));
    std::sort(angles.begin(), angles.end());
    Parcel p;
    for (double t : angles) {
      const double radius = convex ? 25 : 8 + 30 * unit(random);
      p.corners.push_back({std::round((c.x + radius * std::cos(t)) * 1000) / 1000,
                           std::round((c.y + radius * std::sin(t)) * 1000) / 1000});
    }
    if (i % 3 == 0) p.corners.insert(p.corners.begin() + 1, Lerp(p.corners[0], p.corners[1], 0.5));  // collinear
    if (i % 5 == 0) p.corners.insert(p.corners.begin() + 2, p.corners[2]);                           // repeated
    parcels.push_back(std::move(p));
  }
  for (const PlacedOuterLine& line : PlacedOuterLines()) {
    const std::vector<Point2>& outer = line.corners;
    ASSERT_TRUE(line.region);
    int cut = 0;
    for (std::size_t i = 0; i < parcels.size(); ++i) {
      const std::vector<Point2> corners = Moved(parcels[i].corners, line.at);
      LwPolyline p = Closed(corners);
      RegionResult made = makeRegions({&p});
      if (made.regions.empty()) continue;  // a random ring that crosses itself
      SCOPED_TRACE(line.what + ", parcel " + std::to_string(i));
      auto inside = CopyOf(*line.region);
      ASSERT_TRUE(regionBoolean(*inside, *made.regions[0], BooleanOp::Intersection));
      const Geos::Answer want = geos.Intersection(outer, corners);
      EXPECT_NEAR(area(*inside), want.area, 1e-6 * std::max(want.area, 1.0));
      EXPECT_EQ(static_cast<int>(inside->faces.size()), want.pieces);
      cut += want.area > 0 && want.area < geos.Area(corners) * (1 - 1e-9);
    }
    EXPECT_GT(cut, 40) << line.what;  // many parcels lie across the outer line
  }
}

// --- neighbours with a corner on the side they share ---------------------------

constexpr double kInf = std::numeric_limits<double>::infinity();

// Parcels of 5 cm to 5 km on either side of a side a -> b, as a village's
// parcels meet: one above holding the whole side, below it one parcel with
// a corner m on the side, or two parcels meeting at m.  m is where the side
// passes, rounded as coordinates are (off the side by a rounding, on
// either side of it); on a side along an axis it is exactly on the side,
// or a unit of the last place below it, as a corner worked out from other
// figures falls: the parcels' boxes then only touch.  Every merge is one
// parcel without a hole, of GEOS's area.
TEST(RegionsAtThreePlaces, NeighboursWithACornerOnTheSideTheyShareMergeIntoOne) {
  const Geos geos;
  std::mt19937 random(70);
  std::uniform_real_distribution<double> unit(0, 1);
  int merges = 0;
  for (const Place& at : kPlaces)
    for (double size : {0.05, 1.0, 20.0, 300.0, 5000.0})
      for (int k = 0; k < 12; ++k) {
        // along x (k 3), along x with m below it (k 7), along y with m
        // right of it (k 11): the side's outer side, away from `above`
        const bool alongAnAxis = k % 4 == 3, upright = k == 11;
        const Point2 a{at.x + size * unit(random), at.y + size * unit(random)};
        const double angle = 2 * kPi * unit(random);
        const Point2 b = !alongAnAxis ? Point2{a.x + size * std::cos(angle), a.y + size * std::sin(angle)}
                         : upright    ? Point2{a.x, a.y + size}
                                      : Point2{a.x + size, a.y};
        Point2 m = Lerp(a, b, alongAnAxis ? 0.375 : 0.2 + 0.6 * unit(random));
        if (k == 7) m.y = std::nextafter(m.y, -kInf);
        if (k == 11) m.x = std::nextafter(m.x, kInf);
        const Point2 left{-(b.y - a.y), b.x - a.x};  // the side's length, to the left
        auto off = [](Point2 p, Point2 d, double f) { return Point2{p.x + d.x * f, p.y + d.y * f}; };
        const std::vector<Point2> above = {a, b, off(Lerp(a, b, 0.6), left, 0.5)};
        const std::vector<Point2> one = {b, a, off(a, left, -0.4), off(b, left, -0.3)};
        std::vector<std::vector<Point2>> belows;
        if (k % 2 == 0) {
          std::vector<Point2> withCorner = one;
          withCorner.insert(withCorner.begin() + 1, m);
          belows.push_back(withCorner);
        } else {
          belows.push_back({m, a, off(a, left, -0.4), off(m, left, -0.35)});
          belows.push_back({b, m, off(m, left, -0.35), off(b, left, -0.3)});
        }
        SCOPED_TRACE(std::string(at.name) + ", side " + std::to_string(size) + ", case " + std::to_string(k));
        auto merged = RegionOf(above);
        ASSERT_TRUE(merged);
        std::vector<std::unique_ptr<Region>> rest;
        std::vector<const Region*> others;
        for (const auto& below : belows) {
          rest.push_back(RegionOf(below));
          ASSERT_TRUE(rest.back());
          others.push_back(rest.back().get());
        }
        ASSERT_TRUE(regionUnion(*merged, others));
        ASSERT_EQ(merged->faces.size(), 1u);
        EXPECT_TRUE(merged->faces[0].holes.empty());
        double want = geos.Area(above);
        for (const auto& below : belows) want += geos.Area(below);
        // each of the areas measured from coordinates rounded as theirs
        const double rounding =
            64 * std::numeric_limits<double>::epsilon() * std::max({std::fabs(a.x), std::fabs(a.y), size});
        EXPECT_NEAR(area(*merged), want, 1e-9 * want + 8 * size * rounding);
        ++merges;
      }
  EXPECT_EQ(merges, 180);
}

// --- arcs of any radius across parcels of any size ------------------------------

// A disc of radius r across a square parcel of side s with its lower left
// corner at `corner`: a small disc (r <= s / 4) across the bottom side, its
// centre 0.3 r inside; a large one (r >= s) whose top crosses the left and
// right sides `top` s up 0.37 s from its left (0.08 only where r >= 20 s, a
// crossing a chord of GEOS's 4096 to the turn would miss).  The disc is the circle through
// its two vertices (left and right) as coordinates hold them: its centre,
// taken from the corner, and radius are those of that circle.
struct DiscAcross {
  double r, s;
  Point2 corner, left, right;
  Point2 fromCorner;  // the centre
  DiscAcross(double radius, double side, Point2 at, double top) : s(side), corner(at) {
    // a large disc's top half a chord of GEOS's to the left, where the
    // chords stray farthest from the arc
    const double half = kPi / 4096;
    const Point2 c = radius <= s / 4
                         ? Point2{at.x + 0.5 * s, at.y + 0.3 * radius}
                         : Point2{at.x + 0.37 * s - radius * std::sin(half), at.y + top * s - radius * std::cos(half)};
    left = {c.x - radius, c.y};
    right = {c.x + radius, c.y};
    r = (right.x - left.x) / 2;
    fromCorner = {static_cast<double>((static_cast<long double>(left.x) + right.x) / 2 - corner.x), c.y - corner.y};
  }
  Point2 centre() const { return {corner.x + fromCorner.x, corner.y + fromCorner.y}; }
  bool small() const { return r <= s / 4; }
  // The parcel's part inside the disc, in closed form: the disc less the
  // segment below the bottom side, or the integral of the arc's height
  // above the bottom side, (u sqrt(r^2 - u^2) + r^2 asin(u / r)) / 2.
  double inside() const {
    if (small()) {
      const double h = fromCorner.y;
      return kPi * r * r - (r * r * std::acos(h / r) - h * std::sqrt(r * r - h * h));
    }
    auto F = [&](double u) { return (u * std::sqrt((r - u) * (r + u)) + r * r * std::asin(u / r)) / 2; };
    return s * fromCorner.y + F(s - fromCorner.x) - F(-fromCorner.x);
  }
  std::vector<Point2> parcel() const {
    return {corner, {corner.x + s, corner.y}, {corner.x + s, corner.y + s}, {corner.x, corner.y + s}};
  }
  // The disc for GEOS: chords straying at most 1e-7 s from the circle
  // within three sides of the parcel, of half a degree elsewhere.
  std::vector<Point2> polygon() const {
    const double towards = std::atan2(s / 2 - fromCorner.y, s / 2 - fromCorner.x);
    const Point2 centre = this->centre();
    const double near = std::min(kPi, 3 * s / r);
    const double fine = std::min(0.01, std::sqrt(8e-7 * s / r));
    std::vector<Point2> pts;
    auto from = [&](double a0, double a1, double step) {
      const int n = std::max(1, static_cast<int>(std::ceil((a1 - a0) / step)));
      for (int k = 0; k < n; ++k) {
        const double a = a0 + (a1 - a0) * k / n;
        pts.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
      }
    };
    from(towards - near, towards + near, fine);
    if (near < kPi) from(towards + near, towards + 2 * kPi - near, 2 * kPi / 720);
    return pts;
  }
};

// Every arc of the region on the circle: its ends and its middle (a bulge
// of the wrong sign puts the middle across the chord) within 1e-9 of the
// radius and the coordinates' rounding.
void ExpectArcsOnCircle(const Region& region, Point2 centre, double r) {
  const double rounding =
      64 * std::numeric_limits<double>::epsilon() * std::max({std::fabs(centre.x), std::fabs(centre.y), r});
  const double tol = 1e-9 * r + rounding;
  auto off = [&](Point2 p) { return std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - r); };
  for (const RegionFace& f : region.faces)
    for (const Ring* ring : {&f.outer}) {
      const std::size_t n = ring->size();
      for (std::size_t i = 0; i < n; ++i) {
        const double b = (*ring)[i].bulge;
        if (b == 0) continue;
        const Point2 p = (*ring)[i].p, q = (*ring)[(i + 1) % n].p;
        const double c = std::hypot(q.x - p.x, q.y - p.y);
        const Point2 middle{(p.x + q.x) / 2 + (q.y - p.y) / c * b * c / 2,
                            (p.y + q.y) / 2 - (q.x - p.x) / c * b * c / 2};
        EXPECT_LE(off(p), tol) << "start of arc " << i;
        EXPECT_LE(off(q), tol) << "end of arc " << i;
        EXPECT_LE(off(middle), tol) << "middle of arc " << i;
      }
    }
}

// Radii of 1 cm to 50 km across parcels of 5 cm to 5 km at the three
// places: clipped (the disc as the outer line), cut (the disc taken out)
// and merged, every area within 0.001 square metres of the closed form
// (areas are reported to 0.01), every corner on the circle, and as many
// pieces as GEOS makes of the same figures.
TEST(RegionsAtThreePlaces, ArcsOfAnyRadiusAcrossParcelsOfAnySizeHaveExactCornersAndAreas) {
  const Geos geos;
  const double radii[] = {0.01, 0.2, 3, 30, 3000, 30000, 50000};
  const double sides[] = {0.05, 1, 20, 300, 5000};
  int cases = 0;
  for (const Place& at : kPlaces)
    for (double r : radii)
      for (double s : sides)
        for (double top : {0.6, 0.08}) {
          if ((r > s / 4 && r < s) || (top < 0.5 && r < 20 * s)) continue;
          const DiscAcross d(r, s, {at.x + 0.731 * s, at.y - 0.412 * s}, top);
          SCOPED_TRACE(std::string(at.name) + ": radius " + std::to_string(r) + " across a parcel of " +
                       std::to_string(s) + ", highest at " + std::to_string(top));
          LwPolyline circle = Closed({d.left, d.right});
          circle.setBulge(0, 1);
          circle.setBulge(1, 1);
          RegionResult disc = makeRegions({&circle});
          ASSERT_EQ(disc.regions.size(), 1u);
          auto parcel = RegionOf(d.parcel());
          ASSERT_TRUE(parcel);
          const double inside = d.inside(), square = s * s, whole = kPi * d.r * d.r;
          ASSERT_GT(inside, 0.01 * std::min(square, whole));
          const std::vector<Point2> polygon = d.polygon();
          struct Op {
            const char* what;
            double area;
            GEOSGeometry* (*geosOp)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
          };
          for (const Op& op : {Op{"clip", inside, GEOSIntersection_r}, Op{"cut", square - inside, GEOSDifference_r},
                               Op{"merge", square + whole - inside, GEOSUnion_r}}) {
            SCOPED_TRACE(op.what);
            std::unique_ptr<Region> result;
            if (op.geosOp == GEOSIntersection_r) {
              result = CopyOf(*disc.regions[0]);
              ASSERT_TRUE(regionBoolean(*result, *parcel, BooleanOp::Intersection));
            } else if (op.geosOp == GEOSDifference_r) {
              result = CopyOf(*parcel);
              ASSERT_TRUE(regionBoolean(*result, *disc.regions[0], BooleanOp::Subtraction));
            } else {
              result = CopyOf(*parcel);
              ASSERT_TRUE(regionUnion(*result, {disc.regions[0].get()}));
            }
            EXPECT_NEAR(area(*result), op.area, 1e-3);
            ExpectArcsOnCircle(*result, d.centre(), d.r);
            const Geos::Answer want = geos.Overlay(d.parcel(), polygon, op.geosOp);
            EXPECT_EQ(static_cast<int>(result->faces.size()), want.pieces);
            ++cases;
          }
        }
  EXPECT_GT(cases, 300);
}

// An outer line whose arc ends inside a small parcel: a circular segment
// of 120 degrees below its chord, of radius 20 cm and the same ×1000, the
// parcel holding the arc's end vertex.  The piece has the area of the
// arc's integral from the parcel's left side to the end vertex and its arc
// on the circle, its bulge turning the arc's way, at every place.
TEST(RegionsAtThreePlaces, AnArcEndingInsideASmallParcelKeepsItsCircle) {
  const Geos geos;
  for (const Place& at : kPlaces)
    for (double scale : {1.0, 1000.0}) {
      SCOPED_TRACE(std::string(at.name) + ", scale " + std::to_string(scale));
      const double r = 0.2 * scale, s = 0.05 * scale;
      const Point2 c{at.x + 0.5 * scale, at.y + 0.3 * scale};
      const double a0 = 210 * kPi / 180, a1 = 330 * kPi / 180;
      LwPolyline outer =
          Closed({{c.x + r * std::cos(a0), c.y + r * std::sin(a0)}, {c.x + r * std::cos(a1), c.y + r * std::sin(a1)}});
      outer.setBulge(0, std::tan((a1 - a0) / 4));
      RegionResult made = makeRegions({&outer});
      ASSERT_EQ(made.regions.size(), 1u);
      const Point2 end = outer.points[1];
      const std::vector<Point2> corners = {{end.x - 0.4 * s, end.y - 0.8 * s},
                                           {end.x + 0.6 * s, end.y - 0.8 * s},
                                           {end.x + 0.6 * s, end.y + 0.2 * s},
                                           {end.x - 0.4 * s, end.y + 0.2 * s}};
      auto parcel = RegionOf(corners);
      ASSERT_TRUE(parcel);
      auto inside = CopyOf(*made.regions[0]);
      ASSERT_TRUE(regionBoolean(*inside, *parcel, BooleanOp::Intersection));
      // below the chord, above the arc y = c.y - sqrt(r^2 - u^2), u = x - c.x
      auto F = [&](double u) { return (u * std::sqrt((r - u) * (r + u)) + r * r * std::asin(u / r)) / 2; };
      const double u0 = end.x - 0.4 * s - c.x, u1 = end.x - c.x;
      const double want = F(u1) - F(u0) - (c.y - end.y) * (u1 - u0);
      EXPECT_NEAR(area(*inside), want, 1e-3 * scale * scale * 1e-6 + 1e-12);
      ExpectArcsOnCircle(*inside, c, r);
      ASSERT_EQ(inside->faces.size(), 1u);
      EXPECT_EQ(static_cast<int>(inside->faces.size()),
                geos.Intersection(densifyRing(made.regions[0]->faces[0].outer, 1e-4), corners).pieces);
    }
}

// A large disc whose top pokes 10 m wide through a parcel's bottom side:
// the side crosses the arc twice, within one chord of GEOS's 4096 to the
// turn at 30 and 50 km, and stays straight; the piece is the circular
// segment below it, r^2 (theta - sin theta) / 2.
TEST(RegionsAtThreePlaces, AStraightSideCrossingALargeArcTwiceStaysStraight) {
  // the bottom side across the circle's top, and the right side across
  // its leftmost point, where its angles run round from +180° to -180°
  for (const bool left : {false, true})
    for (const Place& at : kPlaces)
      for (double r : {3000.0, 30000.0, 50000.0}) {
        SCOPED_TRACE(std::string(at.name) + ", radius " + std::to_string(r) + (left ? ", its left" : ", its top"));
        const Point2 corner{at.x + 13.7, at.y - 21.3};
        const double rise = r - std::sqrt((r - 5) * (r + 5));  // of the cap over the side
        const Point2 middle =
            left ? Point2{corner.x + 20 + r - rise, corner.y + 10} : Point2{corner.x + 10, corner.y + rise - r};
        // (on the left, its vertices at its bottom and top: 180° lies inside an arc)
        LwPolyline circle = left ? Closed({{middle.x, middle.y - r}, {middle.x, middle.y + r}})
                                 : Closed({{middle.x - r, middle.y}, {middle.x + r, middle.y}});
        circle.setBulge(0, 1);
        circle.setBulge(1, 1);
        RegionResult disc = makeRegions({&circle});
        ASSERT_EQ(disc.regions.size(), 1u);
        // the circle as its two vertices hold it
        const double radius =
            left ? (circle.points[1].y - circle.points[0].y) / 2 : (circle.points[1].x - circle.points[0].x) / 2;
        const Point2 centre = left ? Point2{circle.points[0].x, circle.points[0].y + radius}
                                   : Point2{circle.points[0].x + radius, circle.points[0].y};
        const double top = left ? corner.x + 20 - (centre.x - radius) : centre.y + radius - corner.y;
        const double theta = 2 * std::asin(std::sqrt(top * (2 * radius - top)) / radius);
        const std::vector<Point2> corners = {
            corner, {corner.x + 20, corner.y}, {corner.x + 20, corner.y + 20}, {corner.x, corner.y + 20}};
        auto inside = CopyOf(*disc.regions[0]);
        ASSERT_TRUE(regionBoolean(*inside, *RegionOf(corners), BooleanOp::Intersection));
        EXPECT_NEAR(area(*inside), radius * radius * (theta - std::sin(theta)) / 2, 1e-6);
        ExpectArcsOnCircle(*inside, centre, radius);
        ASSERT_EQ(inside->faces.size(), 1u);
        int straight = 0, arcs = 0;
        for (const BulgeVertex& v : inside->faces[0].outer) (v.bulge == 0 ? straight : arcs) += 1;
        EXPECT_EQ(straight, 1) << "the side is no arc";
        EXPECT_EQ(arcs, 1);
        // and the square with the cap taken out, its side run the other way
        auto outside = RegionOf(corners);
        ASSERT_TRUE(regionBoolean(*outside, *disc.regions[0], BooleanOp::Subtraction));
        EXPECT_NEAR(area(*outside), 400 - radius * radius * (theta - std::sin(theta)) / 2, 1e-6);
        ExpectArcsOnCircle(*outside, centre, radius);
        ASSERT_EQ(outside->faces.size(), 1u);
        arcs = 0;
        for (const BulgeVertex& v : outside->faces[0].outer) arcs += v.bulge != 0;
        EXPECT_EQ(arcs, 1) << "the sides are no arcs";
      }
}

}  // namespace
}  // namespace dravik::cad
