#include "cad/geom/spatial_index.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/geom/drawing_index.h"
#include "cad/geom/extents.h"
#include "testsupport/memory.h"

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

// Queries between single edits (the entity goes into the tree by itself)
// and after a burst of edits (the tree is packed afresh) agree with a scan;
// an entity made and erased between two queries never shows.
TEST(SpatialIndexOverlay, QueriesAgreeWithAScanBetweenSingleEditsAndBursts) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(0, 1000), len(0, 20);
  Drawing d;
  std::vector<Entity*> lines;
  auto line = [&] {
    const double x0 = x(rng), y0 = x(rng);
    return std::make_unique<Line>(Point3{x0, y0, 0}, Point3{x0 + len(rng), y0 + len(rng), 0});
  };
  for (int i = 0; i < 3000; ++i) lines.push_back(&d.add(line()));
  auto check = [&](int round) {
    const double qx = x(rng), qy = x(rng);
    const Box box = Box::of2d(qx, qy, qx + 60, qy + 60);
    std::vector<Entity*> expected;
    for (Entity& e : d.modelSpace())
      if (!e.erased() && boundingBox(e, &d).intersects2d(box)) expected.push_back(&e);
    EXPECT_EQ(d.query(box), expected) << round;
  };
  check(-1);  // packs the index
  for (int round = 0; round < 300; ++round) {
    switch (round % 3) {
      case 0:
        lines.push_back(&d.add(line()));
        break;
      case 1: {
        auto& l = static_cast<Line&>(*lines[rng() % lines.size()]);
        l.end = l.end + Point3{30, 30, 0};
        d.touch(l);
        break;
      }
      default: {
        Entity& temporary = d.add(line());
        d.erase(temporary);
        d.erase(*lines[rng() % lines.size()]);
      }
    }
    check(round);
  }
  for (int i = 0; i < 1500; ++i) lines.push_back(&d.add(line()));  // a burst
  for (int i = 0; i < 400; ++i) d.erase(*lines[rng() % lines.size()]);
  for (int round = 300; round < 350; ++round) check(round);
}

// Entities entered one by one between queries go into the tree of recent
// entries, whose nodes split as it grows and are freed as its entries go;
// taken out and entered again one by one, the nodes freed are taken again.
// Queries agree with a scan throughout, and after the tree is packed
// afresh (its nodes and the old tree's given back) as well.
TEST(SpatialIndexOverlay, QueriesAgreeWithAScanWhileTheRecentTreeGrowsShrinksAndGrowsAgain) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> x(0, 1000), len(0, 15);
  Drawing d;
  auto line = [&] {
    const double x0 = x(rng), y0 = x(rng);
    return std::make_unique<Line>(Point3{x0, y0, 0}, Point3{x0 + len(rng), y0 + len(rng), 0});
  };
  for (int i = 0; i < 20000; ++i) d.add(line());
  int round = 0;
  auto check = [&] {
    const double qx = x(rng), qy = x(rng);
    const Box box = Box::of2d(qx, qy, qx + 120, qy + 120);
    std::vector<Entity*> expected;
    for (Entity& e : d.modelSpace())
      if (!e.erased() && boundingBox(e, &d).intersects2d(box)) expected.push_back(&e);
    EXPECT_EQ(d.query(box), expected) << round++;
  };
  check();  // packs the index
  std::vector<Entity*> recent;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 800; ++i) {
      recent.push_back(&d.add(line()));
      check();
    }
    for (int i = 0; i < 700; ++i) {
      const std::size_t k = rng() % recent.size();
      d.erase(*recent[k]);
      recent.erase(recent.begin() + static_cast<std::ptrdiff_t>(k));
      check();
    }
  }
  for (int i = 0; i < 2000; ++i) d.add(line());  // a burst: packed afresh
  for (int i = 0; i < 20; ++i) check();
}

// Long contours are found wherever one of their segments' boxes meets the
// query, also after their vertices move, they close, or they gain an arc;
// nothing is returned whose box misses the query, and a small query at the
// middle of a contour's loop, far from its ring, does not return it.
TEST(SpatialIndexOverlay, LongPolylinesAreFoundNearTheirSegmentsOnly) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> x(500000, 502000), y(2500000, 2502000), wobble(0.9, 1.1);
  Drawing d;
  std::vector<LwPolyline*> contours;
  std::vector<Point2> centres;
  auto contour = [&](bool closed) {
    auto p = std::make_unique<LwPolyline>();
    const double cx = x(rng), cy = y(rng), r = 300 * wobble(rng);
    const int n = 100 + static_cast<int>(rng() % 300);
    for (int k = 0; k < n; ++k) {
      const double t = 2 * kPi * k / n, rr = r * wobble(rng);
      p->points.push_back({cx + rr * std::cos(t), cy + rr * std::sin(t)});
    }
    p->closed = closed;
    centres.push_back({cx, cy});
    return p;
  };
  for (int i = 0; i < 300; ++i) contours.push_back(&static_cast<LwPolyline&>(d.add(contour(i % 2 == 0))));
  d.query(Box::of2d(0, 0, 1, 1));  // packs the index
  for (int i = 0; i < 100; ++i) contours.push_back(&static_cast<LwPolyline&>(d.add(contour(i % 3 == 0))));
  for (int i = 0; i < 60; ++i) {
    LwPolyline& p = *contours[i * 5];
    for (auto& v : p.points) v = {v.x + 120, v.y - 80};
    centres[i * 5] = {centres[i * 5].x + 120, centres[i * 5].y - 80};
    if (i % 4 == 0) p.closed = !p.closed;
    if (i % 6 == 0) {
      p.bulges.assign(p.points.size(), 0.0);
      p.bulges[0] = 0.2;  // a shallow arc on its first segment
    }
    d.touch(p);
  }
  for (int i = 0; i < 20; ++i) d.erase(*contours[i * 7 + 2]);

  auto segmentsMeet = [&](const LwPolyline& p, const Box& box) {
    const std::size_t n = p.points.size(), segments = p.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const Point2 a = p.points[i], b = p.points[(i + 1) % n];
      if (Box::of2d(a.x, a.y, b.x, b.y).intersects2d(box)) return true;
    }
    return false;
  };
  std::uniform_real_distribution<double> size(0.5, 60);
  for (int q = 0; q < 1000; ++q) {
    const double qx = x(rng), qy = y(rng);
    const Box box = Box::of2d(qx, qy, qx + size(rng), qy + size(rng));
    const std::vector<Entity*> found = d.query(box);
    for (Entity& e : d.modelSpace()) {
      if (e.erased()) continue;
      const bool returned = std::find(found.begin(), found.end(), &e) != found.end();
      if (segmentsMeet(static_cast<const LwPolyline&>(e), box)) EXPECT_TRUE(returned) << q;
      if (returned) EXPECT_TRUE(boundingBox(e, &d).intersects2d(box)) << q;
    }
  }
  for (std::size_t i = 0; i < contours.size(); ++i) {
    if (contours[i]->erased() || contours[i]->hasBulges()) continue;
    const Box middle = Box::of2d(centres[i].x - 0.5, centres[i].y - 0.5, centres[i].x + 0.5, centres[i].y + 0.5);
    const std::vector<Entity*> found = d.query(middle);
    EXPECT_EQ(std::find(found.begin(), found.end(), contours[i]), found.end()) << i;
  }
}

}  // namespace
// A copy takes its source's boxes, the runs of a long polyline included; it
// is found where it lies, and moved on its own afterwards.
TEST(SpatialIndexOverlay, ACopyIsFoundWhereItsSourceLiesAndMovesOnItsOwn) {
  Drawing d;
  auto line = std::make_unique<LwPolyline>();
  for (int i = 0; i <= 200; ++i) line->points.push_back({i * 10.0, i % 2 * 5.0});
  Entity& source = d.add(std::move(line));
  d.query(Box::of2d(0, 0, 1, 1));  // packs the index
  Entity& copy = d.addCopy(source);
  const auto found = [&](const Box& box, const Entity& e) {
    const auto hits = d.query(box);
    return std::find(hits.begin(), hits.end(), &e) != hits.end();
  };
  const Box nearTheMiddle = Box::of2d(1000, 1, 1001, 2), inTheLoopOnly = Box::of2d(1003, 10, 1004, 11);
  EXPECT_TRUE(found(nearTheMiddle, source));
  EXPECT_TRUE(found(nearTheMiddle, copy));
  EXPECT_FALSE(found(inTheLoopOnly, copy)) << "the copy stands as its runs, not as one box";
  std::vector<std::uint32_t> runs;
  ASSERT_TRUE(d.runsMeeting(copy, nearTheMiddle, runs));
  EXPECT_FALSE(runs.empty());

  for (Point2& p : static_cast<LwPolyline&>(copy).points) p.y += 1000;
  d.touch(copy);
  EXPECT_TRUE(found(nearTheMiddle, source));
  EXPECT_FALSE(found(nearTheMiddle, copy));
  EXPECT_TRUE(found(Box::of2d(1000, 1001, 1001, 1002), copy));
}

// Entries leave the tree at the next query, not when their entity goes:
// an entity taken out and entered again at the same box (or another)
// before it is found once, where it now lies, and one taken out for good
// is not found, whether the query takes them out one by one (a few) or
// packs the tree afresh (a burst).
TEST(SpatialIndexOverlay, EntitiesTakenOutBetweenQueriesAreFoundOnlyWhereTheyNowLie) {
  for (const int burst : {1, 40}) {
    std::vector<std::unique_ptr<Line>> lines;
    SpatialIndex index;
    index.clear();
    const auto boxOf = [](int i) { return Box::of2d(i * 10.0, 0, i * 10.0 + 5, 5); };
    for (int i = 0; i < 200; ++i) {
      lines.push_back(std::make_unique<Line>(Point3{i * 10.0, 0, 0}, Point3{i * 10.0 + 5, 5, 0}));
      index.add(lines.back().get(), boxOf(i));
    }
    index.build();
    const auto count = [&](const Box& q, const Entity* e) {
      std::vector<const Entity*> out;
      index.query(q, out);
      return std::count(out.begin(), out.end(), e);
    };
    for (int k = 0; k < burst; ++k) {
      index.remove(lines[3 * k].get());                                      // gone
      index.remove(lines[3 * k + 1].get());                                  // back where it was
      index.set(lines[3 * k + 1].get(), boxOf(3 * k + 1));                   //
      index.set(lines[3 * k + 2].get(), Box::of2d(5000, 5000, 5001, 5001));  // moved
    }
    for (int k = 0; k < burst; ++k) {
      EXPECT_EQ(count(boxOf(3 * k), lines[3 * k].get()), 0) << burst << " " << k;
      EXPECT_EQ(count(boxOf(3 * k + 1), lines[3 * k + 1].get()), 1) << burst << " " << k;
      EXPECT_EQ(count(boxOf(3 * k + 2), lines[3 * k + 2].get()), 0) << burst << " " << k;
      EXPECT_EQ(count(Box::of2d(4999, 4999, 5002, 5002), lines[3 * k + 2].get()), 1) << burst << " " << k;
    }
    EXPECT_EQ(index.size(), 200u - static_cast<std::size_t>(burst));
  }
}

// An entity entered unmeasured is measured once, when a query first needs
// it, as it stands then; one taken out before is never measured, and a
// copy of an unmeasured one takes the boxes measured for it.
TEST(SpatialIndexOverlay, UnmeasuredEntitiesAreMeasuredOnlyWhenAQueryNeedsThem) {
  std::vector<std::unique_ptr<Line>> lines;
  for (int i = 0; i < 40; ++i)
    lines.push_back(std::make_unique<Line>(Point3{i * 10.0, 0, 0}, Point3{i * 10.0 + 5, 5, 0}));
  SpatialIndex index;
  std::vector<const Entity*> measured;
  index.setMeasurer([&](const Entity& e, Box& box, std::vector<Box>& parts) {
    measured.push_back(&e);
    box = boundingBox(e, nullptr);
    parts.clear();
  });
  index.clear();
  for (int i = 0; i < 30; ++i) index.add(lines[i].get(), boundingBox(*lines[i], nullptr));
  index.build();
  const auto found = [&](const Box& q) {
    std::vector<const Entity*> out;
    index.query(q, out);
    return out;
  };
  Line& working = *lines[30];
  Line& kept = *lines[31];
  index.setUnmeasured(&working);
  index.setUnmeasured(&kept);
  index.remove(&working);
  kept.end = Point3{kept.start.x + 5, 500, 0};  // changed before anything asked
  EXPECT_TRUE(measured.empty());
  const auto hits = found(Box::of2d(0, 400, 1000, 600));
  EXPECT_EQ(hits, std::vector<const Entity*>{&kept});
  EXPECT_EQ(measured, std::vector<const Entity*>{&kept});
  EXPECT_TRUE(found(Box::of2d(300, 0, 306, 5)).empty()) << "the working entity went unmeasured";

  Line& source = *lines[32];
  index.setUnmeasured(&source);
  ASSERT_TRUE(index.setLike(lines[33].get(), &source));
  EXPECT_EQ(measured.size(), 2u);
  const auto copies = found(Box::of2d(320, 0, 325, 5));
  EXPECT_EQ(std::count(copies.begin(), copies.end(), lines[33].get()), 1);
  EXPECT_EQ(measured.size(), 2u) << "measured once";

  // Boxes given for one waiting unmeasured are those it is found by, and it
  // is never measured.
  Line& given = *lines[34];
  index.setUnmeasured(&given);
  index.set(&given, Box::of2d(340, 700, 345, 705));
  EXPECT_EQ(found(Box::of2d(341, 701, 342, 702)), std::vector<const Entity*>{&given});
  EXPECT_TRUE(found(Box::of2d(340, 0, 345, 5)).empty());
  EXPECT_EQ(measured.size(), 2u) << "the given boxes are not measured again";
}

// An entity waiting to be measured is measured once, however often it is
// asked after before it goes into the tree (whether it is held, its runs,
// the count), and its boxes then are those it is found by.
TEST(SpatialIndexOverlay, AnEntityWaitingUnmeasuredIsMeasuredOnce) {
  std::vector<std::unique_ptr<Line>> lines;
  for (int i = 0; i < 20; ++i)
    lines.push_back(std::make_unique<Line>(Point3{i * 10.0, 0, 0}, Point3{i * 10.0 + 5, 5, 0}));
  SpatialIndex index;
  int measured = 0;
  index.setMeasurer([&](const Entity& e, Box& box, std::vector<Box>& parts) {
    ++measured;
    box = boundingBox(e, nullptr);
    parts.clear();
  });
  index.clear();
  for (int i = 0; i < 19; ++i) index.add(lines[i].get(), boundingBox(*lines[i], nullptr));
  index.build();
  const Entity* waiting = lines[19].get();
  index.setUnmeasured(waiting);
  std::vector<std::uint32_t> runs;
  EXPECT_TRUE(index.contains(waiting));
  EXPECT_TRUE(index.contains(waiting));
  EXPECT_FALSE(index.partsMeeting(waiting, Box::of2d(190, 0, 195, 5), runs));
  EXPECT_EQ(index.size(), 20u);
  std::vector<const Entity*> found;
  index.query(Box::of2d(191, 1, 192, 2), found);
  EXPECT_EQ(found, std::vector<const Entity*>{waiting});
  EXPECT_EQ(measured, 1);
}

namespace {

// Boxes measured beforehand, as a reader hands them over: lines in pieces
// of uneven sizes (one empty), some with no usable box (the first, the
// last, others between), some entered as parts.
struct MeasuredSheet {
  std::vector<std::unique_ptr<Line>> lines;
  MeasuredBoxes measured;
  std::size_t unusable = 0;
  std::size_t entries = 0;  // the tree's: an entity's parts, else its box

  explicit MeasuredSheet(std::size_t n, std::size_t piece = 0) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(500000, 503000), y(2500000, 2503000), len(0, 40);
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double x0 = x(rng), y0 = y(rng);
      lines.push_back(std::make_unique<Line>(Point3{x0, y0, 0}, Point3{x0 + len(rng), y0 + len(rng), 0}));
      measured.entities.push_back(lines.back().get());
      if (measured.pieces.empty() || at == (piece ? piece : 1 + measured.pieces.size() * 37 % 700)) {
        if (i == 1000) measured.pieces.emplace_back();  // a piece with nothing
        measured.pieces.emplace_back();
        at = 0;
      }
      MeasuredBoxes::Piece& p = measured.pieces.back();
      const bool none = i == 0 || i + 1 == n || i % 97 == 5;
      p.boxes.push_back(none ? Box{} : boundingBox(*lines.back(), nullptr));
      if (none) {
        ++unusable;
      } else if (i % 10 == 3) {
        const Box b = p.boxes.back().box();
        std::vector<Box> parts;
        for (int k = 0; k < 3; ++k) parts.push_back(Box::of2d(b.min.x + k, b.min.y, b.min.x + k + 0.5, b.max.y));
        p.runs.emplace_back(static_cast<std::uint32_t>(at), std::move(parts));
        entries += 3;
      } else {
        ++entries;
      }
      ++at;
    }
  }
  // How often a query of `q` returns each entity, found by a scan of what
  // was measured.
  std::map<const Entity*, int> scan(const Box& q) const {
    std::map<const Entity*, int> out;
    std::size_t i = 0;
    for (const MeasuredBoxes::Piece& p : measured.pieces) {
      for (std::size_t k = 0; k < p.boxes.size(); ++k, ++i) {
        const Box box = p.boxes[k].box();
        if (box.empty()) continue;
        const auto run = std::find_if(p.runs.begin(), p.runs.end(), [&](const auto& r) { return r.first == k; });
        if (run == p.runs.end()) {
          if (box.intersects2d(q)) ++out[measured.entities[i]];
          continue;
        }
        for (const Box& part : run->second)
          if (part.intersects2d(q)) ++out[measured.entities[i]];
      }
    }
    return out;
  }
  void number() const {
    std::size_t i = 0;
    for (const MeasuredBoxes::Piece& p : measured.pieces)
      for (const MeasuredBoxes::FlatBox& b : p.boxes) {
        SpatialIndex::number(measured.entities[i], static_cast<std::uint32_t>(i), b.box());
        ++i;
      }
  }
};

// The tree packed from the pieces finds what a scan of the boxes finds: an
// entity entered as parts once for each part met, one without a usable box
// never; an entity added afterwards is found as well.
TEST(SpatialIndexLoading, APackingFromMeasuredBoxesFindsWhatAScanFinds) {
  MeasuredSheet sheet(5000);
  ASSERT_GT(sheet.measured.pieces.size(), 10u);
  sheet.number();
  std::vector<Box> queries;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(499900, 503100), y(2499900, 2503100), size(0.2, 400);
  for (int i = 0; i < 200; ++i) {
    const double x0 = x(rng), y0 = y(rng);
    queries.push_back(Box::of2d(x0, y0, x0 + size(rng), y0 + size(rng)));
  }
  queries.push_back(Box::of2d(0, 0, 1e7, 1e7));
  std::vector<std::map<const Entity*, int>> expected;
  for (const Box& q : queries) expected.push_back(sheet.scan(q));
  SpatialIndex index;
  index.loadNumbered(std::move(sheet.measured));
  EXPECT_EQ(index.size(), 5000u - sheet.unusable);
  for (std::size_t q = 0; q < queries.size(); ++q) {
    std::vector<const Entity*> found;
    index.query(queries[q], found);
    std::map<const Entity*, int> got;
    for (const Entity* e : found) ++got[e];
    ASSERT_EQ(got, expected[q]) << "query " << q;
  }
  Line added(Point3{600000, 2600000, 0}, Point3{600001, 2600001, 0});
  index.set(&added, boundingBox(added, nullptr));
  std::vector<const Entity*> found;
  index.query(Box::of2d(599999, 2599999, 600002, 2600002), found);
  EXPECT_EQ(found, std::vector<const Entity*>{&added});
  EXPECT_EQ(index.size(), 5000u - sheet.unusable + 1);
}

// The drawing's cache tells whoever measured the boxes once it has
// numbered the entities, its last look at each of them, once (a reader
// gives back then what it kept while reading); boxes it does not take,
// made for other entities, it leaves untold.  Either way its queries find
// what a scan finds.
TEST(SpatialIndexLoading, TheCacheTellsTheMeasurerOnceTheEntitiesAreNumbered) {
  for (const bool matching : {true, false}) {
    SCOPED_TRACE(matching ? "boxes of the drawing's entities" : "boxes of other entities");
    Drawing d;
    for (int i = 0; i < 300; ++i) d.add(std::make_unique<Line>(Point3{i * 10.0, 0, 0}, Point3{i * 10.0 + 5, 5, 0}));
    MeasuredBoxes m;
    m.pieces.resize(3);
    for (const Entity& e : d.modelSpace()) {
      m.entities.push_back(&e);
      m.pieces[m.entities.size() * 3 / 301].boxes.push_back(boundingBox(e, &d));
    }
    if (!matching) m.entities.pop_back();
    int told = 0;
    m.numbered = [&] { ++told; };
    const std::unique_ptr<SpatialCache> cache = makeDrawingIndex(d);
    cache->measuredBoxes(std::move(m));
    EXPECT_EQ(told, matching ? 1 : 0);
    const Box q = Box::of2d(995, 1, 1006, 2);
    std::vector<const Entity*> found, scanned;
    cache->query(q, found);
    for (const Entity& e : d.modelSpace())
      if (boundingBox(e, &d).intersects2d(q)) scanned.push_back(&e);
    std::sort(found.begin(), found.end());
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(found, scanned);
    EXPECT_EQ(found.size(), 2u);
  }
}

// Packing a large sheet's tree takes no copy of its entries beside what
// the packing sorts, and the measured boxes are given back before the
// tree takes its own: the peak above what is kept is the sorting's alone.
// In a process of its own on small pages, with every array mapped apart,
// so that the system's count of the process's memory follows each array.
TEST(SpatialIndexLoading, PackingALargeSheetTakesNoCopyOfItsEntries) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator maps no array apart";
#endif
  if (!std::ofstream("/proc/self/clear_refs")) GTEST_SKIP() << "the peak of the process cannot be reset here";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
        ::mallopt(M_MMAP_THRESHOLD, 64 << 10);
        MeasuredSheet sheet(150000, 4000);
        sheet.number();
        SpatialIndex index;
        const long before = testsupport::ProcessKb("/proc/self/status", "VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts afresh
        index.loadNumbered(std::move(sheet.measured));
        const long peak = testsupport::ProcessKb("/proc/self/status", "VmHWM:");
        const long after = testsupport::ProcessKb("/proc/self/status", "VmRSS:");
        // the packing's own sorting: a centre and a place, 24 bytes an entry
        const long sorting = static_cast<long>(sheet.entries * 24 / 1024);
        std::fprintf(stderr, "before %ld kB, peak %ld kB, after %ld kB, sorting %ld kB\n", before, peak, after,
                     sorting);
        std::exit(index.size() > 0 && peak - after <= sorting + sorting / 4 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A packed tree's nodes lie apart from the heap: replaced or dropped, they
// go back to the system, where a thread's heap would keep them as free
// memory of its own.  What the index leaves in the heap is its slots and
// the parts of the entities that have them, none of the nodes.
TEST(SpatialIndexLoading, TheTreesNodesLieApartFromTheHeap) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps no count of the heap";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MeasuredSheet sheet(100000, 4000);
        sheet.number();
        const std::size_t n = sheet.measured.entities.size();
        auto index = std::make_unique<SpatialIndex>();
        index->loadNumbered(std::move(sheet.measured));
        auto heap = [] {
          const struct mallinfo2 m = ::mallinfo2();
          return static_cast<long>(m.uordblks + m.hblkhd);
        };
        const long kept = heap();
        index.reset();
        const long freed = kept - heap();
        // the slots (a box, the entity, its parts, reserved for a quarter
        // more), and for a tenth of the entities three parts' boxes in a
        // list of their own; the nodes would be forty bytes an entry more
        const long slots = static_cast<long>((n + n / 4) * 56);
        const long parts = static_cast<long>(n / 10 * 200);
        std::fprintf(stderr, "freed %ld bytes of the heap, slots and parts %ld\n", freed, slots + parts);
        std::exit(freed > 0 && freed <= slots + parts ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dravik::cad
