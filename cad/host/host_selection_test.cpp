// The selection engine: each selection mode on a small drawing with an
// L-shaped polygon, and the filter matcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "cad/db/entities.h"
#include "cad/host/host_selection.h"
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
    a = Line({1, 1}, {3, 1});      // inside the lower arm
    b = Line({5, 5}, {8, 5});      // in the notch, outside the L
    c = Line({1, 8}, {8, 1});      // both ends inside, crosses the notch
    d = Line({8, 2}, {12, 2});     // leaves the L through its right edge
    e = Line({20, 20}, {21, 21});  // far away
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

// A fence takes a straight-sided parcel where it meets one of the parcel's
// edges (crossing, ending on it, through a corner, along it), never for
// lying inside it; and as it takes the same parcel with an arc among its
// sides (whose outline the fence is tested against).
TEST_F(SelectionTest, AFenceTakesAParcelWhereItMeetsAnEdgeOnly) {
  auto parcel = [&](double bulge) {
    auto p = std::make_unique<LwPolyline>();
    p->points = {{100, 100}, {110, 100}, {110, 110}, {100, 110}};
    if (bulge != 0) p->bulges = {0, 0, 0, bulge};  // the left side bowed outwards
    p->closed = true;
    return handleToHex(state->db().add(std::move(p)).handle);
  };
  const std::string straight = parcel(0);
  struct Case {
    const char* what;
    std::vector<double> fence;
    bool taken;
  } cases[] = {
      {"inside", {102, 102, 0, 108, 102, 0, 108, 108, 0}, false},
      {"outside", {120, 100, 0, 130, 110, 0}, false},
      {"round it, open on one side", {90, 90, 0, 120, 90, 0, 120, 120, 0, 90, 120, 0}, false},
      {"across an edge", {105, 105, 0, 115, 105, 0}, true},
      {"ending on an edge", {105, 105, 0, 110, 105, 0}, true},
      {"through a corner", {112, 112, 0, 115, 115, 0, 110, 110, 0}, true},
      {"along an edge", {111, 100, 0, 120, 100, 0, 104, 100, 0}, true},
  };
  for (const Case& c : cases) {
    auto set = doc->SelectionSets().Add("t");
    set->SelectByPolygon(host::SelectMode::Fence, c.fence);
    EXPECT_EQ(Names(set), c.taken ? std::vector<std::string>{straight} : std::vector<std::string>{}) << c.what;
    set->Delete();
  }
  state->db().erase(*state->db().entityByHandle(straight));
  const std::string bowed = parcel(0.2);  // its right side and corners as the straight one's
  for (const Case& c : cases) {
    if (std::string(c.what) == "outside") continue;
    auto set = doc->SelectionSets().Add("t");
    set->SelectByPolygon(host::SelectMode::Fence, c.fence);
    EXPECT_EQ(Names(set), c.taken ? std::vector<std::string>{bowed} : std::vector<std::string>{}) << c.what;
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
  state->db().layers().edit(state->db().addLayer("off")).off = true;
  state->db().entityByHandle(a)->layer = "off";
  state->db().layers().edit(state->db().addLayer("frozen")).setFrozen(true);
  state->db().entityByHandle(c)->layer = "frozen";
  state->db().layers().edit(state->db().addLayer("locked")).setLocked(true);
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

// Fences and polygons of many segments are tested segment by segment only
// where a segment's box meets an entity's outline.  Their selections must
// be what the shape tested whole gives: a fence takes what its segments
// take one by one (each a fence of two points), a polygon of a few edges
// what the same polygon gives with each vertex repeated (the zero-length
// edges change nothing but the number of edges), in drawing order both.
class ManySegmentsTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    // Parcels: 8 x 8 squares of 10 from (100, 100).
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) Square(100 + 10 * i, 100 + 10 * j, 10);
    // A parcel with a hole: the outer square and the hole's, 30 and 10 wide.
    outer = Square(300, 100, 30);
    hole = Square(310, 110, 10);
    // An L whose box the fences cross where the L is not.
    ell = Poly({{200, 100}, {240, 100}, {240, 104}, {204, 104}, {204, 140}, {200, 140}}, true);
    // An arc-sided parcel, a circle, a text, a point, a long contour.
    auto arc = std::make_unique<LwPolyline>();
    arc->points = {{250, 150}, {270, 150}};
    arc->bulges = {1, 1};
    arc->closed = true;
    bulged = Add(std::move(arc));
    circle = Add(std::make_unique<Circle>(Point3{150, 200, 0}, 6));
    auto t = std::make_unique<Text>();
    t->text = "宗地";
    t->height = 3;
    t->insertion = {170, 195, 0};
    text = Add(std::move(t));
    point = Add(std::make_unique<PointEntity>(Point3{115, 185, 0}));
    std::vector<Point2> contour;
    for (int k = 0; k < 120; ++k)
      contour.push_back({230 + 25 * std::cos(2 * kPi * k / 120), 220 + 25 * std::sin(2 * kPi * k / 120)});
    Poly(contour, false);
    // A mirrored polyline: its vertices are in its own plane, seen from below.
    auto mirrored = std::make_unique<LwPolyline>();
    mirrored->points = {{-205, 180}, {-195, 190}};
    mirrored->extrusion = {0, 0, -1};
    Add(std::move(mirrored));
  }
  std::string Add(std::unique_ptr<Entity> e) { return handleToHex(state->db().add(std::move(e)).handle); }
  std::string Poly(const std::vector<Point2>& pts, bool closed) {
    auto p = std::make_unique<LwPolyline>();
    p->points = pts;
    p->closed = closed;
    return Add(std::move(p));
  }
  std::string Square(double x, double y, double w) {
    return Poly({{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}}, true);
  }
  // The handles a selection takes, in its order.
  std::vector<std::string> Taken(host::SelectMode mode, const std::vector<Point2>& pts) {
    std::vector<double> xyz;
    for (const Point2& p : pts) xyz.insert(xyz.end(), {p.x, p.y, 0});
    auto set = doc->SelectionSets().Add("many");
    set->SelectByPolygon(mode, xyz);
    std::vector<std::string> out;
    for (int i = 0; i < set->Count(); ++i) out.push_back(set->Item(i)->Handle());
    set->Delete();
    return out;
  }
  // Of the whole drawing, in its order, what any of `parts` took.
  std::vector<std::string> Union(const std::vector<std::vector<std::string>>& parts) {
    auto all = doc->SelectionSets().Add("all");
    all->Select(host::SelectMode::All);
    std::vector<std::string> out;
    for (int i = 0; i < all->Count(); ++i) {
      const std::string h = all->Item(i)->Handle();
      for (const auto& part : parts)
        if (std::count(part.begin(), part.end(), h)) {
          out.push_back(h);
          break;
        }
    }
    all->Delete();
    return out;
  }
  std::string outer, hole, ell, bulged, circle, text, point;
};

TEST_F(ManySegmentsTest, AFenceTakesWhatItsSegmentsTakeOneByOne) {
  struct Case {
    const char* name;
    std::vector<Point2> fence;
  };
  std::vector<Point2> comb = {{95, 101}};  // teeth through every row of parcels, then the rest
  for (int j = 0; j < 8; ++j)
    for (double x : {400.0, 95.0}) comb.push_back({x, 103 + 10.0 * j + (x > 200 ? 4 : 0)});
  comb.insert(comb.end(), {{95, 180}, {300, 180}, {300, 230}, {-300, 185}});
  std::vector<Point2> edges;  // along the parcels' edges and the hole's
  for (int k = 0; k <= 8; ++k) edges.push_back({100.0 + 10 * (k % 2 ? 8 : 0), 100.0 + 10 * k});
  edges.insert(edges.end(),
               {{305, 112}, {315, 118}, {310, 110}, {320, 110}, {320, 120}, {180, 120}, {180, 100}, {100, 100}});
  std::vector<Point2> inHole;  // wholly inside the hole: on no parcel at all
  for (int k = 0; k < 24; ++k) inHole.push_back({k % 2 ? 312.0 : 318.0, 111.0 + 8.0 * k / 23});
  std::vector<Point2> inBox;  // in the L's box but not on the L, then to the arc's end and the point
  for (int k = 0; k < 16; ++k) inBox.push_back({k % 2 ? 236.0 : 210.0, 110.0 + 20.0 * k / 15});
  inBox.insert(inBox.end(), {{250, 150}, {115, 185}, {150, 194}});
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> at(80, 340);
  std::vector<Point2> random;
  for (int k = 0; k < 60; ++k) random.push_back({at(rng), at(rng) * 0.6 + 60});
  const Case cases[] = {{"comb", comb}, {"edges", edges}, {"hole", inHole}, {"box", inBox}, {"random", random}};
  for (const auto& c : cases) {
    ASSERT_GT(c.fence.size(), 16u) << c.name;  // enough segments to be tested by segment
    std::vector<std::vector<std::string>> bySegment;
    for (std::size_t k = 0; k + 1 < c.fence.size(); ++k)
      bySegment.push_back(Taken(host::SelectMode::Fence, {c.fence[k], c.fence[k + 1]}));
    const std::vector<std::string> whole = Taken(host::SelectMode::Fence, c.fence);
    EXPECT_EQ(whole, Union(bySegment)) << c.name;
    const std::string name = c.name;
    if (name == "hole") EXPECT_TRUE(whole.empty());
    if (name == "box") {
      EXPECT_EQ(std::count(whole.begin(), whole.end(), ell), 0);
      EXPECT_EQ(std::count(whole.begin(), whole.end(), point), 1);
      EXPECT_EQ(std::count(whole.begin(), whole.end(), bulged), 1);  // through its arc's end only
    }
    if (name == "edges") EXPECT_EQ(std::count(whole.begin(), whole.end(), hole), 1);  // along its edges
    if (name == "comb") EXPECT_GE(whole.size(), 64u);
  }
}

TEST_F(ManySegmentsTest, APolygonOfManyEdgesTakesWhatItsFewerEdgesTake) {
  std::vector<std::vector<Point2>> polygons = {
      {{95, 95}, {185, 95}, {185, 185}, {95, 185}},                           // the parcels whole
      {{105, 105}, {335, 105}, {335, 125}, {105, 125}},                       // across the L and the hole
      {{302, 102}, {328, 102}, {328, 128}, {302, 128}},                       // round the hole, inside the outer
      {{140, 190}, {260, 190}, {260, 250}, {200, 215}, {140, 250}},           // a notch into the contour
      {{95, 95}, {400, 95}, {400, 260}, {250, 150}, {95, 260}, {-300, 170}},  // the mirrored one's plane too
  };
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> at(90, 340);
  for (int k = 0; k < 6; ++k) {
    const double cx = at(rng), cy = at(rng) * 0.6 + 60;
    std::vector<Point2> star;
    for (int v = 0; v < 8; ++v) {
      const double r = v % 2 ? 12 : 40, a = 2 * kPi * v / 8;
      star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    polygons.push_back(star);
  }
  int taken = 0;
  for (std::size_t n = 0; n < polygons.size(); ++n) {
    std::vector<Point2> repeated;
    for (const Point2& p : polygons[n]) repeated.insert(repeated.end(), 17 / polygons[n].size() + 1, p);
    ASSERT_GT(repeated.size(), 16u);
    for (auto mode : {host::SelectMode::WindowPolygon, host::SelectMode::CrossingPolygon}) {
      const auto few = Taken(mode, polygons[n]);
      EXPECT_EQ(Taken(mode, repeated), few) << "polygon " << n << " mode " << static_cast<int>(mode);
      taken += static_cast<int>(few.size());
    }
  }
  EXPECT_GT(taken, 100);
}

// A filter is matched once per name (entity type, layer, linetype, block or
// pattern) in a pass over a drawing: the pass takes exactly the entities
// that pass it one by one, names that differ only in case and more kinds
// of entity than are kept among them.
TEST_F(SelectionTest, AFilterOverAWholeDrawingTakesWhatPassesItOneByOne) {
  Drawing& db = state->db();
  for (const char* l : {"JMD", "jmd", "Jmd2", "独有宗地1", "共有宗地", "DLSS"}) db.addLayer(l);
  db.addLinetype("DASHED");
  db.addLinetype("dashdot");
  const char* layers[] = {"JMD", "jmd", "Jmd2", "独有宗地1", "共有宗地", "DLSS", "0"};
  for (int k = 0; k < 280; ++k) {
    std::unique_ptr<Entity> e;
    switch (k % 7) {
      case 0:
        e = std::make_unique<LwPolyline>();
        break;
      case 1:
        e = std::make_unique<Polyline>();
        break;
      case 2: {
        auto t = std::make_unique<Text>();
        t->text = k % 2 ? "厕" : "建";
        t->insertion = {static_cast<double>(k), 0, 0};
        e = std::move(t);
        break;
      }
      case 3: {
        auto i = std::make_unique<Insert>();
        i->blockName = k % 2 ? "gc200" : "GC013";
        e = std::move(i);
        break;
      }
      case 4: {
        auto h = std::make_unique<Hatch>();
        h->patternName = k % 2 ? "ANSI31" : "gc200";
        e = std::move(h);
        break;
      }
      case 5:
        e = std::make_unique<RawEntity>("X" + std::to_string(k));  // more kinds than are kept
        break;
      default:
        e = std::make_unique<RawEntity>(k % 2 ? "MTEXT" : "mtext");
    }
    e->layer = layers[(k / 7) % 7];
    if (k % 3 == 0) e->linetype = k % 2 ? "DASHED" : "dashdot";
    e->color = static_cast<std::int16_t>(k % 4);
    Entity& added = db.add(std::move(e));
    if (k % 5 == 0) db.setXData(added, {XItem(1001, "SOUTH"), XItem(1000, k % 2 ? "141101" : "144301")});
  }
  const std::vector<std::vector<std::pair<int, host::Variant>>> filters = {
      {{0, std::string("*POLYLINE,text")}},
      {{8, std::string("jmd,独有*")}},
      {{8, std::string("J?D*")}, {0, std::string("LWPOLYLINE")}},
      {{0, std::string("X1*,mtext")}},
      {{0, std::string("~X*")}, {62, 2}},
      {{2, std::string("gc*")}},
      {{6, std::string("dash*")}, {8, std::string("~jmd")}},
      {{1, std::string("厕")}},
      {{1001, std::string("south")}, {1000, std::string("1443*")}},
  };
  for (const auto& pairs : filters) {
    host::SelectionFilter f;
    for (const auto& [code, value] : pairs) {
      f.codes.push_back(static_cast<std::int16_t>(code));
      f.values.push_back(value);
    }
    std::vector<std::string> one;
    for (Entity& e : db.modelSpace())
      if (selection::Selectable(e, *state) && selection::Passes(e, f)) one.push_back(handleToHex(e.handle));
    auto set = doc->SelectionSets().Add("f");
    set->Select(host::SelectMode::All, std::nullopt, std::nullopt, f);
    std::vector<std::string> pass;
    for (int i = 0; i < set->Count(); ++i) pass.push_back(set->Item(i)->Handle());
    set->Delete();
    EXPECT_EQ(pass, one) << host::VarToString(pairs.front().second);
    EXPECT_FALSE(one.empty()) << host::VarToString(pairs.front().second);
  }
}

// A pair whose value cannot be read fails only where an entity reaches it,
// as when every entity was matched on its own.
TEST_F(SelectionTest, AFilterValueThatCannotBeReadFailsWhereAnEntityReachesIt) {
  const host::SelectionFilter f{{0, 62}, {std::string("TEXT"), host::Point3{1, 2, 0}}};
  auto set = doc->SelectionSets().Add("f");
  set->Select(host::SelectMode::All, std::nullopt, std::nullopt, f);  // lines only: no text reaches 62
  EXPECT_EQ(set->Count(), 0);
  auto t = std::make_unique<Text>();
  t->text = "x";
  state->db().add(std::move(t));
  try {
    set->Select(host::SelectMode::All, std::nullopt, std::nullopt, f);
    ADD_FAILURE() << "a point is not a colour";
  } catch (const host::HostError& err) {
    EXPECT_EQ(err.code(), host::kTypeMismatch);
  }
}

// A set holds each entity once, in the order it first came: a fresh set
// as well as one that already holds some.
TEST_F(SelectionTest, ASetTakesEachEntityOnceInTheOrderItCame) {
  auto set = doc->SelectionSets().Add("t");
  user.Queue(Answer::HandleSel({c, a, c, b, a}));
  set->SelectOnScreen({});
  EXPECT_EQ(set->Count(), 3);
  std::vector<std::string> got;
  for (int i = 0; i < set->Count(); ++i) got.push_back(set->Item(i)->Handle());
  EXPECT_EQ(got, (std::vector<std::string>{c, a, b}));
  set->AddItems({doc->HandleToObject(d), doc->HandleToObject(a), doc->HandleToObject(d)});
  got.clear();
  for (int i = 0; i < set->Count(); ++i) got.push_back(set->Item(i)->Handle());
  EXPECT_EQ(got, (std::vector<std::string>{c, a, b, d}));
  auto fresh = doc->SelectionSets().Add("u");
  fresh->AddItems({doc->HandleToObject(e), doc->HandleToObject(e)});
  EXPECT_EQ(fresh->Count(), 1);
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

// Texts are picked anywhere in their box as it is drawn: each placement
// gives a point well inside the box that only the placement puts there,
// and a point beside the box.  The pick box is about 3.3 units wide at the
// default view, the texts 50 high ("幸福村": 150 wide before the width
// factor), placed about (1000, 1000), far from the L's lines.
struct TextPlacement {
  const char* name;
  void (*place)(Text& t);
  Point2 inside, outside;  // from (1000, 1000)
};

void Left(Text&) {}
void Rotated(Text& t) { t.rotation = 90; }  // runs up, its top to the left
void RightAligned(Text& t) {
  t.halign = TextHAlign::Right;
  t.alignPoint = t.insertion;
}
void Oblique(Text& t) { t.oblique = 30; }  // its top leans 28.9 to the right
void Wide(Text& t) { t.widthFactor = 2; }
void MiddleOfTheBox(Text& t) {
  t.halign = TextHAlign::Middle;
  t.alignPoint = t.insertion;
}

const TextPlacement kPlacements[] = {
    {"Left", Left, {75, 25}, {75, 60}},
    {"Rotated", Rotated, {-25, 75}, {25, 75}},
    {"RightAligned", RightAligned, {-75, 25}, {75, 25}},
    {"Oblique", Oblique, {170, 45}, {10, 45}},
    {"WidthFactor", Wide, {225, 25}, {320, 25}},
    {"MiddleAligned", MiddleOfTheBox, {0, 0}, {0, 40}},
};

class TextPickTest : public SelectionTest, public ::testing::WithParamInterface<TextPlacement> {
 protected:
  static constexpr Point2 kAt{1000, 1000};
  std::string AddText() {
    auto t = std::make_unique<Text>();
    t->text = "幸福村";
    t->height = 50;
    t->insertion = {kAt.x, kAt.y, 0};
    GetParam().place(*t);
    return handleToHex(state->db().add(std::move(t)).handle);
  }
  static Point2 From(Point2 d) { return {kAt.x + d.x, kAt.y + d.y}; }
  static host::Point3 P(Point2 p) { return {p.x, p.y, 0}; }
  std::vector<std::string> Picked(Point2 at, const host::SelectionFilter& filter = {}) {
    auto set = doc->SelectionSets().Add("pick");
    set->SelectAtPoint(P(at), filter);
    auto names = Names(set);
    set->Delete();
    return names;
  }
  std::vector<std::string> Framed(host::SelectMode mode, Point2 a, Point2 b) {
    auto set = doc->SelectionSets().Add("frame");
    set->Select(mode, P(a), P(b));
    auto names = Names(set);
    set->Delete();
    return names;
  }
};

TEST_P(TextPickTest, AnywhereInItsBoxAsDrawn) {
  const std::string text = AddText();
  const Point2 in = From(GetParam().inside), out = From(GetParam().outside);
  EXPECT_EQ(Picked(in), std::vector<std::string>{text});
  EXPECT_TRUE(Picked(out).empty());
  // A crossing wholly inside the box takes the text; one beside it does not.
  EXPECT_EQ(Framed(host::SelectMode::Crossing, {in.x - 1, in.y - 1}, {in.x + 1, in.y + 1}),
            std::vector<std::string>{text});
  EXPECT_TRUE(Framed(host::SelectMode::Crossing, {out.x - 1, out.y - 1}, {out.x + 1, out.y + 1}).empty());
  // A window takes it whole only.
  EXPECT_EQ(Framed(host::SelectMode::Window, From({-400, -400}), From({400, 400})), std::vector<std::string>{text});
  EXPECT_TRUE(Framed(host::SelectMode::Window, From({-400, -400}), {in.x, in.y}).empty());
}

TEST_P(TextPickTest, AFilterChoosesBetweenATextAndTheLineThroughIt) {
  const std::string text = AddText();
  const Point2 in = From(GetParam().inside);
  const std::string road = Line({in.x - 300, in.y}, {in.x + 300, in.y});  // newer: on top
  EXPECT_EQ(Picked(in), std::vector<std::string>{road});
  host::SelectionFilter texts{{0}, {std::string("TEXT")}};
  EXPECT_EQ(Picked(in, texts), std::vector<std::string>{text});
  host::SelectionFilter lines{{0}, {std::string("LINE")}};
  EXPECT_EQ(Picked(in, lines), std::vector<std::string>{road});
}

INSTANTIATE_TEST_SUITE_P(Placements, TextPickTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<TextPlacement>& info) { return info.param.name; });

// An on-screen selection with a filter hands its filter to the window for
// the time it waits, so that a click takes what passes it.
TEST_F(SelectionTest, TheFilterOfAWaitingSelectionIsKnownToTheWindow) {
  EXPECT_TRUE(selection::PromptFilter(*state).empty());
  host::SelectionFilter seen;
  user.onLine = [&](const std::string& line) {
    if (line.rfind("? ", 0) == 0) seen = selection::PromptFilter(*state);
  };
  user.Queue(Answer::EnterKey());
  auto set = doc->SelectionSets().Add("t");
  set->SelectOnScreen({{0}, {std::string("TEXT")}});
  ASSERT_EQ(seen.codes, std::vector<std::int16_t>{0});
  EXPECT_EQ(host::VarToString(seen.values[0]), "TEXT");
  EXPECT_TRUE(selection::PromptFilter(*state).empty());
}

// The words of "选择对象:" as a CAD user types them: by their capitals, in
// full, or by a longer part of them from the start, in any case and with
// blanks about them.  A part that two words could start names neither,
// and a word that runs on is no word.
TEST(SelectionWords, ByTheirCapitalsInFullOrByALongerPart) {
  using selection::Word;
  const std::pair<const char*, Word> cases[] = {
      {"W", Word::Window},
      {"win", Word::Window},
      {"WINDOW", Word::Window},
      {"C", Word::Crossing},
      {"Cr", Word::Crossing},
      {"CROSSING", Word::Crossing},
      {"WP", Word::WindowPolygon},
      {"wpol", Word::WindowPolygon},
      {"WPOLYGON", Word::WindowPolygon},
      {"cp", Word::CrossingPolygon},
      {"CPOLYGON", Word::CrossingPolygon},
      {"F", Word::Fence},
      {"FENCE", Word::Fence},
      {"L", Word::Last},
      {"la", Word::Last},
      {"LAST", Word::Last},
      {"P", Word::Previous},
      {"PREV", Word::Previous},
      {"previous", Word::Previous},
      {"ALL", Word::All},
      {" all ", Word::All},
      {"A", Word::Add},
      {"AD", Word::Add},
      {"ADD", Word::Add},
      {"R", Word::Remove},
      {"REM", Word::Remove},
      {"REMOVE", Word::Remove},
      {"U", Word::Undo},
      {"UNDO", Word::Undo},
      {"AL", Word::None},
      {"WINDOWS", Word::None},
      {"LASTS", Word::None},
      {"WX", Word::None},
      {"XYZ", Word::None},
      {"10,10", Word::None},
      {"", Word::None},
      {"  ", Word::None},
  };
  for (const auto& [typed, word] : cases) EXPECT_EQ(selection::WordOf(typed), word) << "\"" << typed << "\"";
}

// What P, ALL and L find, and of it what passes a filter: L is the newest
// entity, kept only when it passes.
TEST_F(SelectionTest, WordsFindWhatPassesTheFilter) {
  auto& text = static_cast<Text&>(state->db().add(std::make_unique<Text>()));
  text.text = "甲";
  const std::string t = handleToHex(text.handle);
  const host::SelectionFilter lines{{0}, {std::string("LINE")}};
  const host::SelectionFilter texts{{0}, {std::string("TEXT")}};
  auto found = [&](selection::Word word, const host::SelectionFilter& filter) {
    std::vector<std::string> out;
    for (Handle h : selection::FoundByWord(*state, word, filter)) out.push_back(handleToHex(h));
    std::sort(out.begin(), out.end());
    return out;
  };
  using selection::Word;
  EXPECT_EQ(found(Word::All, {}), Sorted({a, b, c, d, e, t}));
  EXPECT_EQ(found(Word::All, lines), Sorted({a, b, c, d, e}));
  EXPECT_EQ(found(Word::All, texts), std::vector<std::string>{t});
  EXPECT_EQ(found(Word::Last, texts), std::vector<std::string>{t});
  EXPECT_TRUE(found(Word::Last, lines).empty()) << "the newest entity is the text";
  state->previousSelection = {handleFromHex(a), text.handle};
  EXPECT_EQ(found(Word::Previous, {}), Sorted({a, t}));
  EXPECT_EQ(found(Word::Previous, lines), std::vector<std::string>{a});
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
