/*
 * Drives the merge, cut and clip commands with queued user answers on a test drawing and compares
 * the polylines they leave with areas and shapes worked out by separate geometry libraries or by
 * hand. A typical test builds its parcels, takes the handles present, queues the answers, runs the
 * command and then looks at the polylines that are new since. That order matters: handles taken
 * before the parcels were drawn would count the sources as results, and a command reads its
 * answers while it runs. Table-driven cases are repeated at several places in the plane. Other
 * tests cover what must stay untouched: bystanders, refused parcels, elevations and the snap
 * setting.
 */
#include "parcel_geometry/region_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "parcel_geometry/parcel_geometry_testutil.h"
#include "shell/menu_host.h"
#include "testsupport/files.h"
#include "testsupport/memory.h"

namespace dravik::parcel_geometry {
namespace {

using cad::Answer;
using testing::GeosCheck;
using testing::kPlaces;
using testing::Moved;
using testing::Overlay;
using testing::ParcelTest;
using testing::Place;
using testing::V;

constexpr double kPi = 3.14159265358979323846;

// The corners run counter-clockwise from the lower left as long as x0 < x1 and y0 < y1; the ring
// is left open, since the first corner is not repeated at the end.
std::vector<V> Square(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

class RegionCommandsTest : public ParcelTest {
 protected:
  // Cuts `parcel` with the references, as the user picks them: the
  // references, then the parcel, then Enter.
  void Cut(const std::vector<std::string>& references, const host::EntityPtr& parcel) {
    // The answers must stand in the order CutParcels asks for them. The closing Enter is needed
    // because the command goes on to ask for another parcel after each cut; an empty pick is what
    // makes it discard its regions and return.
    user.Queue({Answer::HandleSel(references), Answer::Pick(parcel->Handle()), Answer::EnterKey()});
    CutParcels();
  }
  // Picks out the outer ring where a result has holes, since a hole is smaller than the ring
  // around it. Of equal areas the first stays, and an empty list gives a null pointer.
  static host::EntityPtr Largest(const host::Entities& rings) {
    host::EntityPtr best;
    for (const auto& r : rings)
      if (!best || r->Area() > best->Area()) best = r;
    return best;
  }
};

// A table's case at each of the places.
template <class Case>
std::string PlacedName(const ::testing::TestParamInfo<std::tuple<Case, Place>>& info) {
  // gtest accepts letters, digits and underscores in these names, so the case names in the tables
  // are written as one word without blanks.
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// ---- merging ----------------------------------------------------------------

struct MergeCase {
  const char* name;
  // The order counts: MergeParcels takes layer, colour and record from the first parcel it
  // accepts.
  std::vector<std::vector<V>> parcels;  // picked in this order
  int rings;                            // polylines the merge leaves
  int outerRings;                       // of which carry the record
};

class MergeTest : public RegionCommandsTest, public ::testing::WithParamInterface<std::tuple<MergeCase, Place>> {};

// Merges the case's parcels at one place and checks the result three ways: the sources and the
// working regions are gone, the shape agrees with the oracle, and layer, colour and record come
// from the first pick. The other parcels get a different layer, colour and owner, so attributes
// taken from the wrong one would show.
TEST_P(MergeTest, TheUnionMatchesGeosAndCarriesTheFirstParcelsAttributes) {
  const auto& [c, at] = GetParam();
  doc->Layers().Add("共有宗地");
  host::Entities parcels;
  std::vector<std::vector<V>> placed;
  std::vector<std::string> picked;
  for (std::size_t i = 0; i < c.parcels.size(); ++i) {
    placed.push_back(Moved(c.parcels[i], at));
    // The first picked parcel stands on its own layer and colour.
    auto p = i == 0 ? Parcel(placed[i], "共有宗地", 3) : Parcel(placed[i], "独有宗地", 5);
    // An elevation other than 0 makes the flattening visible: the merged rings are expected at 0
    // further down.
    p->SetElevation(2.5);
    Record(p, {"141101", "Z" + std::to_string(i), "owner" + std::to_string(i)});
    parcels.push_back(p);
    picked.push_back(p->Handle());
  }
  const auto before = Handles();
  user.Queue(Answer::HandleSel(picked));
  MergeParcels();

  for (const auto& p : parcels) EXPECT_TRUE(Gone(p));
  EXPECT_TRUE(All("AcDbRegion").empty());
  const host::Entities rings = NewPolylines(before);
  ASSERT_EQ(static_cast<int>(rings.size()), c.rings);
  ExpectOracle(placed, Overlay::Union, rings);
  int withRecord = 0;
  for (const auto& r : rings) {
    EXPECT_TRUE(r->Closed());
    EXPECT_EQ(r->Layer(), "共有宗地");
    EXPECT_EQ(r->Color(), 3);
    EXPECT_EQ(r->Elevation(), 0);
    const auto record = RecordOf(r);
    // A ring without a record is a hole. It is passed over here, and the count after the loop
    // decides whether the right number of rings carries one.
    if (record.empty()) continue;
    ++withRecord;
    EXPECT_EQ(record, (std::vector<std::string>{"SOUTH", "141101", "Z0", "owner0"}));
  }
  EXPECT_EQ(withRecord, c.outerRings);
  // With two separate outer rings both carry the record, so asking for the largest says something
  // just when there is one outer ring.
  if (c.outerRings == 1) EXPECT_FALSE(RecordOf(Largest(rings)).empty()) << "the record sits on the outer ring";
}

// A ring of eight squares about an empty middle: the union has a hole.
std::vector<std::vector<V>> RingOfEight() {
  // Walks a grid of three by three squares and leaves out the middle one, i = j = 1. The union is
  // then 30 by 30 with a 10 by 10 hole, an area of 800, and the first square picked is the one at
  // the origin.
  std::vector<std::vector<V>> out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != 1 || j != 1) out.push_back(Square(i * 10, j * 10, i * 10 + 10, j * 10 + 10));
  return out;
}

// Each case runs at each place. In "Overlap" the second square shares 5 by 5 with the first and 3
// by 3 with the third, so the union is 100 + 100 + 88 - 25 - 9 = 254. "SharedEdge" picks the
// right-hand square first, so being leftmost cannot be what decides the attributes.
// "ApartStayApart" leaves a gap of 10, hence two rings that both carry the record.
INSTANTIATE_TEST_SUITE_P(
    Parcels, MergeTest,
    ::testing::Combine(
        ::testing::Values(MergeCase{"SharedEdge", {Square(10, 0, 20, 10), Square(0, 0, 10, 10)}, 1, 1},
                          MergeCase{
                              "Overlap", {Square(0, 0, 10, 10), Square(5, 5, 15, 15), Square(12, -3, 20, 8)}, 1, 1},
                          MergeCase{"AroundAHole", RingOfEight(), 2, 1},
                          MergeCase{"ApartStayApart", {Square(0, 0, 10, 10), Square(20, 0, 30, 10)}, 2, 2},
                          MergeCase{"ArcSide", {{{0, 0, 1}, {10, 0}, {10, 10}, {0, 10}}, Square(10, 0, 20, 10)}, 1, 1},
                          // A disc: every piece of its boundary is an arc, the first one too.
                          MergeCase{"AllArcs", {{{0, 0, 1}, {10, 0, 1}}}, 1, 1},
                          MergeCase{"DiscOverASquare", {{{0, 0, 1}, {10, 0, 1}}, Square(5, -2, 15, 2)}, 1, 1},
                          MergeCase{"OnePolyline", {Square(0, 0, 10, 10)}, 1, 1}),
        ::testing::ValuesIn(kPlaces)),
    PlacedName<MergeCase>);

TEST_F(RegionCommandsTest, MergingKeepsArcsAsArcs) {
  auto a = Parcel({{0, 0, 1}, {10, 0}, {10, 10}, {0, 10}});
  auto b = Rect(10, 0, 20, 10);
  const auto before = Handles();
  user.Queue(Answer::HandleSel({a->Handle(), b->Handle()}));
  MergeParcels();
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 1u);
  // Two squares of 100 each and the half disc of radius 5 below the first one: 200 + 25π/2, about
  // 239.27. An outline that replaced the arc by chords would fall short of it.
  EXPECT_NEAR(rings[0]->Area(), 200 + kPi * 25 / 2, 1e-6);
  bool bulge = false;
  // A lightweight polyline has two coordinates per vertex, so half their number is the vertex
  // count. A bulge is the tangent of a quarter of the arc's angle: the half circle has 1, and a
  // limit of 0.5 asks for one arc of more than about 106 degrees, which a half circle split into
  // quarters (0.414 each) would not meet.
  for (int i = 0; i < static_cast<int>(rings[0]->Coordinates().size() / 2); ++i)
    bulge = bulge || std::fabs(rings[0]->GetBulge(i)) > 0.5;
  EXPECT_TRUE(bulge);
}

// Neighbours whose shared side carries a corner of one of them, where the
// side passes it (a third of the way along a slanting side: off it by a
// rounding, to either side), or the corner where two of them meet on the
// side of a third: the merge is one parcel with the first one's record,
// of GEOS's area.  GEOS itself unites figures apart by a rounding into
// two; its ring count is no oracle here.
TEST_F(RegionCommandsTest, NeighboursWithACornerOnTheSideTheyShareMergeIntoOne) {
  // The shared side runs from (0, 0) to (30, 9). The neighbours put a corner on it at (10, 3), a
  // third of the way, or at (20, 6), two thirds; in the last case two neighbours meet each other
  // at (10, 3).
  const std::vector<V> above = {{0, 0}, {30, 9}, {12, 33}};
  const std::vector<std::vector<std::vector<V>>> cases = {
      {above, {{30, 9}, {10, 3}, {0, 0}, {3, -21}, {33, -15}}},
      {above, {{30, 9}, {20, 6}, {0, 0}, {3, -21}, {33, -15}}},
      {above, {{10, 3}, {0, 0}, {3, -21}, {13, -19}}, {{30, 9}, {10, 3}, {13, -19}, {33, -15}}},
  };
  for (const Place& at : kPlaces)
    for (std::size_t k = 0; k < cases.size(); ++k) {
      SCOPED_TRACE(std::string(at.name) + ", case " + std::to_string(k));
      std::vector<std::vector<V>> placed;
      std::vector<std::string> picked;
      host::Entities parcels;
      for (const auto& ring : cases[k]) {
        // a third and two thirds of the way: coordinates that no double holds
        std::vector<V> shrunk;
        for (const V& v : ring) shrunk.push_back({v.x / 3, v.y / 3});
        // Shrinking comes before moving, so that the place's own offset is not divided by 3 as
        // well.
        placed.push_back(Moved(shrunk, at));
        parcels.push_back(Parcel(placed.back()));
        Record(parcels.back(), {"141101", "Z" + std::to_string(picked.size())});
        picked.push_back(parcels.back()->Handle());
      }
      const auto before = Handles();
      user.Queue(Answer::HandleSel(picked));
      MergeParcels();
      for (const auto& p : parcels) EXPECT_TRUE(Gone(p));
      const auto rings = NewPolylines(before);
      ASSERT_EQ(rings.size(), 1u);
      const auto verdict = GeosCheck(placed, Overlay::Union, rings);
      // The limit is a share of the area, and the ring count is checked separately above, because
      // the area alone would not tell one ring from two that lie side by side.
      EXPECT_LT(verdict.mismatch, 1e-9 * verdict.area);
      EXPECT_EQ(RecordOf(rings[0]), (std::vector<std::string>{"SOUTH", "141101", "Z0"}));
      // The merged ring would otherwise stay at this place and lie under the next case's parcels,
      // which are drawn on the same ground.
      rings[0]->Delete();
    }
}

// Pins the command text sent to the CAD. The first line must unite the two regions: one return
// follows UNION, which leaves three for the two regions and the end of the selection. The second
// must be a multiple PEDIT that joins with a fuzz distance of 0.01. A change in the number or
// order of returns would answer the wrong prompt.
TEST_F(RegionCommandsTest, MergingSendsTheUnionOfTheRegionsNewestFirstThenJoins) {
  auto a = Rect(0, 0, 10, 10);
  auto b = Rect(10, 0, 20, 10);
  user.Queue(Answer::HandleSel({a->Handle(), b->Handle()}));
  MergeParcels();
  const auto sent = Sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].rfind("UNION\r(handent \"", 0), 0u) << sent[0];
  EXPECT_EQ(std::count(sent[0].begin(), sent[0].end(), '\r'), 4);
  EXPECT_EQ(sent[1].rfind("pedit\rm\r(handent", 0), 0u);
  EXPECT_NE(sent[1].find("\rY\rJ\r0.01\r\n"), std::string::npos);
}

// Enter gives an empty selection, and MergeParcels then returns before it makes a region or sends
// a command.
TEST_F(RegionCommandsTest, AnEmptySelectionEndsTheMergeAtOnce) {
  Rect(0, 0, 10, 10);
  user.Queue(Answer::EnterKey());
  MergeParcels();
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(All("AcDbRegion").empty());
}

// Both odd ones pass the selection filter, since a 3-D polyline also counts as POLYLINE, and are
// sorted out afterwards by IsParcelCurve. The 3-D one is closed, so it is its type that rules it
// out. The two messages are added up into one count of 2, and the remaining parcels are still
// merged.
TEST_F(RegionCommandsTest, OpenAndThreeDimensionalPolylinesAreNotMergedAndStayAsTheyWere) {
  auto a = Rect(0, 0, 10, 10);
  auto b = Rect(10, 0, 20, 10);
  auto open = ms->AddLightWeightPolyline({0, 20, 10, 20, 10, 30});
  auto poly3d = ms->Add3DPoly({0, 40, 1, 10, 40, 1, 10, 50, 1});
  poly3d->SetClosed(true);
  user.Queue(Answer::HandleSel({a->Handle(), open->Handle(), poly3d->Handle(), b->Handle()}));
  MergeParcels();
  EXPECT_TRUE(Gone(a));
  EXPECT_TRUE(Gone(b));
  EXPECT_FALSE(Gone(open));
  EXPECT_FALSE(Gone(poly3d));
  EXPECT_TRUE(PrintedHas("2 个对象不是闭合的多段线，未合并。"));
}

// The good parcel is picked first, so it has been flattened and turned into a region by the time
// the bow tie fails. Equal handles show that this region was discarded again, and the elevation of
// 4 that HeldElevation put it back.
TEST_F(RegionCommandsTest, AParcelThatMakesNoRegionCancelsTheMergeAndLosesNothing) {
  auto a = Rect(0, 0, 10, 10);
  a->SetElevation(4);
  // A bow tie: closed, but it crosses itself and bounds no region.
  auto bow = Parcel({{20, 0}, {30, 10}, {30, 0}, {20, 10}});
  const auto before = Handles();
  user.Queue(Answer::HandleSel({a->Handle(), bow->Handle()}));
  MergeParcels();
  EXPECT_EQ(Handles(), before);
  EXPECT_EQ(Fresh(a)->Elevation(), 4);
  EXPECT_TRUE(PrintedHas("合并取消"));
}

TEST_F(RegionCommandsTest, OldStyleTwoDimensionalPolylinesAreParcelsToo) {
  // An old-style polyline takes three numbers per vertex, so these twelve are four corners at
  // height 0.
  auto a = ms->AddPolyline({0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0});
  a->SetClosed(true);
  auto b = Rect(10, 0, 20, 10);
  const auto before = Handles();
  user.Queue(Answer::HandleSel({a->Handle(), b->Handle()}));
  MergeParcels();
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_NEAR(rings[0]->Area(), 200, 1e-9);
}

// The locked parcel is picked first but drops out before the attributes are read, so the first
// parcel that counts is the next one. The area of 200 is that of the two unlocked squares; with
// the third it would be 300.
TEST_F(RegionCommandsTest, AParcelOnALockedLayerIsNotMergedAndSaysSo) {
  auto a = Rect(0, 0, 10, 10);
  auto b = Rect(10, 0, 20, 10);
  doc->Layers().Add("锁定宗地");
  auto locked = Rect(20, 0, 30, 10, "锁定宗地");
  doc->Layers().Item("锁定宗地")->SetLock(true);
  const auto before = Handles();
  user.Queue(Answer::HandleSel({locked->Handle(), a->Handle(), b->Handle()}));
  MergeParcels();
  EXPECT_FALSE(Gone(locked));
  EXPECT_TRUE(Gone(a));
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_NEAR(rings[0]->Area(), 200, 1e-9);
  EXPECT_TRUE(PrintedHas("1 个对象在锁定的图层上，未合并。"));
}

// The CAD puts new regions on the current layer: on a locked one they
// could be neither combined nor deleted, so no command starts.
TEST_F(RegionCommandsTest, ALockedCurrentLayerStopsEveryCommandBeforeItChangesAnything) {
  doc->Layers().Add("外围线");
  auto outer = Rect(0, 0, 100, 100, "外围线");
  auto reference = Rect(85, 5, 95, 15, "外围线");
  auto a = Rect(90, 10, 110, 20);
  auto b = Rect(110, 10, 120, 20);
  a->SetElevation(2);
  doc->Layers().Add("图廓");
  doc->SetActiveLayer(doc->Layers().Item("图廓"));
  doc->Layers().Item("图廓")->SetLock(true);
  const auto before = Handles();
  struct Run {
    const char* name;
    void (*command)();
    std::vector<Answer> answers;
  };
  // The answers would be enough for each command to do its work, so an unchanged drawing comes
  // from the refusal and not from a missing answer.
  const Run runs[] = {
      {"merge", MergeParcels, {Answer::HandleSel({a->Handle(), b->Handle()})}},
      {"cut", CutParcels, {Answer::HandleSel({reference->Handle()}), Answer::Pick(a->Handle()), Answer::EnterKey()}},
      {"clip", ClipParcelsToOuterLine, {Answer::Pick(outer->Handle())}},
  };
  for (const Run& r : runs) {
    // A command that stops early leaves its answers in the queue, and the next one would take them
    // for its own. MergeParcels, for instance, returns before it asks for a selection.
    user.DropPending();
    for (const Answer& answer : r.answers) user.Queue(answer);
    r.command();
    EXPECT_EQ(Handles(), before) << r.name;
    EXPECT_TRUE(Sent().empty()) << r.name;
    // Flattening comes after the check of the current layer in all three commands, so the
    // elevation of 2 has to survive each run.
    EXPECT_EQ(Fresh(a)->Elevation(), 2) << r.name;
  }
  int said = 0;
  for (const auto& line : Printed()) said += line.find("当前图层 图廓 已锁定，不能生成面域。") != std::string::npos;
  // Three runs, one message each: none of the commands may stop silently, and none may say it
  // twice.
  EXPECT_EQ(said, 3);
}

// ---- what the commands leave alone -------------------------------------------

// A drawing with things no region command may touch: a region that was
// there before, a region on a locked layer, a contour and a text.
class BystandersTest : public RegionCommandsTest {
 protected:
  // Builds each region from a rectangle and deletes the rectangle, so that just the region
  // remains. The locked region has to be moved to its layer before the lock is set, and the
  // handles are taken last, so that they include all the bystanders and tests see just later
  // polylines as new.
  void SetUp() override {
    RegionCommandsTest::SetUp();
    auto c1 = Rect(40, 40, 60, 60, "0");
    oldRegion = ms->AddRegion({c1}).front();
    c1->Delete();
    doc->Layers().Add("锁定");
    auto c2 = Rect(-30, 40, -10, 60, "锁定");
    lockedRegion = ms->AddRegion({c2}).front();
    lockedRegion->SetLayer("锁定");
    c2->Delete();
    doc->Layers().Item("锁定")->SetLock(true);
    doc->Layers().Add("等高线");
    contour = ms->AddLightWeightPolyline({-50, 5, 150, 5});
    contour->SetLayer("等高线");
    text = ms->AddText("宗地", {95, 15, 0}, 2);
    snapshot = Handles();
  }
  // To be called after the command. The region count is the sharpest check: exactly the two from
  // SetUp may exist, so a working region left behind makes a third, and one swept up by a discard
  // leaves fewer. The first region is 20 by 20, hence the area of 400.
  void ExpectUntouched() {
    EXPECT_FALSE(Gone(oldRegion));
    EXPECT_FALSE(Gone(lockedRegion));
    EXPECT_FALSE(Gone(contour));
    EXPECT_FALSE(Gone(text));
    EXPECT_NEAR(Fresh(oldRegion)->Area(), 400, 1e-9);
    EXPECT_EQ(Fresh(oldRegion)->Layer(), "0");
    EXPECT_EQ(Fresh(contour)->Coordinates(), (std::vector<double>{-50, 5, 150, 5}));
    EXPECT_EQ(All("AcDbRegion").size(), 2u);
  }
  host::EntityPtr oldRegion, lockedRegion, contour, text;
  std::vector<std::string> snapshot;
};

TEST_F(BystandersTest, MergingLeavesRegionsContoursAndTextsAlone) {
  auto a = Rect(0, 0, 10, 10);
  auto b = Rect(10, 0, 20, 10);
  user.Queue(Answer::HandleSel({a->Handle(), b->Handle()}));
  MergeParcels();
  ExpectUntouched();
  EXPECT_EQ(NewPolylines(snapshot).size(), 1u);
}

// Puts around one outer line an example of each thing that clipping must pass over. The house
// fails the layer filter, the road crosses but is open, and the inner and the far parcel do not
// meet the fence. The touching parcel does meet it, goes through the whole intersection and is
// given back because the common part has no area. Just the straddling parcel is replaced, by its
// half inside x = 100.
TEST_F(BystandersTest, ClippingLeavesRegionsContoursTextsAndOtherLayersAlone) {
  doc->Layers().Add("外围线");
  auto outer = Rect(0, 0, 100, 100, "外围线");
  doc->Layers().Add("JMD");
  auto house = Rect(95, 70, 105, 80, "JMD");  // closed, crossed, but no parcel
  auto road = ms->AddLightWeightPolyline({90, 30, 110, 30});
  doc->Layers().Add("独有宗地");
  road->SetLayer("独有宗地");  // open: a line, not a parcel
  auto straddling = Rect(90, 10, 110, 20, "共有宗地", 4);
  Record(straddling, {"141101", "Z9", "甲"});
  auto inside = Rect(10, 10, 20, 20);
  auto outside = Rect(200, 200, 210, 210);
  auto touching = Rect(100, 40, 110, 50);  // shares the edge x = 100 from outside
  touching->SetElevation(3);
  const auto before = Handles();
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();

  ExpectUntouched();
  for (const auto& kept : {outer, house, road, inside, outside, touching}) EXPECT_FALSE(Gone(kept));
  // The picked-line command flattens what it tries, so this parcel was at 0 for a while; 3 again
  // means that the elevation was restored when the intersection came out empty.
  EXPECT_EQ(Fresh(touching)->Elevation(), 3);
  EXPECT_EQ(Fresh(touching)->Coordinates(), (std::vector<double>{100, 40, 110, 40, 110, 50, 100, 50}));
  EXPECT_TRUE(Gone(straddling));
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 1u);
  ExpectOracle({Square(90, 10, 110, 20), Square(0, 0, 100, 100)}, Overlay::Intersection, rings);
  EXPECT_EQ(rings[0]->Layer(), "共有宗地");
  EXPECT_EQ(rings[0]->Color(), 4);
  EXPECT_EQ(RecordOf(rings[0]), (std::vector<std::string>{"SOUTH", "141101", "Z9", "甲"}));
}

// Two regions stand in the drawing before the cut begins, so this shows that the subtraction and
// its clean-up keep to the regions they made themselves.
TEST_F(BystandersTest, CuttingLeavesRegionsContoursAndTextsAlone) {
  auto reference = Rect(5, -5, 15, 15);
  auto parcel = Rect(0, 0, 10, 10);
  Cut({reference->Handle()}, parcel);
  ExpectUntouched();
}

// The three commands one after the other on one drawing, saved and read
// back by ezdxf, the areas measured by GDAL: the results carry their
// parcel's layer, colour and record, and everything else is as it was.
TEST_F(BystandersTest, TheSavedDrawingReadsBackWithTheResultsAndTheRestAsItWas) {
  doc->Layers().Add("外围线");
  auto a = Rect(0, 0, 10, 10);
  Record(a, {"141101", "A"});
  auto b = Rect(10, 0, 20, 10, "共有宗地", 3);
  Record(b, {"141101", "B"});
  auto reference = Rect(25, -5, 35, 5, "0");
  auto d = Rect(30, 0, 40, 10, "独有宗地", 6);
  Record(d, {"141101", "D"});
  auto outer = Rect(0, 20, 100, 100, "外围线");
  auto e = Rect(90, 30, 110, 40, "林权宗地", 4);
  Record(e, {"141101", "E"});
  const auto before = Handles();
  const std::vector<std::string> replaced = {a->Handle(), b->Handle(), d->Handle(), e->Handle()};
  // The second square is picked first, so the merged parcel has to appear with layer 共有宗地, colour
  // 3 and record B.
  user.Queue({Answer::HandleSel({b->Handle(), a->Handle()})});
  MergeParcels();
  Cut({reference->Handle()}, d);
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();

  const testsupport::TempDir dir("dravik-regions");
  SaveDxf(dir / "regions.dxf");
  int status = -1;
  const std::string out =
      testsupport::RunOracle(DRAVIK_TEST_DATA_DIR "/region_oracle.py", {(dir / "regions.dxf").string()}, &status, true);
  ASSERT_EQ(status, 0) << out;
  std::map<std::string, std::string> byHandle;
  std::vector<std::string> made;
  std::istringstream lines(out);
  // The handle is the text before the first blank and the rest is kept whole for comparison.
  // Handles known before the commands ran go into the map; the others are results, whose new
  // handles cannot be foreseen, so just their description is kept.
  for (std::string line; std::getline(lines, line);) {
    const std::string handle = line.substr(0, line.find(' '));
    const std::string rest = line.substr(handle.size() + 1);
    if (std::find(before.begin(), before.end(), handle) == before.end())
      made.push_back(rest);
    else
      byHandle[handle] = rest;
  }
  // The order of the new objects in the file is no part of the check, so both sides are compared
  // in sorted order. The areas follow from the drawing: two squares merged give 200, half of a 20
  // by 10 parcel 100, and a square of 100 losing a 5 by 5 corner 75.
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"LWPOLYLINE 共有宗地 3 closed 0 200.000 141101/B",
                                            "LWPOLYLINE 林权宗地 4 closed 0 100.000 141101/E",
                                            "LWPOLYLINE 独有宗地 6 closed 0 75.000 141101/D"}));
  for (const auto& gone : replaced) EXPECT_EQ(byHandle.count(gone), 0u) << gone;
  // In DXF a colour of 256 means "by layer", which is what an object has when no colour of its own
  // was set. The outer line's 8000 is 100 by 80.
  EXPECT_EQ(byHandle[oldRegion->Handle()], "REGION 0 256");
  EXPECT_EQ(byHandle[lockedRegion->Handle()], "REGION 锁定 256");
  EXPECT_EQ(byHandle[contour->Handle()], "LWPOLYLINE 等高线 256 open 0 0 -");
  EXPECT_EQ(byHandle[text->Handle()], "TEXT 0 256");
  EXPECT_EQ(byHandle[reference->Handle()], "LWPOLYLINE 0 256 closed 0 100.000 -");
  EXPECT_EQ(byHandle[outer->Handle()], "LWPOLYLINE 外围线 256 closed 0 8000.000 -");
}

// ---- clipping -----------------------------------------------------------------

struct ClipCase {
  const char* name;
  std::vector<V> outer;
  std::vector<V> parcel;
  // How many polylines must replace the parcel; more than one when the outer line cuts it into
  // pieces.
  int rings;
};

class ClipTest : public RegionCommandsTest, public ::testing::WithParamInterface<std::tuple<ClipCase, Place>> {};

// Clips one parcel and checks shape, attributes and clean-up. The parcel starts at elevation 7 and
// its pieces must lie at 0, because the entry that asks for the outer line clips with flattening
// on. The outer line itself has to survive, since ClipParcels works with copies of its region.
TEST_P(ClipTest, TheClippedParcelMatchesGeos) {
  const auto& [c, at] = GetParam();
  doc->Layers().Add("外围线");
  auto outer = Parcel(Moved(c.outer, at), "外围线");
  auto parcel = Parcel(Moved(c.parcel, at), "林权宗地", 2);
  parcel->SetElevation(7);
  Record(parcel, {"190000", "L1"});
  const auto before = Handles();
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();
  EXPECT_TRUE(Gone(parcel));
  EXPECT_FALSE(Gone(outer));
  EXPECT_TRUE(All("AcDbRegion").empty());
  const auto rings = NewPolylines(before);
  ASSERT_EQ(static_cast<int>(rings.size()), c.rings);
  ExpectOracle({Moved(c.parcel, at), Moved(c.outer, at)}, Overlay::Intersection, rings);
  for (const auto& r : rings) {
    EXPECT_EQ(r->Layer(), "林权宗地");
    EXPECT_EQ(r->Color(), 2);
    EXPECT_EQ(r->Elevation(), 0);
  }
  EXPECT_EQ(RecordOf(Largest(rings)), (std::vector<std::string>{"SOUTH", "190000", "L1"}));
}

// In "TwoPieces" the outer line has a slot between x = 40 and 50, so a parcel from 20 to 70 keeps
// two pieces of 20 by 10. In "ArcOuterLine" a half disc of radius 50 about (50, 100) tops the
// square and reaches y = 150, below the parcel's top at 160, so the arc becomes a side of the
// result. In "ParcelAcrossAnArc" the line x = 100 passes through the middle of the parcel's own
// arc.
INSTANTIATE_TEST_SUITE_P(
    Parcels, ClipTest,
    ::testing::Combine(
        ::testing::Values(
            ClipCase{"Straddling", Square(0, 0, 100, 100), Square(90, 10, 110, 20), 1},
            // Inside, along the outer line: the clipped parcel is the whole
            // parcel, which the intersection's area check must allow.
            ClipCase{"InsideTouching", Square(0, 0, 100, 100), Square(0, 10, 20, 30), 1},
            // The outer line cuts the parcel into two separate pieces.
            ClipCase{"TwoPieces",
                     {{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 30}, {40, 30}, {40, 100}, {0, 100}},
                     Square(20, 50, 70, 60),
                     2},
            ClipCase{"ArcOuterLine", {{0, 0}, {100, 0}, {100, 100, 1}, {0, 100}}, Square(30, 90, 60, 160), 1},
            // A parcel a few centimetres wide, aslant across the outer line.
            ClipCase{
                "AFewCentimetresWide", Square(0, 0, 100, 100), {{90, 10}, {110, 12}, {110, 12.03}, {90, 10.03}}, 1},
            // A parcel whose arc side lies across the outer line.
            ClipCase{"ParcelAcrossAnArc", Square(0, 0, 100, 100), {{90, 40, 1}, {110, 40}, {110, 60}, {90, 60}}, 1}),
        ::testing::ValuesIn(kPlaces)),
    PlacedName<ClipCase>);

// An outer line whose arc ends inside a parcel a few centimetres wide (a
// sliver of a road curve), of radius 20 cm and the same ×1000: the arc
// from 210 to 330 degrees, bounding the circular segment above it or the
// land below it (the arc then runs against the outer line's turn), the
// parcel holding either end of the arc and 0.15 or 0.3 of its width of
// the arc.  The clipped piece's sides are then shorter than the join's
// fuzz distance, or some are; it runs the arc's way, every point of it on
// the circle, and the area is the arc's integral, at every place.
TEST_F(RegionCommandsTest, AShortPieceOfAnArcIsClippedOntoItsCircle) {
  doc->Layers().Add("外围线");
  for (const Place& at : kPlaces)
    for (double scale : {1.0, 1000.0})
      for (bool below : {false, true})
        for (bool atStart : {false, true})
          for (double held : {0.15, 0.3}) {
            SCOPED_TRACE(std::string(at.name) + ", scale " + std::to_string(scale) + (below ? ", land below" : "") +
                         (atStart ? ", start" : ", end") + ", holding " + std::to_string(held));
            const double r = 0.2 * scale, s = 0.05 * scale;
            const V c{at.x + 0.5 * scale, at.y + 0.3 * scale};
            // The arc turns through 120 degrees, so its bulge is tan(30°), about 0.577. Running it
            // backwards, as the land below does, takes the same value with a minus sign.
            const double a0 = 210 * kPi / 180, a1 = 330 * kPi / 180, bulge = std::tan((a1 - a0) / 4);
            const V from{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
            const V to{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
            const V end = atStart ? from : to;
            // The parcel is s wide and reaches held * s past the arc's end. At scale 1 that is
            // 0.0075 or 0.015, one below and one above the join's 0.01, while at scale 1000 both
            // are far above it.
            const double left = atStart ? end.x + held * s - s : end.x - held * s;
            // The parcel reaches 0.8 s below the arc's end. The arc falls by at most about 1.73
            // times the width held, 0.52 s for 0.3, so it leaves through the parcel's side and not
            // through the bottom.
            const std::vector<V> corners = Square(left, end.y - 0.8 * s, left + s, end.y + 0.2 * s);
            // The chord back has a corner in its middle, the land below
            // two further down: an outer line has more than two.
            auto outer =
                below ? Parcel({{to.x, to.y, -bulge}, from, {from.x, c.y - 2 * r}, {to.x, c.y - 2 * r}}, "外围线")
                      : Parcel({{from.x, from.y, bulge}, to, {c.x, to.y}}, "外围线");
            auto parcel = Parcel(corners, "林权宗地", 2);
            const auto before = Handles();
            user.Queue(Answer::Pick(outer->Handle()));
            ClipParcelsToOuterLine();
            const auto rings = NewPolylines(before);
            // A failure is recorded without leaving the test, so that the other combinations still
            // run. What this one left has to be removed first, or it would be clipped along with
            // the next parcel.
            if (rings.size() != 1u) {
              ADD_FAILURE() << rings.size() << " rings";
              for (const auto& r : rings) r->Delete();
              if (!Gone(parcel)) parcel->Delete();
              outer->Delete();
              continue;
            }
            // Between the chord (or the parcel's bottom side) and the arc
            // y = c.y - sqrt(r^2 - u^2), u = x - c.x, whose integral is
            // c.y u - F(u).
            auto F = [&](double u) { return (u * std::sqrt((r - u) * (r + u)) + r * r * std::asin(u / r)) / 2; };
            // u0 and u1 bound the overlap of parcel and arc, measured from the circle's centre:
            // from the arc's start to the parcel's right side, or from the parcel's left side to
            // the arc's end. F takes the root of (r - u)(r + u) because r² - u² would lose digits
            // where u comes near r.
            const double u0 = atStart ? end.x - c.x : left - c.x, u1 = atStart ? left + s - c.x : end.x - c.x;
            const double want = below ? (c.y - (end.y - 0.8 * s)) * (u1 - u0) - (F(u1) - F(u0))
                                      : F(u1) - F(u0) - (c.y - end.y) * (u1 - u0);
            // The absolute value keeps the check independent of the way the ring turns.
            EXPECT_NEAR(std::fabs(rings[0]->Area()), want, 1e-5 * want);
            const std::vector<double> xy = rings[0]->Coordinates();
            const std::size_t n = xy.size() / 2;
            // Far from the origin a coordinate can be stored less finely than 1e-9 of the small
            // radius, so the tolerance grows with it. A coordinate of 4,000,000, for example, adds
            // about 5.7e-8.
            const double rounding =
                64 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(c.x), std::fabs(c.y));
            int arcs = 0;
            for (std::size_t i = 0; i < n; ++i) {
              const double b = rings[0]->GetBulge(static_cast<int>(i));
              if (b == 0) continue;
              ++arcs;
              // The remainder takes the last vertex back to the first, so the closing side is
              // examined like the others.
              const V p{xy[2 * i], xy[2 * i + 1]}, q{xy[2 * ((i + 1) % n)], xy[2 * ((i + 1) % n) + 1]};
              // the middle of the arc: half the chord times the bulge off it
              const V m{(p.x + q.x) / 2 + (q.y - p.y) * b / 2, (p.y + q.y) / 2 - (q.x - p.x) * b / 2};
              // Both ends and the middle are needed: if the join moved an end but kept the old
              // bulge, the arc could still start on the circle and yet run beside it.
              for (const V& x : {p, q, m}) EXPECT_NEAR(std::hypot(x.x - c.x, x.y - c.y), r, 1e-9 * r + rounding);
            }
            // More than one arc would mean that the piece was split, none that it was turned into
            // a straight side.
            EXPECT_EQ(arcs, 1);
            // The ring lies on a parcel layer, so if it stayed, the next outer line at this place
            // could cross it and clip it as well.
            rings[0]->Delete();
            outer->Delete();
          }
}

TEST_F(RegionCommandsTest, AnOldStyleOuterLineIsFollowedVertexByVertex) {
  // Each vertex carries a height of 5 as its third number. OutlineXY must step by three for this
  // type; stepping by two would read the second point as (5, 100) and lay the fence in the wrong
  // place.
  auto outer = ms->AddPolyline({0, 0, 5, 100, 0, 5, 100, 100, 5, 0, 100, 5});
  outer->SetClosed(true);
  auto parcel = Rect(90, 10, 110, 20);
  const auto before = Handles();
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();
  EXPECT_TRUE(Gone(parcel));
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_NEAR(rings[0]->Area(), 100, 1e-9);
}

TEST_F(RegionCommandsTest, AnOuterLineThatBoundsNoAreaClipsNothing) {
  // Three vertices are just enough to pass ClipParcels' first check of six numbers, so it is the
  // failing region that stops the command, before a parcel is touched.
  auto outer = ms->AddLightWeightPolyline({0, 0, 100, 0, 100, 100});  // open
  auto parcel = Rect(90, 10, 110, 20);
  const auto before = Handles();
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();
  EXPECT_EQ(Handles(), before);
  EXPECT_FALSE(Gone(parcel));
  EXPECT_TRUE(PrintedHas("外围线不能生成面域"));
}

TEST_F(RegionCommandsTest, NoOuterLinePickedClipsNothing) {
  Rect(90, 10, 110, 20);
  const auto before = Handles();
  user.Queue(Answer::EnterKey());
  ClipParcelsToOuterLine();
  EXPECT_EQ(Handles(), before);
  EXPECT_TRUE(Sent().empty());
}

// An intersection uses up the regions it is given, so the outer region has to be copied for each
// parcel. One straddling parcel could not show a missing copy; with five, the later ones would
// have nothing left to be intersected with.
TEST_F(RegionCommandsTest, SeveralStraddlingParcelsEachGetTheirOwnOuterRegion) {
  auto outer = Rect(0, 0, 100, 100, "外围线");
  std::vector<host::EntityPtr> parcels;
  for (int i = 0; i < 5; ++i) parcels.push_back(Rect(90, i * 20.0, 110, i * 20.0 + 10));
  const auto before = Handles();
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 5u);
  for (const auto& r : rings) EXPECT_NEAR(r->Area(), 100, 1e-9);
  EXPECT_EQ(Fresh(outer)->Coordinates(), (std::vector<double>{0, 0, 100, 0, 100, 100, 0, 100}));
}

// A clip of thousands of parcels asks for its new objects' memory at once,
// on large pages where the system gives them on request: a fault for each
// small page cost a virtual machine as much as the clip itself.  Each test
// runs in a process of its own, so no earlier room is met.
TEST_F(RegionCommandsTest, AClipOfThousandsOfParcelsLandsItsNewObjectsOnLargePages) {
  std::ifstream modes("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string mode{std::istreambuf_iterator<char>(modes), std::istreambuf_iterator<char>()};
  // The kernel puts the active mode in brackets. Under "always" the count could rise without the
  // clip asking for anything, and under "never" it could not rise at all, so the test means
  // something under "madvise" alone.
  if (mode.find("[always]") != std::string::npos) GTEST_SKIP() << "every page may be large here";
  if (mode.find("[madvise]") == std::string::npos) GTEST_SKIP() << "no large pages on request here";
  constexpr int kParcels = 1600;  // a row, each straddling the outer line
  auto outer = Rect(0, 0, kParcels * 10.0, 100, "外围线");
  for (int i = 0; i < kParcels; ++i) Rect(i * 10.0, -5, i * 10.0 + 10, 5);
  const auto before = Handles();
  const long largeBefore = testsupport::LargePagesKb();
  ASSERT_GE(largeBefore, 0);
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();
  // ClipParcels reckons 4096 bytes for each of the 1600 parcels, 6.25 MiB together. The test asks
  // for 2048 KB of that, which is one large page where these are 2 MiB.
  EXPECT_GE(testsupport::LargePagesKb() - largeBefore, 2048) << "the clip's new objects on large pages";
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), std::size_t{kParcels});
  // Each parcel is 10 wide and reaches from y = -5 to 5; the half above 0 remains.
  for (const auto& r : rings) EXPECT_NEAR(r->Area(), 50, 1e-9);
}

// An empty tag means no outer line, so the command ends after it has already set osmode to 0. The
// value of 37 must be back even though nothing was clipped.
TEST_F(RegionCommandsTest, TheSecondClippingEntryWithoutATagChangesNothingAndRestoresOsmode) {
  auto outer = Rect(0, 0, 100, 100, "外围线");
  Rect(90, 10, 110, 20);
  doc->SetVariable("osmode", std::int32_t{37});
  shell::FCK::Instance().SetTag("");
  const auto before = Handles();
  DianBaimianxianjiao();
  EXPECT_EQ(Handles(), before);
  EXPECT_EQ(host::VarToString(doc->GetVariable("osmode")), "37");
}

TEST_F(RegionCommandsTest, TheSecondClippingEntryClipsToTheTaggedOuterLineKeepingElevations) {
  auto outer = Rect(0, 0, 100, 100, "外围线");
  auto parcel = Rect(90, 10, 110, 20);
  // This entry clips without flattening, so the parcel goes into its region at elevation 6, and
  // the intersection must still give the half inside the outer line.
  parcel->SetElevation(6);
  doc->SetVariable("osmode", std::int32_t{37});
  shell::FCK::Instance().SetTag(outer->Handle());
  const auto before = Handles();
  DianBaimianxianjiao();
  // The menu host is one shared instance, so a tag left in it would reach whatever runs next in
  // this process.
  shell::FCK::Instance().SetTag("");
  EXPECT_TRUE(Gone(parcel));
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_NEAR(rings[0]->Area(), 100, 1e-9);
  EXPECT_EQ(host::VarToString(doc->GetVariable("osmode")), "37");
}

TEST_F(RegionCommandsTest, TheSecondClippingEntryRestoresOsmodeWhenAFailureLeavesTheClipping) {
  auto outer = Rect(0, 0, 100, 100, "外围线");
  Rect(90, 10, 110, 20, "争议宗地");
  doc->Layers().Item("争议宗地")->SetLock(true);
  doc->SetVariable("osmode", std::int32_t{37});
  shell::FCK::Instance().SetTag(outer->Handle());
  // A failure no step skips, raised while the clipping says what it left.
  int osmodeMeanwhile = -1;
  // The locked parcel makes ClipParcels print a line with 锁定 in it, outside any guarded step, so
  // the exception thrown here leaves the command altogether. Reading osmode first proves that
  // snapping was off at that moment; the starting value of -1 would remain if the line had not
  // come.
  user.onLine = [&](const std::string& line) {
    if (line.find("锁定") == std::string::npos) return;
    osmodeMeanwhile = static_cast<int>(host::VarToDouble(doc->GetVariable("osmode")));
    throw std::runtime_error("failure inside the clipping");
  };
  EXPECT_THROW(DianBaimianxianjiao(), std::runtime_error);
  // The hook refers to a local variable and throws, so it has to be taken out before later output
  // can call it.
  user.onLine = nullptr;
  shell::FCK::Instance().SetTag("");
  EXPECT_EQ(osmodeMeanwhile, 0);
  EXPECT_EQ(host::VarToString(doc->GetVariable("osmode")), "37");
}

// ---- cutting ------------------------------------------------------------------

TEST_F(RegionCommandsTest, CuttingTwoParcelsOneAfterTheOtherMatchesGdal) {
  auto first = Rect(5, -5, 15, 15, "0");
  first->SetElevation(3);
  auto second = Rect(-5, 8, 25, 30, "0");
  second->SetElevation(4);
  auto p1 = Rect(0, 0, 10, 10, "争议宗地", 6);
  Record(p1, {"141101", "A"});
  auto p2 = Rect(12, 0, 30, 12, "独有宗地", 1);
  Record(p2, {"141101", "B"});
  const auto before = Handles();
  // One run takes two parcels. Subtracting uses up the reference regions, so CutParcels makes them
  // anew from the reference polylines for the second pick; otherwise the second parcel would come
  // out uncut.
  user.Queue({Answer::HandleSel({first->Handle(), second->Handle()}), Answer::Pick(p1->Handle()),
              Answer::Pick(p2->Handle()), Answer::EnterKey()});
  CutParcels();
  EXPECT_TRUE(Gone(p1));
  EXPECT_TRUE(Gone(p2));
  EXPECT_TRUE(All("AcDbRegion").empty());
  // The reference boundaries keep their shape; only the first is flattened.
  EXPECT_EQ(Fresh(first)->Coordinates(), (std::vector<double>{5, -5, 15, -5, 15, 15, 5, 15}));
  EXPECT_EQ(Fresh(first)->Elevation(), 0);
  EXPECT_EQ(Fresh(second)->Elevation(), 4);
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 2u);
  const std::vector<V> refs[] = {Square(5, -5, 15, 15), Square(-5, 8, 25, 30)};
  // The references take x from 5 and y from 8 off the first square, leaving 5 by 8 = 40. The
  // second keeps 15 by 12 less 10 by 4, which is 140. The checks count on the new polylines being
  // listed in the order the parcels were cut.
  ExpectOracle({Square(0, 0, 10, 10), refs[0], refs[1]}, Overlay::Difference, {rings[0]});
  ExpectOracle({Square(12, 0, 30, 12), refs[0], refs[1]}, Overlay::Difference, {rings[1]});
  EXPECT_EQ(rings[0]->Layer(), "争议宗地");
  EXPECT_EQ(rings[0]->Color(), 6);
  EXPECT_EQ(RecordOf(rings[0]), (std::vector<std::string>{"SOUTH", "141101", "A"}));
  EXPECT_EQ(RecordOf(rings[1]), (std::vector<std::string>{"SOUTH", "141101", "B"}));
}

struct CutCase {
  const char* name;
  std::vector<std::vector<V>> references;
  std::vector<V> parcel;
  // Counts holes as well as separate pieces, since each becomes a polyline of its own.
  int rings;
};

class CutTest : public RegionCommandsTest, public ::testing::WithParamInterface<std::tuple<CutCase, Place>> {};

TEST_P(CutTest, TheCutParcelMatchesGeos) {
  const auto& [c, at] = GetParam();
  host::Entities references;
  // The parcel has to stand first: the difference is taken as the first figure less all those
  // after it.
  std::vector<std::vector<V>> placed = {Moved(c.parcel, at)};
  std::vector<std::string> picked;
  for (std::size_t i = 0; i < c.references.size(); ++i) {
    placed.push_back(Moved(c.references[i], at));
    references.push_back(Parcel(placed.back(), "0"));
    picked.push_back(references.back()->Handle());
  }
  auto parcel = Parcel(placed[0], "争议宗地", 6);
  Record(parcel, {"141101", "C1"});
  const auto before = Handles();
  Cut(picked, parcel);
  EXPECT_TRUE(Gone(parcel));
  EXPECT_TRUE(All("AcDbRegion").empty());
  // Two coordinates per vertex and an unchanged count show that a reference kept its vertices
  // although regions were made from it.
  for (std::size_t i = 0; i < references.size(); ++i)
    EXPECT_EQ(Fresh(references[i])->Coordinates().size(), 2 * c.references[i].size());
  const auto rings = NewPolylines(before);
  ASSERT_EQ(static_cast<int>(rings.size()), c.rings);
  ExpectOracle(placed, Overlay::Difference, rings);
  for (const auto& r : rings) {
    EXPECT_EQ(r->Layer(), "争议宗地");
    EXPECT_EQ(r->Color(), 6);
  }
  EXPECT_EQ(RecordOf(Largest(rings)), (std::vector<std::string>{"SOUTH", "141101", "C1"}));
}

// "TouchingAlongAnEdge" still replaces the parcel, by an outline of the same area. In "ByADisc"
// the disc about (11, 5) of radius 3 bites in from x = 8. The band from y = 4 to 6 splits the
// parcel with the arc side in two, and the small disc about (5, 5) leaves an outer ring and a
// hole. "TwoReferencesAtOnce" leaves the strip between x = 3 and 7.
INSTANTIATE_TEST_SUITE_P(
    Parcels, CutTest,
    ::testing::Combine(
        ::testing::Values(
            // A neighbour sharing an edge takes nothing away.
            CutCase{"TouchingAlongAnEdge", {Square(10, 0, 20, 10)}, Square(0, 0, 10, 10), 1},
            CutCase{"ByADisc", {{{8, 5, 1}, {14, 5, 1}}}, Square(0, 0, 10, 10), 1},
            CutCase{"AParcelWithAnArcSide", {Square(-5, 4, 20, 6)}, {{0, 0}, {10, 0, 1}, {10, 10}, {0, 10}}, 2},
            CutCase{"ADiscInsideLeavesAHole", {{{4, 5, 1}, {6, 5, 1}}}, Square(0, 0, 10, 10), 2},
            CutCase{"TwoReferencesAtOnce", {Square(-5, -5, 3, 15), Square(7, -5, 15, 15)}, Square(0, 0, 10, 10), 1}),
        ::testing::ValuesIn(kPlaces)),
    PlacedName<CutCase>);

TEST_F(RegionCommandsTest, AnOpenLineAmongTheReferencesIsNotUsedAndKeepsItsElevation) {
  auto open = ms->AddLightWeightPolyline({0, 50, 10, 50});
  open->SetElevation(5);
  auto reference = Rect(5, -5, 15, 15, "0");
  reference->SetElevation(3);
  auto parcel = Rect(0, 0, 10, 10);
  const auto before = Handles();
  // The open line is picked first on purpose. CutParcels flattens the first reference it accepts,
  // not the first one picked, so the open line keeps its 5 while the closed one goes to 0.
  Cut({open->Handle(), reference->Handle()}, parcel);
  EXPECT_EQ(Fresh(open)->Elevation(), 5);
  EXPECT_EQ(Fresh(reference)->Elevation(), 0);
  EXPECT_TRUE(PrintedHas("1 条参考边界不闭合，未使用。"));
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_NEAR(rings[0]->Area(), 50, 1e-9);
}

TEST_F(RegionCommandsTest, CuttingAHoleLeavesTheRecordOnTheOuterRingOnly) {
  auto reference = Rect(4, 4, 6, 6, "0");
  auto parcel = Rect(0, 0, 10, 10, "独有宗地", 2);
  Record(parcel, {"141101", "H"});
  const auto before = Handles();
  Cut({reference->Handle()}, parcel);
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 2u);
  ExpectOracle({Square(0, 0, 10, 10), Square(4, 4, 6, 6)}, Overlay::Difference, rings);
  const auto outer = Largest(rings);
  for (const auto& r : rings) {
    EXPECT_EQ(r->Layer(), "独有宗地");
    EXPECT_EQ(r->Color(), 2);
    // Comparing pointers works because outer was taken from this same list. The record has to be
    // on the outer ring and missing on the hole.
    EXPECT_EQ(RecordOf(r).empty(), r != outer);
  }
}

// Unlike a hole, both strips, x from 0 to 4 and from 6 to 10, are outer rings, so each has to
// carry the whole record.
TEST_F(RegionCommandsTest, ACutThroughTheMiddleLeavesTwoParcelsEachWithTheRecord) {
  auto reference = Rect(4, -5, 6, 15, "0");
  auto parcel = Rect(0, 0, 10, 10, "独有宗地", 2);
  Record(parcel, {"141101", "S"});
  const auto before = Handles();
  Cut({reference->Handle()}, parcel);
  const auto rings = NewPolylines(before);
  ASSERT_EQ(rings.size(), 2u);
  ExpectOracle({Square(0, 0, 10, 10), Square(4, -5, 6, 15)}, Overlay::Difference, rings);
  for (const auto& r : rings) EXPECT_EQ(RecordOf(r), (std::vector<std::string>{"SOUTH", "141101", "S"}));
}

// Nothing is left after the subtraction, so CutParcels deletes the parcel without an outline to
// replace it. This is the one cut that makes a parcel vanish, which is why the message is checked
// too.
TEST_F(RegionCommandsTest, AParcelWhollyInsideTheReferenceIsRemovedAndTheCommandSaysSo) {
  auto reference = Rect(0, 0, 100, 100, "0");
  auto parcel = Rect(10, 10, 20, 20);
  const auto before = Handles();
  Cut({reference->Handle()}, parcel);
  EXPECT_TRUE(Gone(parcel));
  EXPECT_TRUE(NewPolylines(before).empty());
  EXPECT_TRUE(All("AcDbRegion").empty());
  EXPECT_TRUE(PrintedHas("全部在参考边界内，已删除"));
}

TEST_F(RegionCommandsTest, PickingAReferenceOrAnOpenLineAsksAgain) {
  auto reference = Rect(5, -5, 15, 15, "0");
  auto open = ms->AddLightWeightPolyline({0, 50, 10, 50});
  auto text = ms->AddText("x", {0, 60, 0}, 2);
  auto parcel = Rect(0, 0, 10, 10);
  // Three unsuitable picks come before the good one. Each is refused and the question put again
  // with the same reference regions, so five answers to the parcel question give five prompts:
  // three refusals, the parcel and the closing Enter.
  user.Queue({Answer::HandleSel({reference->Handle()}), Answer::Pick(reference->Handle()), Answer::Pick(open->Handle()),
              Answer::Pick(text->Handle()), Answer::Pick(parcel->Handle()), Answer::EnterKey()});
  CutParcels();
  EXPECT_FALSE(Gone(reference));
  EXPECT_FALSE(Gone(open));
  EXPECT_FALSE(Gone(text));
  EXPECT_TRUE(Gone(parcel));
  int wrong = 0;
  for (const auto& line : Printed()) wrong += line.find("选择错误") != std::string::npos;
  EXPECT_EQ(wrong, 3);
  const auto prompts = user.Prompts();
  EXPECT_EQ(std::count(prompts.begin(), prompts.end(), "需裁减的实体[空为退出]:"), 5);
}

TEST_F(RegionCommandsTest, EndingAtTheFirstPickLeavesNoRegion) {
  auto reference = Rect(5, -5, 15, 15, "0");
  reference->SetElevation(9);
  const auto before = Handles();
  user.Queue({Answer::HandleSel({reference->Handle()}), Answer::EscKey()});
  CutParcels();
  EXPECT_EQ(Handles(), before);
  // The first reference is flattened before the question for a parcel, so it goes from 9 to 0 even
  // when the user leaves at once. The handles show that the regions made for the cut are gone
  // again.
  EXPECT_EQ(Fresh(reference)->Elevation(), 0);
  EXPECT_TRUE(PrintedHas("选择参考边界:"));
}

// The cut ends at the selection of references, before it asks for a
// parcel: when nothing is selected it says nothing more; when only open
// lines are, it says they were not used.
TEST_F(RegionCommandsTest, NoReferenceSelectedEndsTheCut) {
  auto parcel = Rect(0, 0, 10, 10);
  auto open = ms->AddLightWeightPolyline({0, 50, 10, 50});
  const struct {
    const char* what;
    Answer selection;
    const char* said;  // nullptr: nothing beyond the prompts
  } cases[] = {
      {"nothing selected", Answer::EnterKey(), nullptr},
      {"only an open line", Answer::HandleSel({open->Handle()}), "1 条参考边界不闭合，未使用。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = Printed().size();
    const auto handles = Handles();
    // The second answer is bait: it must still be waiting when the command ends, which shows that
    // no parcel was asked for.
    user.Queue({c.selection, Answer::Pick(parcel->Handle())});
    CutParcels();
    EXPECT_EQ(Handles(), handles);
    EXPECT_EQ(user.Pending(), 1u);
    user.DropPending();
    const std::vector<std::string> printed = Printed();
    // Earlier output, the previous case's included, is cut off by position, so each case judges
    // its own lines.
    std::vector<std::string> said(printed.begin() + static_cast<std::ptrdiff_t>(before), printed.end());
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.front().find("选择参考边界:"), std::string::npos) << said.front();
    std::vector<std::string> rest(said.begin() + 1, said.end());
    // Prompts for selecting objects are dropped, since their number is no part of the check; what
    // remains is what the command itself had to say.
    std::erase_if(rest, [](const std::string& line) { return line.find("选择对象") != std::string::npos; });
    if (c.said) {
      ASSERT_EQ(rest.size(), 1u);
      EXPECT_NE(rest[0].find(c.said), std::string::npos) << rest[0];
    } else {
      EXPECT_TRUE(rest.empty()) << rest.front();
    }
  }
}

}  // namespace
}  // namespace dravik::parcel_geometry
