/*
 * Runs the two line commands against a test drawing with picks, typed input and keys queued
 * beforehand. Each test then compares the lines drawn, the boxes shown or the bytes of the written
 * list. The queue must be filled before the command is called, because the command takes its
 * answers from it as it runs.
 */
#include "parcel_data/thinning_commands.h"

#include <gtest/gtest.h>

#include "parcel_data/parcel_points_testutil.h"

namespace dravik::parcel_data {
namespace {

class ThinningTest : public testing::ParcelPointsTest {
 protected:
  host::EntityPtr Straight(int n, double step) {
    std::vector<double> xy;
    for (int i = 0; i < n; ++i) xy.insert(xy.end(), {i * step, 0});
    return Lw(xy);
  }
};

TEST_F(ThinningTest, EnterTakesFortyAndTheLastVertexEndsTheLine) {
  auto pl = Straight(12, 10);
  WillPick(pl);
  WillEnter();
  ThinPolyline();
  const auto lines = All("AcDbLine");
  // The vertices lie 10 apart, and the one at 40 is not beyond the default distance, so the lines
  // run 0 to 50, 50 to 100 and 100 to 110: three lines through four points.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->StartPoint(), (host::Point3{0, 0, 0}));
  EXPECT_EQ(lines[0]->EndPoint(), (host::Point3{50, 0, 0}));
  EXPECT_EQ(lines[2]->EndPoint(), (host::Point3{110, 0, 0}));
  EXPECT_EQ(ui.boxes.shown.back().text, "红线总点数:4个");
  EXPECT_EQ(pl->Coordinates().size(), 24u);  // the polyline itself is unchanged
}

TEST_F(ThinningTest, TypedDistanceEscAndWrongPick) {
  WillPick(Straight(3, 40));
  WillType("40");
  ThinPolyline();
  EXPECT_EQ(All("AcDbLine").size(), 1u);  // the middle vertex at exactly 40 is passed over
  EXPECT_EQ(ui.boxes.shown.back().text, "红线总点数:2个");

  WillPick(Straight(3, 40));
  WillEsc();
  ThinPolyline();
  WillPick(ms->AddLine({0, 0, 0}, {1, 0, 0}));
  ThinPolyline();
  EXPECT_EQ(All("AcDbLine").size(), 2u);  // the picked line only
  EXPECT_EQ(ui.boxes.shown.size(), 1u);
}

TEST_F(ThinningTest, ElevationListInPickOrder) {
  auto a = Text("12.5", 0, 0);
  auto b = Text("13.25", 10, 0);
  WillPick(b);
  WillPick(a);
  WillPick(b);
  WillPick(ms->AddLine({0, 0, 0}, {1, 0, 0}));
  ListElevations();
  EXPECT_EQ(*Lines("d:\\watch.txt"), (std::vector<std::string>{"13.25", "12.5", "13.25"}));
  WillEsc();
  ListElevations();
  // A cancelled listing still replaces the earlier list with an empty one.
  EXPECT_EQ(Bytes("d:\\watch.txt"), "");
  EXPECT_EQ(Shown().size(), 2u);
}

}  // namespace
}  // namespace dravik::parcel_data
