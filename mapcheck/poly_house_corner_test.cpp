#include "mapcheck/poly_house_corner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "shell/host/connect.h"

#include "mapcheck/poly_testutil.h"

namespace dravik::mapcheck {
namespace {

using ::testing::ElementsAre;

class HouseCornerTest : public PolyCheckTest {
 protected:
  HouseCornerTest() {
    for (const char* name : {"gc013a", "gc013b", "gc013c", "gc014"}) {
      auto def = doc->Blocks().Add({0, 0, 0}, name);
      def->AddCircle({0, 0, 0}, 0.2);
    }
    doc->Layers().Add("jmd");
    doc->Layers().Add("gxyz");
    doc->Layers().Add("dlss");
  }
  host::EntityPtr Symbol(const char* name, double x, double y) {
    return ms->InsertBlock({kX + x, kY + y, 0}, name, 1, 1, 1, 0);
  }
  host::EntityPtr On(const char* layer, host::EntityPtr e) {
    e->SetLayer(layer);
    return e;
  }
  // Runs the check on the symbols; returns the flags drawn.
  std::vector<std::vector<double>> Check(const host::Entities& symbols) {
    return FlagsDrawn(symbols, HouseCornerCheck, "AcDb2dPolyline");
  }
  static std::vector<double> Flag(double x, double y) { return {kX + x, 0, 0, kX + x, kY + y, 0}; }
};

TEST_F(HouseCornerTest, OneFlagForEveryLineThroughTheCorner) {
  On("jmd", Lw("0", {100, 200, 120, 200, 120, 215, 100, 215}, true));  // corner at (100, 200)
  auto single = Symbol("gc013a", 100, 200);
  EXPECT_THAT(Check({single}), ElementsAre(Flag(100, 200)));

  // A corner where two outlines meet, one of them a pipeline.
  On("jmd", Lw("0", {200, 200, 220, 200, 220, 215}, true));
  On("gxyz", Lw("0", {200, 200, 180, 200, 180, 185}));
  auto shared = Symbol("gc013c", 200, 200);
  EXPECT_THAT(Check({shared}), ElementsAre(Flag(200, 200), Flag(200, 200)));
  // The view stays on the window about the last symbol.
  EXPECT_DOUBLE_EQ(ViewCenter().x, kX + 200);
  EXPECT_DOUBLE_EQ(ViewHeight(), 2);
}

TEST_F(HouseCornerTest, CornersWithoutALineOfTheLayersGetNoFlag) {
  On("dlss", Lw("0", {0, 0, 10, 0}));
  auto otherLayer = Symbol("gc013b", 0, 0);
  On("jmd", Lw("0", {50, 0, 60, 0}));
  auto nothingThere = Symbol("gc013a", 40, 0);
  EXPECT_TRUE(Check({otherLayer, nothingThere}).empty());
}

TEST_F(HouseCornerTest, OtherBlocksCannotBeSelected) {
  On("jmd", Lw("0", {0, 0, 10, 0}));
  EXPECT_TRUE(Check({Symbol("gc014", 0, 0)}).empty());
}

TEST_F(HouseCornerTest, CornersOutsideTheViewAreFoundAndTwoRunsFlagTwice) {
  On("jmd", Lw("0", {0, 0, 10, 0, 10, 10}));
  auto symbol = Symbol("gc013a", 10, 0);
  host::AutoAcadApp().ZoomWindow({0, 0, 0}, {10, 10, 0});
  EXPECT_EQ(Check({symbol}).size(), 1u);
  EXPECT_EQ(Check({symbol}).size(), 1u);
}

// A flag stands on the current layer from the x axis up to its corner: on
// one of the layers probed it is a line through every corner below it, and
// a later corner counts it.
TEST_F(HouseCornerTest, FlagsOnALayerProbedAreFoundByLaterCorners) {
  struct Case {
    const char* current;
    std::size_t flags;
  } cases[] = {{"0", 2}, {"jmd", 3}, {"GXYZ", 3}, {"dlss", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    server.Session()->NewDrawing();
    doc = server.Session()->ActiveDocument();
    ms = doc->ModelSpace();
    doc->Blocks().Add({0, 0, 0}, "gc013a")->AddCircle({0, 0, 0}, 0.2);
    for (const char* layer : {"jmd", "GXYZ", "dlss"}) doc->Layers().Add(layer);
    On("jmd", Lw("0", {10, 20, 30, 20}));
    On("jmd", Lw("0", {10, 5, 30, 5}));
    auto high = Symbol("gc013a", 10, 20), low = Symbol("gc013a", 10, 5);
    doc->SetActiveLayer(doc->Layers().Item(c.current));
    EXPECT_EQ(Check({high, low}).size(), c.flags);
  }
}

// Stopped at Esc, the corners probed before it keep their flags.
TEST_F(HouseCornerTest, CornersProbedBeforeEscKeepTheirFlags) {
  On("jmd", Lw("0", {0, 0, 10, 0}));
  On("jmd", Lw("0", {50, 0, 60, 0}));
  auto first = Symbol("gc013a", 0, 0), second = Symbol("gc013a", 50, 0);
  ui.keys.PressEscAtPoll(ui.keys.polls() + 2);
  EXPECT_THAT(Check({first, second}), ElementsAre(Flag(0, 0)));
  EXPECT_EQ(ui.boxes.shown.back().text, "被用户中断！");
}

// The lines read for the corners tell a corner only where the CAD's own
// probe finds as many: on a zone-prefixed sheet, with corners at vertices,
// on segments (across and along the axes), near them, and inside the boxes
// of arcs and other entities, long lines among them.
TEST_F(HouseCornerTest, LinesReadForTheCornersCountAsTheCadsProbe) {
  std::mt19937 random(58);
  std::uniform_real_distribution<double> across(0, 200), step(-6, 6), part(0, 1);
  const double x0 = 40'512'345.678, y0 = 3'312'345.678;
  std::vector<host::Point3> corners;
  for (int k = 0; k < 240; ++k) {
    std::vector<double> xy = {x0 + across(random), y0 + across(random)};
    const int vertices = k % 40 == 0 ? 200 : 2 + static_cast<int>(random() % 5);
    for (int v = 1; v < vertices; ++v) {
      // Every third segment along an axis.
      const double dx = v % 3 == 0 ? 0 : step(random), dy = v % 3 == 1 ? 0 : step(random);
      xy.insert(xy.end(), {xy[xy.size() - 2] + dx, xy[xy.size() - 1] + dy});
    }
    auto line = ms->AddLightWeightPolyline(xy);
    line->SetLayer(k % 7 == 0 ? "dlss" : k % 2 ? "jmd" : "gxyz");
    if (k % 3 == 0) line->SetClosed(true);
    if (k % 11 == 0) line->SetBulge(0, 0.5);
    const std::size_t v = random() % (xy.size() / 2 - 1);
    const double ax = xy[2 * v], ay = xy[2 * v + 1], bx = xy[2 * v + 2], by = xy[2 * v + 3], t = part(random);
    corners.push_back({ax, ay, 0});
    corners.push_back({ax + t * (bx - ax), ay + t * (by - ay), 0});
    corners.push_back({ax + 1e-9, ay, 0});
    corners.push_back({ax + 0.01, ay - 0.01, 0});
  }
  for (int k = 0; k < 20; ++k) {
    const host::Point3 at{x0 + across(random), y0 + across(random), 0};
    On("jmd", k % 2 ? ms->AddCircle(at, 2) : ms->AddLine(at, {at.x + 5, at.y + 3, 0}));
    corners.push_back({at.x + 1, at.y + 0.5, 0});
    corners.push_back(at);
  }
  ASSERT_TRUE(host::ConnectPreamble());  // as the command connects before it reads
  house_corner::LinesAtCorners near;
  int told = 0, found = 0;
  for (const host::Point3& at : corners) {
    const std::optional<int> count = near.Count(at.x, at.y);
    const int lines = house_corner::LinesThroughCorner(at);
    found += lines > 0;
    if (!count) continue;
    ++told;
    EXPECT_EQ(*count, lines) << at.x << ", " << at.y;
  }
  // Most corners are told, many of them with lines.
  EXPECT_GT(told, static_cast<int>(corners.size()) * 3 / 4);
  EXPECT_GT(found, static_cast<int>(corners.size()) / 4);
}

// Where the lines read tell the corners, the CAD's probe is made once more,
// so that the previous selection holds the lines of the last corner with
// any, and "text1" those of the last corner, as the probes leave them.
TEST_F(HouseCornerTest, ProbesLeaveTheSelectionsAsTheyWere) {
  auto through = On("jmd", Lw("0", {0, 0, 10, 0}));
  On("jmd", Lw("0", {50, 0, 60, 0}));
  auto first = Symbol("gc013a", 0, 0), second = Symbol("gc013a", 40, 0);
  EXPECT_EQ(Check({first, second}).size(), 1u);
  EXPECT_EQ(doc->SelectionSets().Item("text1")->Count(), 0);
  auto previous = doc->SelectionSets().Add("previous");
  previous->Select(host::SelectMode::Previous, std::nullopt, std::nullopt, {});
  ASSERT_EQ(previous->Count(), 1);
  EXPECT_EQ(previous->Item(0)->Handle(), through->Handle());
}

}  // namespace
}  // namespace dravik::mapcheck
