// The drawing database: creation order, erasing, handles, extended data,
// tables, system variables, the spatial index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/db/handle_map.h"
#include "cad/dxf/dxf_io.h"
#include "cad/geom/extents.h"
#include "cad/geom/transform.h"
#include "testsupport/memory.h"

namespace dravik::cad {
namespace {

// Handles are written in hexadecimal capitals without leading zeros, and
// read back whatever the case.
TEST(Handles, WrittenInCapitalsAndReadBack) {
  const std::pair<Handle, const char*> cases[] = {
      {0, "0"}, {0xF, "F"}, {0x10, "10"}, {0x2F, "2F"}, {0xABCDEF, "ABCDEF"}, {0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF"}};
  for (const auto& [h, hex] : cases) {
    EXPECT_EQ(handleToHex(h), hex);
    EXPECT_EQ(handleFromHex(hex), h);
  }
  EXPECT_EQ(handleFromHex("abcdef"), 0xABCDEFu);
}

TEST(DrawingEntities, NewestIsLastAndErasedOnesDropOut) {
  Drawing d;
  std::vector<Entity*> made;
  for (int i = 0; i < 5; ++i) made.push_back(&d.add(std::make_unique<PointEntity>(Point3{double(i), 0, 0})));
  EXPECT_EQ(&d.modelSpace()[d.modelSpace().size() - 1], made[4]);
  EXPECT_TRUE(d.erase(*made[1]));
  EXPECT_FALSE(d.erase(*made[1]));
  EXPECT_TRUE(made[1]->erased());  // the object stays valid
  EXPECT_EQ(d.entityByHandle(made[1]->handle), nullptr);
  ASSERT_EQ(d.modelSpace().size(), 4u);
  EXPECT_EQ(&d.modelSpace()[1], made[2]);
  Entity& copy = d.addCopy(*made[0]);
  EXPECT_EQ(&d.modelSpace().back(), &copy);
  EXPECT_NE(copy.handle, made[0]->handle);
  std::set<Handle> handles;
  for (const Entity& e : d.modelSpace()) handles.insert(e.handle);
  EXPECT_EQ(handles.size(), d.modelSpace().size());
}

TEST(DrawingEntities, IndexingAfterErasesAgreesWithIterationAndTheEraseLog) {
  // Erases interleaved with reads of the newest entities, as commands
  // that replace entities one at a time do.
  Drawing d;
  std::vector<Entity*> made;
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    for (int i = 0; i < 7; ++i)
      made.push_back(&d.add(std::make_unique<PointEntity>(Point3{double(made.size()), 0, 0})));
    for (int k = 0; k < 4; ++k) d.erase(*made[rng() % made.size()]);
    std::vector<Entity*> live;
    for (Entity& e : d.modelSpace()) live.push_back(&e);
    ASSERT_EQ(d.modelSpace().size(), live.size());
    for (std::size_t i = 0; i < live.size(); ++i) ASSERT_EQ(&d.modelSpace()[i], live[i]) << round << " " << i;
    EXPECT_THROW(d.modelSpace()[live.size()], std::out_of_range);
  }
  std::size_t erased = 0;
  for (Entity* e : made) erased += e->erased() ? 1 : 0;
  EXPECT_EQ(d.erasedLog().size(), erased);
  for (Entity* e : d.erasedLog()) EXPECT_TRUE(e->erased());
}

// Handles given before an entity reaches the drawing (a copy from another
// drawing, a record put into its table directly) end unique, owned as the
// file names them, however the entity came in.
TEST(DrawingHandles, HandlesBroughtInStayUniqueAndEveryRecordHasItsOwner) {
  Drawing d;
  BlockDef& block = d.addBlock("COPIED");
  // a block entity copied with a handle the seed has not reached yet
  auto copied = std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 0, 0});
  copied->handle = d.nextHandle() + 3;
  const Handle kept = copied->handle;
  Entity& inBlock = d.addToBlock(block, std::move(copied));
  EXPECT_EQ(inBlock.handle, kept);
  EXPECT_GT(d.nextHandle(), kept);
  // one given the handle a model space entity holds
  Entity& first = d.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{0, 1, 0}));
  Entity& twin = d.addToBlock(block, std::make_unique<Line>(Point3{0, 0, 0}, Point3{2, 0, 0}));
  twin.handle = first.handle;
  for (int i = 0; i < 8; ++i) d.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{double(i), 1, 0}));
  // a record put into its table without handle or owner
  auto layer = std::make_unique<Layer>();
  layer->name = Name("直接加入");
  const Layer& direct = d.layers().add(std::move(layer));
  Layer& zero = *d.layers().edit("0");
  zero.owner = 0;

  // the writer completes them before saving
  const std::string text = writeDxfString(d);
  std::set<Handle> seen;
  for (const Entity& e : d.modelSpace()) EXPECT_TRUE(seen.insert(e.handle).second) << handleToHex(e.handle);
  for (const auto& e : block.entities) {
    EXPECT_TRUE(seen.insert(e->handle).second) << handleToHex(e->handle);
    EXPECT_EQ(e->owner, block.recordHandle);
  }
  EXPECT_EQ(d.entityByHandle(first.handle), &first);
  EXPECT_NE(direct.handle, 0u);
  EXPECT_EQ(direct.owner, d.layers().handle);
  EXPECT_EQ(zero.owner, d.layers().handle);

  // and read back, nothing is renumbered
  LoadReport report;
  readDxfString(text, {}, &report);
  for (const AuditIssue& i : report.fixed) EXPECT_NE(i.code, 105) << i.message;
}

// A sheet large enough to be completed on several threads: what wants a
// handle gets one in the order of the entities, as one pass gives them,
// and an application named anywhere in it gets its record.
TEST(DrawingHandles, ALargeSheetIsCompletedAsOnePassWould) {
  Drawing d;
  constexpr std::size_t kCount = 100000;
  for (std::size_t i = 0; i < kCount; ++i) d.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{double(i), 1, 0}));
  const std::vector<std::size_t> wanting = {5, 35000, 61000, 99999};
  for (std::size_t i : wanting) d.modelSpace()[i].handle = 0;
  Entity& stray = d.modelSpace()[70000];
  stray.owner = 0;
  Entity& late = d.modelSpace()[kCount - 3];
  late.xdata.appendRecord({{1001, "LATE_APP"}, {1000, "x"}});
  ASSERT_EQ(d.appIds().find("LATE_APP"), nullptr);
  const Handle seed = d.nextHandle();

  prepareDxfWrite(d);
  for (std::size_t k = 0; k < wanting.size(); ++k) {
    const Entity& e = d.modelSpace()[wanting[k]];
    EXPECT_EQ(e.handle, seed + k) << wanting[k];
    EXPECT_EQ(d.entityByHandle(e.handle), &e) << wanting[k];
  }
  const Handle modelRecord = d.blocks().find("*Model_Space")->recordHandle;
  EXPECT_EQ(stray.owner, modelRecord);
  EXPECT_NE(d.appIds().find("LATE_APP"), nullptr);
}

TEST(DrawingEntities, CurrentPropertiesComeFromTheVariables) {
  Drawing d;
  d.addLayer("JMD");
  ASSERT_TRUE(d.setVariable("CLAYER", std::string("JMD")));
  ASSERT_TRUE(d.setVariable("CECOLOR", std::int32_t{3}));
  auto t = std::make_unique<Text>();
  d.applyCurrentProperties(*t);
  EXPECT_EQ(t->layer, Name("JMD"));
  EXPECT_EQ(t->color, 3);
  EXPECT_EQ(t->style, Name("Standard"));
}

// The properties read from the variables are kept between additions, and
// every way the variables change is seen by the next one.
TEST(DrawingEntities, CurrentPropertiesFollowEveryChangeOfTheVariables) {
  Drawing d;
  for (const char* l : {"A", "B", "C"}) d.addLayer(l);
  auto layerNow = [&] {
    Line l;
    d.applyCurrentProperties(l);
    return l.layer.str();
  };
  EXPECT_EQ(layerNow(), "0");
  ASSERT_TRUE(d.setVariable("CLAYER", std::string("A")));
  EXPECT_EQ(layerNow(), "A");
  const HeaderVars::Var onA = *d.header().find("CLAYER");
  d.header().setRaw("clayer", {{8, "B"}});
  EXPECT_EQ(layerNow(), "B");
  d.header().putBack("$CLAYER", &onA, 0);
  EXPECT_EQ(layerNow(), "A");
  d.header().remove("CLAYER");
  EXPECT_EQ(layerNow(), "0");
  HeaderVars other;
  other.setRaw("CLAYER", {{8, "C"}});
  d.header() = other;
  EXPECT_EQ(layerNow(), "C");
  d.header() = HeaderVars();
  EXPECT_EQ(layerNow(), "0");
}

TEST(ExtendedData, SetReplacesTheNamedApplicationsAndKeepsTheOthers) {
  Drawing d;
  Entity& e = d.add(std::make_unique<Line>());
  d.setXData(e, {{1001, "SOUTH"}, {1000, "141101"}, {1001, "GISID"}, {1000, "40900201"}});
  EXPECT_NE(d.appIds().find("south"), nullptr);
  EXPECT_NE(d.appIds().find("GISID"), nullptr);
  // replace SOUTH in place, add ZDXX after
  d.setXData(e, {{1001, "south"}, {1000, "141111"}, {1040, 2.5}, {1001, "ZDXX"}, {1000, "x"}});
  std::vector<XItem> all = e.xdata.all();
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[0].text(), "south");
  EXPECT_EQ(all[1].text(), "141111");
  EXPECT_EQ(all[3].text(), "GISID");
  EXPECT_EQ(all[5].text(), "ZDXX");
  // a 1001 item alone removes that application
  d.setXData(e, {{1001, "GISID"}});
  EXPECT_FALSE(e.xdata.has("GISID"));
  EXPECT_TRUE(e.xdata.has("SOUTH"));
  // every item kind survives saving and loading
  d.setXData(e, {{1001, "ALL"},
                 {1000, "宗地"},
                 {1002, "{"},
                 {1005, handleToHex(e.handle)},
                 {1002, "}"},
                 {1010, Point3{1, 2, 3}},
                 {1011, Point3{4, 5, 6}},
                 {1040, 1.25},
                 {1041, 2.0},
                 {1042, 0.5},
                 {1070, std::int32_t{-7}},
                 {1071, std::int32_t{123456}}});
  std::unique_ptr<Drawing> back = readDxfString(writeDxfString(d));
  EXPECT_EQ(back->entityByHandle(e.handle)->xdata, e.xdata);
}

// What an entity keeps verbatim (tags of its kind not modelled, groups of
// applications) goes with a copy, but for the groups that name the
// entity's own objects; a copy changed leaves the original as it was.
TEST(DrawingEntities, KeptTagsGoWithACopyAndStayApart) {
  Line l(Point3{0, 0, 0}, Point3{1, 0, 0});
  EXPECT_TRUE(l.extras.empty());
  EXPECT_EQ(l.extras.size(), 0u);
  EXPECT_EQ(l.extras.begin(), l.extras.end());
  l.extras.push_back({100, "AcDbLine"});
  l.extras.push_back({1001, "kept"});
  l.appData = RawTags{{102, "{ACAD_REACTORS"}, {330, "1F"}, {102, "}"}};
  auto copy = l.clone();
  EXPECT_EQ(copy->extras, l.extras);
  EXPECT_TRUE(copy->appData.empty());
  copy->extras.back().value = "changed";
  copy->extras.push_back({1002, "{"});
  EXPECT_EQ(l.extras.size(), 2u);
  EXPECT_EQ(l.extras[1].value, "kept");
  EXPECT_EQ(l.appData.size(), 3u);
  const RawTags& seen = l.extras;  // read as the list it holds
  EXPECT_EQ(seen.front().value, "AcDbLine");
  l.extras.clear();
  EXPECT_TRUE(l.extras.empty());
  EXPECT_EQ(l.extras, Line().extras);
}

TEST(SystemVariables, KindsAreCheckedAndSessionValuesKept) {
  Drawing d;
  EXPECT_TRUE(d.setVariable("USERR1", 500.0));
  EXPECT_EQ(std::get<double>(d.getVariable("userr1")), 500.0);
  EXPECT_TRUE(d.setVariable("OSMODE", std::int32_t{33}));
  EXPECT_FALSE(d.setVariable("OSMODE", std::string("33")));
  EXPECT_TRUE(d.setVariable("PDMODE", 35.0));  // a whole real is taken for an integer
  EXPECT_EQ(std::get<std::int32_t>(d.getVariable("PDMODE")), 35);
  EXPECT_EQ(std::get<std::int32_t>(d.getVariable("FILEDIA")), 1);
  EXPECT_TRUE(d.setVariable("FILEDIA", std::int32_t{0}));
  EXPECT_EQ(std::get<std::int32_t>(d.getVariable("FILEDIA")), 0);
  EXPECT_TRUE(std::holds_alternative<Point2>(d.getVariable("SCREENSIZE")));
  EXPECT_TRUE(d.setVariable("VIEWCTR", Point3{1, 2, 0}));
  EXPECT_EQ(std::get<Point3>(d.getVariable("VIEWCTR")), (Point3{1, 2, 0}));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(d.getVariable("NOSUCHVAR")));
  EXPECT_FALSE(d.setVariable("NOSUCHVAR", 1.0));
  // saved ones come back, session ones do not
  std::unique_ptr<Drawing> back = readDxfString(writeDxfString(d));
  EXPECT_EQ(std::get<double>(back->getVariable("USERR1")), 500.0);
  EXPECT_EQ(std::get<std::int32_t>(back->getVariable("OSMODE")), 33);
  EXPECT_EQ(std::get<std::int32_t>(back->getVariable("FILEDIA")), 1);
}

TEST(Tables, NamesCompareWithoutCase) {
  Drawing d;
  const Layer& a = d.addLayer("Jmd");
  EXPECT_EQ(&d.addLayer("JMD"), &a);
  EXPECT_EQ(d.layers().find("jmd"), &a);
  EXPECT_EQ(a.name, Name("Jmd"));
  EXPECT_TRUE(d.layers().rename(a, "房屋"));
  EXPECT_EQ(d.layers().find("JMD"), nullptr);
  EXPECT_EQ(d.layers().find("房屋"), &a);
  EXPECT_FALSE(d.layers().rename(a, "0"));
}

// Model space is found in any case of its name, and only while the table
// holds it under that name: renamed, removed and brought back, the block
// found is the one the table holds now.
TEST(Tables, ModelSpaceIsFoundOnlyWhileTheTableHoldsIt) {
  BlockTable t;
  const auto block = [](std::string_view name) {
    auto b = std::make_unique<BlockDef>();
    b->name = Name(name);
    return b;
  };
  EXPECT_EQ(t.find("*Model_Space"), nullptr);
  BlockDef& first = t.add(block("*MODEL_SPACE"));
  EXPECT_EQ(t.find("*Model_Space"), &first);
  EXPECT_EQ(t.find("*model_space"), &first);
  EXPECT_TRUE(t.rename(first, "Plan"));
  EXPECT_EQ(t.find("*Model_Space"), nullptr);
  EXPECT_EQ(t.find("plan"), &first);
  BlockDef& second = t.add(block("*Model_Space"));
  EXPECT_EQ(t.find("*Model_Space"), &second);
  EXPECT_TRUE(t.remove("*model_space"));
  EXPECT_EQ(t.find("*Model_Space"), nullptr);
  EXPECT_TRUE(t.rename(first, "*Model_Space"));
  EXPECT_EQ(t.find("*MODEL_SPACE"), &first);
}

// A cloud of random entities: the index gives exactly what a scan gives,
// through adds, changes and erasures.
TEST(SpatialIndex, QueriesAgreeWithAScanThroughEdits) {
  Drawing d;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 1000);
  std::vector<Entity*> live;
  for (int i = 0; i < 3000; ++i) {
    double x = u(rng), y = u(rng);
    live.push_back(&d.add(std::make_unique<Line>(Point3{x, y, 0}, Point3{x + u(rng) / 50, y + u(rng) / 50, 0})));
  }
  auto check = [&](int rounds) {
    for (int q = 0; q < rounds; ++q) {
      double x = u(rng), y = u(rng);
      // Small windows, and views of most of the drawing (answered by a
      // walk of model space rather than a sort).
      Box box = q % 4 ? Box::of2d(x, y, x + 60, y + 40) : Box::of2d(x / 4, y / 4, x / 4 + 750, y / 4 + 750);
      std::vector<Entity*> got = d.query(box), want;
      for (Entity& e : d.modelSpace())
        if (boundingBox(e).intersects2d(box)) want.push_back(&e);
      ASSERT_EQ(got, want);
    }
  };
  check(50);
  for (int i = 0; i < 2500; ++i) {
    Entity* e = live[rng() % live.size()];
    if (e->erased()) continue;
    switch (rng() % 3) {
      case 0:
        d.erase(*e);
        break;
      case 1:
        move(*e, {0, 0, 0}, {u(rng) / 10, -u(rng) / 10, 0});
        d.touch(*e);
        break;
      default:
        live.push_back(&d.add(std::make_unique<Circle>(Point3{u(rng), u(rng), 0}, 3)));
        break;
    }
  }
  check(50);
  Box ext = d.extents(), scan;
  for (const Entity& e : d.modelSpace()) scan.extend(boundingBox(e));
  EXPECT_EQ(ext.min.x, scan.min.x);
  EXPECT_EQ(ext.max.y, scan.max.y);
}

// A freshly read drawing tells its extents before anything built its index
// (opening asks for them): they are exactly the index's, with long contours
// entered as runs, arcs of bulged polylines, far-out coordinates and erased
// entities, and as many entities as make the pass share its work among
// threads (the highest of them first, the lowest last).
TEST(SpatialIndex, ExtentsBeforeTheIndexAreTheIndexs) {
  Drawing d;
  d.add(std::make_unique<Circle>(Point3{0, 2000, 0}, 1));
  for (int i = 0; i < 40000; ++i)
    d.add(std::make_unique<Line>(Point3{i % 200 * 1.0, i / 200 * 1.0, 0}, Point3{i % 200 + 0.5, i / 200 * 1.0, 0}));
  auto contour = std::make_unique<LwPolyline>();
  for (int k = 0; k < 200; ++k)
    contour->points.push_back({500 + 80 * std::cos(k * 0.0314), 300 + 60 * std::sin(k * 0.0314)});
  contour->elevation = 12;
  d.add(std::move(contour));
  auto arc = std::make_unique<LwPolyline>();
  arc->points = {{-10, 0}, {10, 0}};
  arc->setBulge(0, 1);  // a half circle below the chord
  d.add(std::move(arc));
  d.add(std::make_unique<Line>(Point3{0, 0, 5}, Point3{1e200, 40, 5}));
  Entity& gone = d.add(std::make_unique<Circle>(Point3{-5000, -5000, 0}, 10));
  d.add(std::make_unique<Text>());
  d.erase(gone);

  std::unique_ptr<Drawing> read = readDxfString(writeDxfString(d));
  const Box before = read->extents();
  read->query(Box::of2d(0, 0, 1, 1));  // builds the index
  const Box indexed = read->extents();
  ASSERT_FALSE(before.empty());
  EXPECT_LT(before.min.y, -9.9);
  EXPECT_EQ(before.max.y, 2001);
  for (auto [got, want] : {std::pair{before.min, indexed.min}, std::pair{before.max, indexed.max}}) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
  }
}

}  // namespace
}  // namespace dravik::cad

namespace dravik::cad {
namespace {

TEST(SystemVariables, TheSavedViewIsTheCurrentOne) {
  Drawing d;
  ASSERT_TRUE(d.setVariable("VIEWCTR", Point3{38401000, 2541000, 0}));
  ASSERT_TRUE(d.setVariable("VIEWSIZE", 250.0));
  std::unique_ptr<Drawing> back = readDxfString(writeDxfString(d));
  const TableRecord* active = back->vports().find("*ACTIVE");
  ASSERT_NE(active, nullptr);
  std::map<int, std::string> v;
  for (const RawTag& t : active->extras) v.emplace(t.code, t.value);
  EXPECT_EQ(v[12], "38401000.0");
  EXPECT_EQ(v[22], "2541000.0");
  EXPECT_EQ(v[40], "250.0");
}

}  // namespace
}  // namespace dravik::cad

namespace dravik::cad {
namespace {

// The handle table against a standard map through inserts, overwrites and
// erasures (tombstones must not hide entries behind them).
class HandleMapTest : public testing::TestWithParam<Handle> {};

TEST_P(HandleMapTest, AgreesWithAStandardMap) {
  HandleMap m;
  std::unordered_map<Handle, Entity*> ref;
  std::mt19937 rng(11);
  std::vector<Line> pool(64);
  // a small table, and one large enough to be taken as pages of its own
  const Handle range = GetParam();
  for (int i = 0; i < 200000; ++i) {
    Handle h = 1 + rng() % range;
    Entity* e = &pool[rng() % pool.size()];
    switch (rng() % 3) {
      case 0:
        m.set(h, e);
        ref[h] = e;
        break;
      case 1:
        m.erase(h);
        ref.erase(h);
        break;
      default: {
        auto it = ref.find(h);
        ASSERT_EQ(m.get(h), it == ref.end() ? nullptr : it->second);
      }
    }
  }
  for (Handle h = 1; h <= range; ++h) {
    auto it = ref.find(h);
    ASSERT_EQ(m.get(h), it == ref.end() ? nullptr : it->second);
  }
}
INSTANTIATE_TEST_SUITE_P(Sizes, HandleMapTest, testing::Values(Handle{5000}, Handle{60000}),
                         [](const testing::TestParamInfo<Handle>& info) {
                           return "Handles" + std::to_string(info.param);
                         });

// Entries entered from several threads into a table with room for all of
// them, for some of them or for none, empty or already holding some (the
// index holds the blocks' entities before model space's are entered): what
// it has no room for is put aside (never probed for forever) and entered
// once the threads are done, and the table then holds what one filled by
// set() alone holds, no fuller.
TEST(HandleMapConcurrentTest, PutsAsideWhatItHasNoRoomForAndEntersItAfter) {
  constexpr std::size_t kEntries = 120000, kThreads = 4;
  std::vector<Line> pool(kEntries);
  HandleMap serial;
  for (std::size_t i = 0; i < kEntries; ++i) serial.set(0x100 + i, &pool[i]);
  const struct { std::size_t room, held; } cases[] = {{kEntries, 0}, {kEntries / 3, 0}, {0, 0}, {kEntries / 3, 50000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "room " << c.room << ", held " << c.held);
    HandleMap m;
    if (c.room) m.reserve(c.room, kThreads);
    for (std::size_t i = 0; i < c.held; ++i) m.set(0x100 + i, &pool[i]);
    HandleMap::Concurrent concurrent(m);
    onThreads(kThreads, [&](std::size_t k) {
      for (std::size_t i = c.held + k; i < kEntries; i += kThreads) concurrent.enter(0x100 + i, &pool[i]);
    });
    const std::size_t late = concurrent.finish();
    if (c.room == kEntries) EXPECT_EQ(late, 0u) << "room for them all";
    if (c.room < kEntries) EXPECT_GT(late, 0u);
    ASSERT_EQ(m.size(), kEntries);
    EXPECT_EQ(m.capacity(), serial.capacity());
    for (std::size_t i = 0; i < kEntries; ++i) ASSERT_EQ(m.get(0x100 + i), &pool[i]) << i;
    EXPECT_EQ(m.get(0x100 + kEntries), nullptr);
    EXPECT_EQ(m.get(0xff), nullptr);
  }
}

// A drawing read whose entities lie mostly in paper space (a layout's
// frame with its grid ticks and labels, model space nearly empty) has
// every one of them found by its handle.
TEST(HandleMapConcurrentTest, ADrawingMostlyInPaperSpaceIsIndexed) {
  Drawing made;
  made.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 0, 0}));
  for (int i = 0; i < 1000; ++i) {
    auto l = std::make_unique<Line>(Point3{0, 0, 0}, Point3{1.0 * i, 1, 0});
    l->paperSpace = true;
    made.add(std::move(l));
  }
  std::unique_ptr<Drawing> d = readDxfString(writeDxfString(made));
  ASSERT_EQ(d->paperSpace().size(), 1000u);
  for (Entity& e : d->paperSpace()) EXPECT_EQ(d->entityByHandle(e.handle), &e) << e.handle;
  for (Entity& e : d->modelSpace()) EXPECT_EQ(d->entityByHandle(e.handle), &e) << e.handle;
}

// A large table's memory is resident once reserved, however many threads
// brought it in, and the table is empty and serves as any other.
class HandleMapRoomTest : public testing::TestWithParam<std::size_t> {};

TEST_P(HandleMapRoomTest, IsResidentOnceReserved) {
  constexpr std::size_t kEntries = 500000;  // a table of 16 MB
  const long before = testsupport::ProcessKb("/proc/self/status", "VmRSS:");
  HandleMap m;
  m.reserve(kEntries, GetParam());
  ASSERT_EQ(m.capacity(), HandleMap::SlotsFor(kEntries));
  EXPECT_GE(testsupport::ProcessKb("/proc/self/status", "VmRSS:") - before, 15 * 1024);
  std::vector<Line> pool(1);
  for (Handle h = 1; h <= 1000; ++h) EXPECT_EQ(m.get(h * 977), nullptr) << h;
  for (Handle h = 1; h <= kEntries; ++h) m.set(h, &pool[0]);
  EXPECT_EQ(m.capacity(), HandleMap::SlotsFor(kEntries)) << "room for them all";
  EXPECT_EQ(m.get(kEntries), &pool[0]);
  EXPECT_EQ(m.get(kEntries + 1), nullptr);
}
INSTANTIATE_TEST_SUITE_P(Threads, HandleMapRoomTest, testing::Values(std::size_t{1}, std::size_t{4}),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           return "BroughtInBy" + std::to_string(info.param);
                         });

// Entities made and erased by the hundred thousand while a few stay (a
// command's working pieces) leave tombstones, not a table sized for all of
// them: the table is rebuilt at its size while few of its slots hold
// entries, and every entry stays found.
TEST(HandleMapTombstoneTest, ErasedEntriesDoNotGrowTheTable) {
  HandleMap m;
  std::vector<Line> pool(1);
  constexpr Handle kKept = 500;
  for (Handle h = 1; h <= kKept; ++h) m.set(h, &pool[0]);
  for (Handle h = kKept + 1; h <= 300000; ++h) {
    m.set(h, &pool[0]);
    m.erase(h - 1 > kKept ? h - 1 : 0);
  }
  EXPECT_LE(m.capacity(), std::size_t{4096});
  for (Handle h = 1; h <= kKept; ++h) ASSERT_EQ(m.get(h), &pool[0]) << h;
  EXPECT_EQ(m.get(300000), &pool[0]);
  EXPECT_EQ(m.get(299999), nullptr);
}

// Handles scattered over the table, some kept while others come and go:
// the rebuilds at the table's size, which sweep the tombstones out in place,
// put back every entry where it is still found, whichever way its probe
// ran before.
TEST(HandleMapTombstoneTest, EntriesStayFoundAcrossRebuildsInPlace) {
  HandleMap m;
  std::unordered_map<Handle, Entity*> ref;
  std::mt19937_64 rng(7);
  std::vector<Line> pool(8);
  auto put = [&](Handle h) {
    Entity* e = &pool[rng() % pool.size()];
    m.set(h, e);
    ref[h] = e;
  };
  for (int i = 0; i < 2000; ++i) put(1 + rng() % 1000000);
  std::vector<Handle> passing;
  for (int i = 0; i < 200000; ++i) {
    const Handle h = 1 + rng() % 1000000;
    put(h);
    passing.push_back(h);
    if (passing.size() > 100) {
      const std::size_t k = rng() % passing.size();
      m.erase(passing[k]);
      ref.erase(passing[k]);
      passing[k] = passing.back();
      passing.pop_back();
    }
  }
  EXPECT_LE(m.capacity(), std::size_t{32768});
  for (const auto& [h, e] : ref) ASSERT_EQ(m.get(h), e) << h;
  for (int i = 0; i < 100000; ++i) {
    const Handle h = 1 + rng() % 1000000;
    if (!ref.count(h)) ASSERT_EQ(m.get(h), nullptr) << h;
  }
}

// The set of handles against a standard set, the two handles the map never
// keeps among them, across a clear (an undo step's notes start afresh).
TEST(HandleSetTest, AgreesWithAStandardSetAcrossClears) {
  HandleSet set;
  std::unordered_set<Handle> ref;
  std::mt19937 rng(12);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 100000; ++i) {
      const int pick = static_cast<int>(rng() % 100);
      const Handle h = pick == 0 ? 0 : pick == 1 ? ~Handle{0} : 1 + rng() % 40000;
      if (rng() % 2)
        ASSERT_EQ(set.insert(h), ref.insert(h).second) << h;
      else
        ASSERT_EQ(set.contains(h), ref.count(h) == 1) << h;
    }
    set.clear();
    ref.clear();
    for (Handle h : {Handle{0}, ~Handle{0}, Handle{1}, Handle{39999}}) EXPECT_FALSE(set.contains(h)) << h;
  }
}

}  // namespace
}  // namespace dravik::cad
