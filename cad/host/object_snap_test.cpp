/*
 * Checks the snap search directly against a small drawing, then through the prompts that use it.
 * SnapFixture builds the drawing afresh for each of its tests; a table of cursor positions and
 * modes runs against it with an aperture of 5 units, and a second test covers erasing. The last
 * test builds its own session with a scripted user, since there the aperture follows from the view
 * and the screen size.
 */
#include "cad/host/object_snap.h"

#include <gtest/gtest.h>

#include "cad/db/entities.h"
#include "cad/host/host_session.h"
#include "shell/host/error.h"

namespace dravik::cad {
namespace {

// A small survey sheet: a sloping line crossed by a level one, a 3-D
// contour, an elevation point, a house at elevation 7, an arc, a circle
// and a block reference; one line on a layer that is off.
class SnapFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rises 1 in 10, so the z expected on it is x/10.
    d.add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{100, 0, 10}));
    // Lies at z 0 where the first line has z 5, so the crossing case shows which of the two
    // supplies the height.
    d.add(std::make_unique<Line>(Point3{50, -50, 0}, Point3{50, 50, 0}));
    auto contour = std::make_unique<Polyline>();
    contour->flags = Polyline::kIs3d;
    for (Point3 p : {Point3{0, 100, 20}, Point3{100, 100, 30}, Point3{100, 200, 50}}) {
      PolyVertex v;
      v.location = p;
      v.flags = 32;
      contour->vertices.push_back(v);
    }
    d.add(std::move(contour));
    d.add(std::make_unique<PointEntity>(Point3{200, 200, 5}));
    auto house = std::make_unique<LwPolyline>();
    house->points = {{300, 0}, {400, 0}, {400, 100}};
    house->elevation = 7;
    d.add(std::move(house));
    // Its ends are (510,0) and (500,10).
    d.add(std::make_unique<Arc>(Point3{500, 0, 0}, 10, 0, 90));
    d.add(std::make_unique<Circle>(Point3{600, 0, 0}, 10));
    // Cuts the circle at x 590 and 610, well away from its own ends.
    d.add(std::make_unique<Line>(Point3{580, 0, 0}, Point3{620, 0, 0}));
    auto hidden = std::make_unique<Line>(Point3{0, 300, 0}, Point3{100, 300, 0});
    hidden->layer = "off";
    // The layer needs a record: an entity whose layer isn't found would count as shown.
    d.layers().edit(d.addLayer("off")).off = true;
    d.add(std::move(hidden));
    BlockDef& b = d.addBlock("tree", {0, 0, 0});
    d.addToBlock(b, std::make_unique<Line>(Point3{0, 0, 0}, Point3{1, 0, 0}));
    auto ins = std::make_unique<Insert>();
    ins->blockName = "tree";
    ins->insertion = {700, 0, 0};
    // Scaled by 10, turned 90 degrees and moved, the block's end (1,0) arrives at (700,10).
    ins->xScale = ins->yScale = ins->zScale = 10;
    ins->rotation = 90;
    d.add(std::move(ins));
  }
  Drawing d;
};

struct SnapCase {
  const char* what;
  Point2 cursor;
  int osmode;
  // When false, mode and point are placeholders the loop doesn't read.
  bool found;
  int mode;
  Point3 point;
};

TEST_F(SnapFixture, FindsThePointEachModeAsks) {
  // In the case where the endpoint wins, the cursor (3,0.5) is about 3.04 from the line's end and
  // only 0.5 from the line itself. At (20,0.5) the end is out of reach, and nearest takes over.
  const SnapCase cases[] = {
      {"line end", {1, 1}, kOsnapEndpoint, true, kOsnapEndpoint, {0, 0, 0}},
      {"house vertex at its elevation", {399, 1}, kOsnapEndpoint, true, kOsnapEndpoint, {400, 0, 7}},
      {"contour vertex", {99, 101}, kOsnapEndpoint, true, kOsnapEndpoint, {100, 100, 30}},
      {"arc end", {500, 9}, kOsnapEndpoint, true, kOsnapEndpoint, {500, 10, 0}},
      {"elevation point", {201, 199}, kOsnapNode, true, kOsnapNode, {200, 200, 5}},
      {"node mode ignores line ends", {1, 1}, kOsnapNode, false, 0, {}},
      {"endpoint mode ignores points", {201, 199}, kOsnapEndpoint, false, 0, {}},
      {"crossing with z along the first line", {51, 1}, kOsnapIntersection, true, kOsnapIntersection, {50, 0, 5}},
      {"line through circle", {591, 1}, kOsnapIntersection, true, kOsnapIntersection, {590, 0, 0}},
      {"nearest interpolates z", {30, 2}, kOsnapNearest, true, kOsnapNearest, {30, 0, 3}},
      {"nearest on contour between vertices", {100.5, 150}, kOsnapNearest, true, kOsnapNearest, {100, 150, 40}},
      {"nearest on house keeps elevation", {350, 2}, kOsnapNearest, true, kOsnapNearest, {350, 0, 7}},
      {"endpoint wins over a closer nearest",
       {3, 0.5},
       kOsnapEndpoint | kOsnapNearest,
       true,
       kOsnapEndpoint,
       {0, 0, 0}},
      {"nearest when no endpoint in reach", {20, 0.5}, kOsnapEndpoint | kOsnapNearest, true, kOsnapNearest, {20, 0, 2}},
      {"suspended", {1, 1}, kOsnapSuspended | kOsnapEndpoint, false, 0, {}},
      {"no modes", {1, 1}, 0, false, 0, {}},
      {"out of reach", {20, 20}, kOsnapEndpoint | kOsnapNearest, false, 0, {}},
      {"layer off", {50, 301}, kOsnapNearest, false, 0, {}},
      {"inside a rotated block", {700.5, 9}, kOsnapEndpoint, true, kOsnapEndpoint, {700, 10, 0}},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto snap = FindObjectSnap(d, c.cursor, 5, c.osmode);
    // ASSERT rather than EXPECT, as it leaves the test before an empty result is dereferenced
    // below.
    ASSERT_EQ(snap.has_value(), c.found);
    if (!c.found) continue;
    EXPECT_EQ(snap->mode, c.mode);
    // A tolerance is needed because arc ends and the rotated block go through sines and cosines,
    // which round.
    EXPECT_NEAR(snap->point.x, c.point.x, 1e-9);
    EXPECT_NEAR(snap->point.y, c.point.y, 1e-9);
    EXPECT_NEAR(snap->point.z, c.point.z, 1e-9);
  }
}

TEST_F(SnapFixture, ErasedEntitiesAreNotSnappedTo) {
  Entity& extra = d.add(std::make_unique<PointEntity>(Point3{250, 250, 1}));
  // Shows the point can be found first, so that the empty result afterwards is due to the erasing.
  ASSERT_TRUE(FindObjectSnap(d, {250, 250}, 5, kOsnapNode));
  d.erase(extra);
  EXPECT_FALSE(FindObjectSnap(d, {250, 250}, 5, kOsnapNode));
}

// The prompts snap picked points with the drawing's OSMODE and the
// aperture of the current view; typed coordinates stay as typed.
TEST(UtilitySnap, PickedPointsSnapTypedOnesDoNot) {
  // Declared before the server that takes its answers from it, and so destroyed after it.
  ScriptedUser user;
  CadServer server(user);
  auto session = server.Start();
  auto drawing = std::make_unique<Drawing>();
  drawing->add(std::make_unique<Line>(Point3{0, 0, 0}, Point3{100, 0, 10}));
  auto doc = session->OpenDrawing(std::move(drawing), "");
  auto state = session->ActiveState();
  state->viewHeight = 900;  // one unit a pixel: the aperture is 10 units
  session->screenSize = {1600, 900};
  // The nearest bit alone. OsnapMode reads only a 32-bit integer, hence the explicit type.
  doc->SetVariable("OSMODE", host::Variant(std::int32_t{512}));

  // Answers are used up in order, one for each prompt below; the fourth is for GetCorner.
  user.Queue(
      {Answer::AtPoint({30, 4, 0}), Answer::Typed("30,4"), Answer::AtPoint({30, 40, 0}), Answer::AtPoint({99, 3, 0})});
  host::Point3 p = doc->Utility().GetPoint(std::nullopt, "指定点:");
  // The pick is 4 units from the line and drops onto it at (30,0), where the line's z is 3.
  EXPECT_DOUBLE_EQ(p.y, 0);
  EXPECT_DOUBLE_EQ(p.z, 3);
  // The same place as the first pick, but typed: it stays off the line, with z 0.
  p = doc->Utility().GetPoint(std::nullopt, "指定点:");
  EXPECT_EQ(p, (host::Point3{30, 4, 0}));
  p = doc->Utility().GetPoint(std::nullopt, "指定点:");  // beyond the aperture
  EXPECT_EQ(p, (host::Point3{30, 40, 0}));
  // Now the endpoint bit alone: the pick at (99,3) is about 3.16 from the line's end and takes its
  // z of 10 as well.
  doc->SetVariable("OSMODE", host::Variant(std::int32_t{1}));
  p = doc->Utility().GetCorner({0, 0, 0}, "指定对角点:");
  EXPECT_EQ(p, (host::Point3{100, 0, 10}));

  // A closer view shrinks the aperture: the same pick no longer reaches.
  state->viewHeight = 90;
  user.Queue(Answer::AtPoint({99, 3, 0}));
  // 90 units over 900 pixels make 0.1 unit a pixel and an aperture of 1, short of the 3.16 to the
  // line's end.
  p = doc->Utility().GetPoint(std::nullopt, "指定点:");
  EXPECT_EQ(p, (host::Point3{99, 3, 0}));
}

}  // namespace
}  // namespace dravik::cad
