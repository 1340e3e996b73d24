#include "parcel_geometry/four_boundaries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "parcel_geometry/parcel_commands_testutil.h"
#include "parcel_geometry/parcel_geometry_testutil.h"
#include "parcel_geometry/parcel_xdata.h"

namespace dravik::parcel_geometry {
namespace {

using cad::Answer;

TEST(FourBoundaryDirections, TiesAtTheDiagonalsFollowEachCommandsOwnTable) {
  struct Case {
    double degrees;
    Direction crossing, fence;
  };
  const Case cases[] = {
      {0, Direction::East, Direction::East},
      {45, Direction::East, Direction::East},
      {90, Direction::North, Direction::North},
      {135, Direction::West, Direction::North},
      {180, Direction::West, Direction::West},
      {225, Direction::South, Direction::West},
      {270, Direction::South, Direction::South},
      {315, Direction::East, Direction::East},
      {359.9999999, Direction::East, Direction::East},
      {360, Direction::East, Direction::East},  // an angle rounded up to a full turn is still east
      {134.999, Direction::North, Direction::North},
      {135.001, Direction::West, Direction::West},
      {224.999, Direction::West, Direction::West},
      {225.001, Direction::South, Direction::South},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectionOfAngle(c.degrees, TieTable::Crossing), c.crossing) << c.degrees;
    EXPECT_EQ(DirectionOfAngle(c.degrees, TieTable::Fence), c.fence) << c.degrees;
  }
}

TEST(FourBoundaryDirections, AnglesUseTheFullPi) {
  const host::Point3 o{100, 200, 0};
  // Exact diagonals come out as exact tie angles.
  EXPECT_NEAR(AngleDegrees(o, {108, 208, 0}), 45, 1e-12);
  EXPECT_NEAR(AngleDegrees(o, {92, 208, 0}), 135, 1e-12);
  EXPECT_NEAR(AngleDegrees(o, {92, 192, 0}), 225, 1e-12);
  EXPECT_NEAR(AngleDegrees(o, {108, 192, 0}), 315, 1e-12);
  // A hair clockwise of due east (between 2 x 3.1415926 and 2 pi radians)
  // stays below 360 degrees and goes east in both tables.
  const double d = AngleDegrees(o, {110, 200 - 1e-7, 0});
  EXPECT_LT(d, 360.0);
  EXPECT_GT(d, 359.99999);
  EXPECT_EQ(DirectionOfAngle(d, TieTable::Crossing), Direction::East);
  EXPECT_EQ(DirectionOfAngle(d, TieTable::Fence), Direction::East);
}

TEST(FourBoundaryWording, PrefixesAreTheParcelsOwnTownAndVillage) {
  const OwnerPrefixes p = PrefixesOf("甲镇乙村一组");
  EXPECT_EQ(p.town, "甲镇");
  EXPECT_EQ(p.village, "甲镇乙村");
  EXPECT_EQ(PrefixesOf("某街道办").town, "某街");
  const std::vector<std::string> names = {"甲镇乙村二组", "甲镇丙村三组", "丁镇戊村四组"};
  EXPECT_EQ(NeighbourWording(names, p), "二组、丙村三组、丁镇戊村四组");
  EXPECT_EQ(NeighbourWording(names, PrefixesOf("无前缀的名字")), "甲镇乙村二组、甲镇丙村三组、丁镇戊村四组");
}

TEST(FourBoundaryWording, NamesAreListedOnceAndNineOrMoreAreSummarised) {
  DirectionNames list;
  list.AddOwners("甲");
  list.AddOwners(" 乙 / 甲 ");  // two owners; 甲 is there already
  list.AddOwners("");
  list.AddOwners("乙");
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"甲", "乙"}));

  struct Case {
    int count;
    std::string wording;
  };
  const Case cases[] = {
      {0, ""},
      {1, "n1"},
      {8, "n1、n2、n3、n4、n5、n6、n7、n8"},
      {9, "n1、n2、n3、n4、n5、n6等9个经济组织"},
      {12, "n1、n2、n3、n4、n5、n6等12个经济组织"},
      {150, "n1、n2、n3、n4、n5、n6等150个经济组织"},  // no cap on the names held
  };
  for (const Case& c : cases) {
    DirectionNames l;
    for (int i = 1; i <= c.count; ++i) l.AddOwners("n" + std::to_string(i));
    EXPECT_EQ(l.Names().size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(NeighbourWording(l.Names(), {}), c.wording) << c.count;
  }
}

TEST(FourBoundaryWording, FenceEntriesAreAppendedOnce) {
  std::string item;
  item = AppendFenceEntry(item, "甲经济合作社");
  item = AppendFenceEntry(item, "乙经济合作社");
  EXPECT_EQ(item, "甲；乙；");
  EXPECT_EQ(AppendFenceEntry(item, "甲经济合作社"), "甲；乙；");  // a second run adds nothing
  EXPECT_EQ(AppendFenceEntry(item, "甲/丙"), "甲；乙；甲/丙；");  // several owners are one entry
  EXPECT_EQ(AppendFenceEntry(item, "  "), item);
  // After the other command's wording the entry stands apart, and is then
  // recognised on the next run.
  const std::string after = AppendFenceEntry("东组、北组", "甲经济合作社");
  EXPECT_EQ(after, "东组、北组；甲；");
  EXPECT_EQ(AppendFenceEntry(after, "甲"), after);
}

TEST(FourBoundaryGeometry, SharedBorderMiddle) {
  const host::Point3 lo{0, 0, 0}, hi{10, 10, 0};
  struct Case {
    std::vector<double> xy;
    std::optional<host::Point3> middle;
  };
  const Case cases[] = {
      {{10, 2, 20, 2, 20, 8, 10, 8}, host::Point3{10, 5, 0}},      // along the east side
      {{10, -5, 20, -5, 20, 5, 10, 5}, host::Point3{10, 2.5, 0}},  // partly beyond the corner
      {{2, 10, 6, 10, 6, 20, 2, 20}, host::Point3{4, 10, 0}},      // along the north side
      {{10, 10, 20, 10, 20, 20}, std::nullopt},                    // touches a corner only
      {{30, 0, 40, 0, 40, 10}, std::nullopt},                      // apart
  };
  for (const Case& c : cases) {
    const auto m = SharedBorderMiddle(c.xy, lo, hi);
    ASSERT_EQ(m.has_value(), c.middle.has_value());
    if (m) {
      EXPECT_NEAR(m->x, c.middle->x, 1e-12);
      EXPECT_NEAR(m->y, c.middle->y, 1e-12);
    }
  }
}

class FourBoundaryCommandTest : public testing::ParcelDrawingTest {
 protected:
  // A parcel moved to where the case lies.
  host::EntityPtr Placed(std::vector<double> xy, const std::string& layer, const std::vector<std::string>& items) {
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
      xy[i] += at.x;
      xy[i + 1] += at.y;
    }
    return Parcel(xy, layer, items);
  }
  // A 20 x 20 parcel with its four corners and the middles of its four
  // sides notched 4 deep, so its centroid stays at (10, 10); one neighbour
  // sits in each notch, reaching out of the bounding box.  Their parts in
  // the box lie at 0, 45, 90, ... 315 degrees from the centroid.
  host::EntityPtr NotchedParcel() {
    parcel = Placed(
        {4,  0,  8,  0,  8,  4,  12, 4,  12, 0,  16, 0,  16, 4,  20, 4,  20, 8,  16, 8,  16, 12, 20, 12, 20, 16, 16, 16,
         16, 20, 12, 20, 12, 16, 8,  16, 8,  20, 4,  20, 4,  16, 0,  16, 0,  12, 4,  12, 4,  8,  0,  8,  0,  4,  4,  4},
        "独有宗地", Items("甲镇乙村一组", {{5, "旧东；"}, {8, "旧北；"}}));
    auto square = [&](double x0, double y0, double x1, double y1, const std::string& owner, const char* layer) {
      return Placed({x0, y0, x1, y0, x1, y1, x0, y1}, layer, Items(owner));
    };
    square(16, 8, 24, 12, "甲镇乙村东组", "共有宗地");              // 0
    square(16, 16, 24, 24, "甲镇乙村东北组", "争议宗地");           // 45
    square(8, 16, 12, 24, "甲镇乙村北组", "独有宗地");              // 90
    square(-4, 16, 4, 24, "甲镇丙村西北组", "独有宗地");            // 135
    square(-4, 8, 4, 12, "甲镇丙村西组/甲镇乙村东组", "独有宗地");  // 180
    square(-4, -4, 4, 4, "丁镇戊村西南组", "独有宗地");             // 225
    square(8, -4, 12, 4, "甲镇乙村南组", "独有宗地");               // 270
    square(16, -4, 24, 4, "甲镇乙村东南组", "独有宗地");            // 315
    square(16, 8, 24, 12, "国有", "国有宗地");                      // not a parcel layer of the command
    return parcel;
  }

  host::EntityPtr parcel;
  testing::Place at = testing::kPlaces[0];
};

// The directions wherever the sheet lies.
class FourBoundaryPlacesTest : public FourBoundaryCommandTest, public ::testing::WithParamInterface<testing::Place> {
 protected:
  void SetUp() override {
    FourBoundaryCommandTest::SetUp();
    at = GetParam();
  }
};

TEST_P(FourBoundaryPlacesTest, NotchedParcelGetsEachNeighbourOnceUnderItsDirection) {
  NotchedParcel();
  doc->SetActiveLayer(doc->Layers().Item("独有宗地"));  // the rectangle must not count as a neighbour
  const int before = doc->ModelSpace()->Count();
  user.Queue(Answer::HandleSel({parcel->Handle()}));
  FourBoundaries();

  EXPECT_EQ(Item(parcel, 5), "东组、东北组、东南组");
  EXPECT_EQ(Item(parcel, 6), "丁镇戊村西南组、南组");
  EXPECT_EQ(Item(parcel, 7), "丙村西北组、丙村西组、东组");
  EXPECT_EQ(Item(parcel, 8), "北组");
  EXPECT_EQ(Item(parcel, 3), "甲镇乙村一组");
  EXPECT_EQ(parcel->Color(), 1);
  EXPECT_EQ(parcel->Layer(), "独有宗地");
  EXPECT_EQ(doc->ModelSpace()->Count(), before);  // no rectangle or region left
  EXPECT_EQ(RegionCount(), 0);
  EXPECT_EQ(commandLine->Sent().front(), "casshuanjing\r\n");

  // A second run gives the same wording: the items are cleared first.
  user.Queue(Answer::HandleSel({parcel->Handle()}));
  FourBoundaries();
  EXPECT_EQ(Item(parcel, 5), "东组、东北组、东南组");
  EXPECT_EQ(Item(parcel, 7), "丙村西北组、丙村西组、东组");
}

TEST_F(FourBoundaryCommandTest, FenceVariantAppendsEntriesOnceWithItsOwnTies) {
  NotchedParcel();
  user.Queue(Answer::HandleSel({parcel->Handle()}));
  FenceFourBoundaries();
  EXPECT_EQ(Item(parcel, 5), "旧东；甲镇乙村东组；甲镇乙村东北组；甲镇乙村东南组；");
  EXPECT_EQ(Item(parcel, 8), "旧北；甲镇乙村北组；甲镇丙村西北组；");         // 135 degrees is north here
  EXPECT_EQ(Item(parcel, 7), "甲镇丙村西组/甲镇乙村东组；丁镇戊村西南组；");  // 225 is west
  EXPECT_EQ(Item(parcel, 6), "甲镇乙村南组；");
  EXPECT_EQ(parcel->Color(), host::kColorByLayer);
  EXPECT_EQ(RegionCount(), 0);

  const std::string east = Item(parcel, 5);
  user.Queue(Answer::HandleSel({parcel->Handle()}));
  FenceFourBoundaries();
  EXPECT_EQ(Item(parcel, 5), east);  // nothing appended twice
}

// Items that were list braces (1002 "{" and "}", as some records hold):
// written over, each takes its partner with it, so no brace is left
// without its pair and the entries hold no brace.
TEST_F(FourBoundaryCommandTest, ItemsThatWereBracesLeaveNoBraceWithoutItsPair) {
  auto braced = [&] {
    host::XDataArrays r = parcel->GetXData("SOUTH");
    r.types[5] = 1002, r.values[5] = std::string("{");
    r.types[6] = 1002, r.values[6] = std::string("}");
    r.types[7] = 1002, r.values[7] = std::string("{");
    r.types[8] = 1002, r.values[8] = std::string("}");
    parcel->SetXData(r);
  };
  auto balanced = [&](const char* run) {
    int depth = 0;
    const host::XDataArrays r = parcel->GetXData("SOUTH");
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (r.types[i] != 1002) continue;
      depth += host::VarToString(r.values[i]) == "{" ? 1 : -1;
      EXPECT_GE(depth, 0) << run;
    }
    EXPECT_EQ(depth, 0) << run;
  };
  NotchedParcel();
  braced();
  user.Queue(Answer::HandleSel({parcel->Handle()}));
  FenceFourBoundaries();
  balanced("fence");
  EXPECT_EQ(Item(parcel, 5), "甲镇乙村东组；甲镇乙村东北组；甲镇乙村东南组；");
  EXPECT_EQ(Item(parcel, 7), "甲镇丙村西组/甲镇乙村东组；丁镇戊村西南组；");

  braced();
  user.Queue(Answer::HandleSel({parcel->Handle()}));
  FourBoundaries();
  balanced("crossing");
  EXPECT_EQ(Item(parcel, 5), "东组、东北组、东南组");
  EXPECT_EQ(Item(parcel, 8), "北组");
}

TEST_P(FourBoundaryPlacesTest, NeighboursTouchingOnlyTheEdgesOfARectangularParcel) {
  parcel = Placed({0, 0, 10, 0, 10, 10, 0, 10}, "独有宗地", Items("某村"));
  Placed({10, 0, 20, 0, 20, 10, 10, 10}, "独有宗地", Items("东邻"));  // the whole east side
  Placed({2, 10, 6, 10, 6, 20, 2, 20}, "独有宗地", Items("北邻"));    // part of the north side
  Placed({-10, 2, 0, 2, 0, 8, -10, 8}, "独有宗地", Items("西邻"));    // the closing edge only
  Placed({3, -10, 9, -10, 9, 0, 3, 0}, "独有宗地", Items("南邻"));
  Placed({10, 10, 20, 10, 20, 20, 10, 20}, "独有宗地", Items("角邻"));  // a corner only
  Placed({4, 4, 6, 4, 6, 6}, "独有宗地", Items(""));                    // inside, without an owner

  user.Queue(Answer::HandleSel({parcel->Handle()}));
  FourBoundaries();
  EXPECT_EQ(Item(parcel, 5), "东邻");
  EXPECT_EQ(Item(parcel, 8), "北邻");
  EXPECT_EQ(Item(parcel, 7), "西邻");
  EXPECT_EQ(Item(parcel, 6), "南邻");

  // The fence runs along the closing edge too, so the west neighbour that
  // touches only that edge is found.
  ParcelXData r = ParcelXData::Read(parcel);
  for (int i = 5; i <= 8; ++i) r.Set(i, "");
  r.Write(parcel);
  user.Queue(Answer::HandleSel({parcel->Handle()}));
  FenceFourBoundaries();
  EXPECT_EQ(Item(parcel, 5), "东邻；");
  EXPECT_EQ(Item(parcel, 8), "北邻；");
  EXPECT_EQ(Item(parcel, 7), "西邻；");
  EXPECT_EQ(Item(parcel, 6), "南邻；");
  EXPECT_EQ(RegionCount(), 0);
}

TEST_F(FourBoundaryCommandTest, EscAtTheCentrePromptKeepsTheCentroid) {
  // A U-shaped parcel: its centroid (15, 9.17) lies in the notch; the
  // neighbour filling the notch lies north of it.
  parcel = Parcel({0, 0, 30, 0, 30, 20, 20, 20, 20, 5, 10, 5, 10, 20, 0, 20}, "独有宗地", Items("某村"));
  Parcel({10, 5, 20, 5, 20, 20, 10, 20}, "争议宗地", Items("槽中"));
  user.Queue({Answer::HandleSel({parcel->Handle()}), Answer::EscKey()});
  FourBoundaries();
  EXPECT_EQ(user.Prompts().back(), "请位置：");
  EXPECT_EQ(Item(parcel, 8), "槽中");
  EXPECT_EQ(parcel->Color(), 1);
  EXPECT_DOUBLE_EQ(parcel->ConstantWidth(), 0.5);
}

TEST_F(FourBoundaryCommandTest, DegenerateAndShortRecordsAreHandled) {
  // A parcel of zero height is skipped whole: nothing else in the drawing
  // is touched.
  auto flat = Parcel({0, 0, 10, 0, 20, 0}, "独有宗地", Items("扁"));
  auto other = Parcel({0, 0, 10, 0, 10, -5, 0, -5}, "独有宗地", Items("邻"));
  // A record that stops before item 8: the items it has are written.
  auto shortRec = Parcel({20, 20, 30, 20, 30, 30, 20, 30}, "独有宗地", Items("短", {{5, "x"}, {6, "y"}}, 6));
  Parcel({30, 20, 40, 20, 40, 30, 30, 30}, "独有宗地", Items("东边"));
  const int before = doc->ModelSpace()->Count();
  user.Queue(Answer::HandleSel({flat->Handle(), shortRec->Handle()}));
  FourBoundaries();
  EXPECT_EQ(doc->ModelSpace()->Count(), before);
  EXPECT_EQ(Item(flat, 5), "");
  EXPECT_EQ(flat->Color(), host::kColorByLayer);
  EXPECT_FALSE(other->Erased());
  EXPECT_EQ(Item(shortRec, 5), "东边");
  EXPECT_EQ(Item(shortRec, 6), "");
  EXPECT_EQ(Item(shortRec, 7), "<missing>");
  EXPECT_EQ(shortRec->Color(), 1);
}

INSTANTIATE_TEST_SUITE_P(Places, FourBoundaryPlacesTest, ::testing::ValuesIn(testing::kPlaces),
                         [](const ::testing::TestParamInfo<testing::Place>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace dravik::parcel_geometry
