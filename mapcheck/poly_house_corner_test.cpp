#include "mapcheck/poly_house_corner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dravik::mapcheck
