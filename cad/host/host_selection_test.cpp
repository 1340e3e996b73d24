// The selection engine: each selection mode on a small drawing with an
// L-shaped polygon, and the filter matcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cmath>

#include "cad/host/host_selection.h"
#include "cad/db/entities.h"
#include "cad/host/host_session.h"
#include "shell/host/error.h"

namespace dravik::cad {
namespace {

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Start()->NewDrawing();
    doc = server.Session()->ActiveDocument();
    state = server.Session()->ActiveState();
    // The L: a 10 x 10 square less its upper right 6 x 6 corner.
    a = Line({1, 1}, {3, 1});        // inside the lower arm
    b = Line({5, 5}, {8, 5});        // in the notch, outside the L
    c = Line({1, 8}, {8, 1});        // both ends inside, crosses the notch
    d = Line({8, 2}, {12, 2});       // leaves the L through its right edge
    e = Line({20, 20}, {21, 21});    // far away
  }
  std::string Line(Point2 p, Point2 q) {
    return handleToHex(state->db().add(std::make_unique<cad::Line>(Point3{p.x, p.y, 0}, Point3{q.x, q.y, 0})).handle);
  }
  std::vector<std::string> Names(const host::SelectionSetPtr& set) {
    std::vector<std::string> out;
    for (int i = 0; i < set->Count(); ++i) out.push_back(set->Item(i)->Handle());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  ScriptedUser user;
  CadServer server{user};
  host::DocumentPtr doc;
  DocStatePtr state;
  std::string a, b, c, d, e;
  const std::vector<double> L = {0, 0, 0, 10, 0, 0, 10, 4, 0, 4, 4, 0, 4, 10, 0, 0, 10, 0};
};

TEST_F(SelectionTest, PolygonModesOnAnLShape) {
  struct Case {
    host::SelectMode mode;
    std::vector<double> points;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Wholly inside: the line across the notch leaves the polygon.
      {host::SelectMode::WindowPolygon, L, {a}},
      {host::SelectMode::CrossingPolygon, L, {a, c, d}},
      {host::SelectMode::Fence, {2, 0.5, 0, 2, 9, 0}, {a, c}},
  };
  for (const auto& k : cases) {
    auto set = doc->SelectionSets().Add("t");
    set->SelectByPolygon(k.mode, k.points);
    EXPECT_EQ(Names(set), Sorted(k.expected)) << static_cast<int>(k.mode);
    set->Delete();
  }
}

TEST_F(SelectionTest, WindowCrossingAllLastAndPrevious) {
  auto set = doc->SelectionSets().Add("t");
  set->Select(host::SelectMode::Window, host::Point3{0, 0, 0}, host::Point3{10, 10, 0});
  EXPECT_EQ(Names(set), Sorted({a, b, c}));
  set->Clear();
  set->Select(host::SelectMode::Crossing, host::Point3{7, 0, 0}, host::Point3{13, 3, 0});
  EXPECT_EQ(Names(set), Sorted({c, d}));
  // The previous selection is the set most recently filled.
  auto prev = doc->SelectionSets().Add("p");
  prev->Select(host::SelectMode::Previous);
  EXPECT_EQ(Names(prev), Sorted({c, d}));
  set->Clear();
  set->Select(host::SelectMode::Last);
  EXPECT_EQ(Names(set), std::vector<std::string>{e});
  set->Clear();
  set->Select(host::SelectMode::All);
  EXPECT_EQ(set->Count(), 5);
}

TEST_F(SelectionTest, LayersOffOrFrozenHideEntitiesFromPicks) {
  state->db().addLayer("off").off = true;
  state->db().entityByHandle(a)->layer = "off";
  state->db().addLayer("frozen").setFrozen(true);
  state->db().entityByHandle(c)->layer = "frozen";
  state->db().addLayer("locked").setLocked(true);
  state->db().entityByHandle(d)->layer = "locked";  // locked is still seen
  auto set = doc->SelectionSets().Add("t");
  set->Select(host::SelectMode::All);
  EXPECT_EQ(Names(set), Sorted({b, d, e}));
  set->Clear();
  set->Select(host::SelectMode::Crossing, host::Point3{0, 0, 0}, host::Point3{10, 10, 0});
  EXPECT_EQ(Names(set), Sorted({b, d}));
}

// Long contours are tested only on the runs of segments near a crossing
// polygon: each is selected exactly when its old-style twin (same vertices,
// tested on its whole outline) is, also after it moved.
TEST_F(SelectionTest, LongContoursCrossExactlyWhereTheirOutlineDoes) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> at(0, 2000), wobble(0.9, 1.1);
  std::vector<std::pair<LwPolyline*, std::string>> pairs;  // contour, twin's handle
  for (int c = 0; c < 60; ++c) {
    auto lw = std::make_unique<LwPolyline>();
    auto twin = std::make_unique<Polyline>();
    const double cx = at(rng), cy = at(rng), r = 150 * wobble(rng);
    const int n = 80 + static_cast<int>(rng() % 200);
    for (int k = 0; k < n; ++k) {
      const double t = 2 * kPi * k / n, rr = r * wobble(rng);
      lw->points.push_back({cx + rr * std::cos(t), cy + rr * std::sin(t)});
    }
    lw->closed = c % 2 == 0;
    for (const Point2& p : lw->points) {
      PolyVertex v;
      v.location = {p.x, p.y, 0};
      twin->vertices.push_back(v);
    }
    twin->setClosed(lw->closed);
    twin->layer = "TWIN";
    auto& added = static_cast<LwPolyline&>(state->db().add(std::move(lw)));
    pairs.push_back({&added, handleToHex(state->db().add(std::move(twin)).handle)});
  }
  auto check = [&](int round) {
    int selected = 0;
    for (int q = 0; q < 150; ++q) {
      const double cx = at(rng), cy = at(rng), r = 2 + 20 * wobble(rng) * (q % 3);
      std::vector<double> poly;
      for (int a = 0; a < 360; a += 30)
        for (double v : {cx + r * std::cos(a * kPi / 180), cy + r * std::sin(a * kPi / 180), 0.0}) poly.push_back(v);
      auto set = doc->SelectionSets().Add("RUNS");
      set->SelectByPolygon(host::SelectMode::CrossingPolygon, poly);
      const std::vector<std::string> found = Names(set);
      set->Delete();
      for (const auto& [contour, twin] : pairs) {
        const bool a = std::count(found.begin(), found.end(), handleToHex(contour->handle)) > 0;
        const bool b = std::count(found.begin(), found.end(), twin) > 0;
        EXPECT_EQ(a, b) << "round " << round << " probe " << q << " contour " << handleToHex(contour->handle);
        selected += a;
      }
    }
    EXPECT_GT(selected, 20) << "round " << round;  // the probes do meet contours
  };
  check(0);
  for (auto& [contour, twin] : pairs) {  // move the contours, not their twins: the runs follow
    for (auto& p : contour->points) p = {p.x + 3, p.y - 2};
    state->db().touch(*contour);
    auto moved = std::make_unique<Polyline>();
    for (const Point2& p : contour->points) {
      PolyVertex v;
      v.location = {p.x, p.y, 0};
      moved->vertices.push_back(v);
    }
    moved->setClosed(contour->closed);
    state->db().erase(*state->db().entityByHandle(handleFromHex(twin)));
    twin = handleToHex(state->db().add(std::move(moved)).handle);
  }
  check(1);
}

TEST_F(SelectionTest, NamedSetsAreUniqueAndFailAsTheHostDoes) {
  auto& sets = doc->SelectionSets();
  sets.Add("text");
  auto code = [](auto f) {
    try {
      f();
    } catch (const host::HostError& err) {
      return err.code();
    }
    return 0;
  };
  EXPECT_EQ(code([&] { sets.Add("TEXT"); }), host::kDuplicateKey);
  EXPECT_EQ(code([&] { sets.Item("missing"); }), host::kKeyNotFound);
  sets.Add("second");
  EXPECT_EQ(sets.Item(0)->Name(), "text");
  EXPECT_EQ(sets.Item(1)->Name(), "second");
  sets.Item("text")->Delete();
  EXPECT_EQ(sets.Count(), 1);
}

TEST(SelectionFilter, MatchesTypesLayersWildcardsCodesAndCase) {
  Drawing db;
  auto& text = db.add(std::make_unique<Text>());
  static_cast<Text&>(text).text = "厕";
  text.layer = "JMD";
  auto& mtext = db.add(std::make_unique<RawEntity>("MTEXT"));
  auto& old = db.add(std::make_unique<Polyline>());
  auto& lw = db.add(std::make_unique<LwPolyline>());
  lw.layer = "独有宗地12";
  lw.color = 3;
  lw.thickness = 2.5;
  db.setXData(lw, {XItem(1001, "SOUTH"), XItem(1000, "141101-2")});
  auto& ins = db.add(std::make_unique<Insert>());
  static_cast<Insert&>(ins).blockName = "gc200";
  auto& hatch = db.add(std::make_unique<Hatch>());
  static_cast<Hatch&>(hatch).patternName = "gc200";
  auto& line = db.add(std::make_unique<Line>());

  struct Case {
    const Entity* entity;
    std::vector<std::pair<int, host::Variant>> pairs;
    bool expected;
  };
  const Case cases[] = {
      {&text, {{0, std::string("text")}}, true},
      {&mtext, {{0, std::string("TEXT")}}, false},
      {&old, {{0, std::string("POLYLINE")}}, true},
      {&lw, {{0, std::string("POLYLINE")}}, false},
      {&lw, {{0, std::string("POLYLINE,lwPOLYLINE")}}, true},
      {&text, {{0, std::string("Text")}, {8, std::string("jmd,yzh")}}, true},
      {&text, {{0, std::string("Text")}, {8, std::string("laf")}}, false},
      {&lw, {{8, std::string("独有宗地*,共有宗地*")}}, true},
      {&text, {{1, std::string("厕")}}, true},
      {&line, {{1, std::string("*")}}, false},  // a line has no text at all
      {&lw, {{62, 3}}, true},
      {&lw, {{62, 4}}, false},
      {&lw, {{39, 2.5}}, true},
      {&lw, {{1000, std::string("141101*")}}, true},
      {&lw, {{1000, std::string("141101")}}, false},
      {&ins, {{2, std::string("GC200")}}, true},
      {&hatch, {{2, std::string("gc200")}}, true},  // the pattern name is group 2 too
      {&line, {{2, std::string("*")}}, false},
  };
  for (const auto& k : cases) {
    host::SelectionFilter f;
    for (const auto& [code, value] : k.pairs) {
      f.codes.push_back(static_cast<std::int16_t>(code));
      f.values.push_back(value);
    }
    EXPECT_EQ(selection::Passes(*k.entity, f), k.expected)
        << k.entity->dxfType() << " " << k.pairs.front().first << " " << host::VarToString(k.pairs.front().second);
  }
}

}  // namespace
}  // namespace dravik::cad
