#include "parcel_geometry/region_engine.h"

#include <gtest/gtest.h>

#include "parcel_geometry/parcel_geometry_testutil.h"
#include "shell/host/connect.h"

namespace dravik::parcel_geometry {
namespace {

using testing::ParcelTest;

class RegionEngineTest : public ParcelTest {
 protected:
  void SetUp() override {
    ParcelTest::SetUp();
    host::ConnectPreamble();  // the pass makes its set in the connected drawing
  }
};

TEST_F(RegionEngineTest, EntityRefListNamesEachEntityByHandleInOrder) {
  auto a = Rect(0, 0, 1, 1);
  auto b = Rect(2, 0, 3, 1);
  EXPECT_EQ(EntityRefList({b, a}), "(handent \"" + b->Handle() + "\")\r(handent \"" + a->Handle() + "\")\r");
  EXPECT_EQ(EntityRefList({}), "");
  a->Delete();
  EXPECT_EQ(EntityRefList({a, b}), "(handent \"" + b->Handle() + "\")\r");
}

TEST_F(RegionEngineTest, ParcelCurvesAreClosedLightweightOrTwoDimensionalPolylines) {
  auto closedLw = Rect(0, 0, 1, 1);
  auto openLw = ms->AddLightWeightPolyline({0, 0, 1, 0, 1, 1});
  auto closed2d = ms->AddPolyline({0, 0, 0, 1, 0, 0, 1, 1, 0});
  closed2d->SetClosed(true);
  auto closed3d = ms->Add3DPoly({0, 0, 0, 1, 0, 0, 1, 1, 0});
  closed3d->SetClosed(true);
  auto circle = ms->AddCircle({0, 0, 0}, 1);
  EXPECT_TRUE(IsParcelCurve(closedLw));
  EXPECT_FALSE(IsParcelCurve(openLw));
  EXPECT_TRUE(IsParcelCurve(closed2d));
  EXPECT_FALSE(IsParcelCurve(closed3d));
  EXPECT_FALSE(IsParcelCurve(circle));
  EXPECT_FALSE(IsParcelCurve(nullptr));
}

TEST_F(RegionEngineTest, AttributesGoAcrossWithEveryApplicationsExtendedData) {
  auto source = Rect(0, 0, 1, 1, "共有宗地", 5);
  host::XDataArrays x;
  x.push(1001, std::string("SOUTH"));
  x.push(1000, std::string("141101"));
  x.push(1001, std::string("GISID"));
  x.push(1000, std::string("40900201"));
  source->SetXData(x);
  auto target = Rect(2, 0, 3, 1, "0", 1);
  WriteCarriedAttributes(target, ReadCarriedAttributes(source));
  EXPECT_EQ(target->Layer(), "共有宗地");
  EXPECT_EQ(target->Color(), 5);
  EXPECT_EQ(RecordOf(target), (std::vector<std::string>{"SOUTH", "141101", "GISID", "40900201"}));
}

TEST_F(RegionEngineTest, ACurveThatMakesNoRegionLeavesNothingAndIsReported) {
  auto open = ms->AddLightWeightPolyline({0, 0, 10, 0, 10, 10});
  const int before = ms->Count();
  RegionEngine engine(doc);
  EXPECT_EQ(engine.MakeRegion(open), nullptr);
  EXPECT_EQ(ms->Count(), before);
  EXPECT_TRUE(engine.Working().empty());
  EXPECT_TRUE(PrintedHas("多段线 " + open->Handle() + " 不能生成面域（不是闭合的图形），保持原样。"));
  // A closed one that crosses itself is not called open.
  auto bow = ms->AddLightWeightPolyline({0, 0, 10, 10, 10, 0, 0, 10});
  bow->SetClosed(true);
  EXPECT_EQ(engine.MakeRegion(bow), nullptr);
  EXPECT_TRUE(PrintedHas("多段线 " + bow->Handle() + " 不能生成面域（图形自相交或没有面积），保持原样。"));
}

// The pass ends, says it is not sound, and leaves the region to the
// command, which discards it with the rest of its working regions.
TEST_F(RegionEngineTest, ARegionThatCannotBeExplodedIsReportedOnceAndThePassEnds) {
  doc->Layers().Add("锁定");
  auto curve = Rect(0, 0, 10, 10, "锁定");
  RegionEngine engine(doc);
  auto region = engine.MakeRegion(curve);
  ASSERT_TRUE(region);
  region->SetLayer("锁定");
  doc->Layers().Item("锁定")->SetLock(true);
  EXPECT_FALSE(engine.ExplodeJoinPass("SS1"));
  EXPECT_EQ(engine.Why(), "面域不能分解");
  EXPECT_FALSE(region->Erased());
  EXPECT_EQ(engine.Working(), (std::vector<std::string>{region->Handle()}));
  int reports = 0;
  for (const auto& line : Printed())
    reports += line.find("面域 " + region->Handle() + " 不能分解") != std::string::npos;
  EXPECT_EQ(reports, 1);
}

TEST_F(RegionEngineTest, ThePassTakesOnlyTheEnginesOwnRegions) {
  auto mine = Rect(0, 0, 10, 10);
  auto theirs = Rect(20, 0, 30, 10);
  auto before = ms->AddRegion({theirs}).front();
  RegionEngine engine(doc);
  ASSERT_TRUE(engine.MakeRegion(mine));
  engine.ExplodeJoinPass("SS1");
  EXPECT_FALSE(before->Erased());
  EXPECT_EQ(All("AcDbRegion").size(), 1u);
  ASSERT_EQ(engine.Made().size(), 1u);
  EXPECT_NEAR(engine.Made()[0]->Area(), 100, 1e-9);
  EXPECT_EQ(doc->SelectionSets().Item("SS1")->Count(), 1);
}

TEST_F(RegionEngineTest, ARefusedBooleanReturnsNothingAndKeepsTheRegionsForTheCaller) {
  auto a = Rect(0, 0, 10, 10);
  auto b = Rect(5, 0, 15, 10);
  RegionEngine engine(doc);
  auto ra = engine.MakeRegion(a);
  auto rb = engine.MakeRegion(b);
  ASSERT_TRUE(ra && rb);
  doc->Layers().Add("锁定");
  rb->SetLayer("锁定");
  doc->Layers().Item("锁定")->SetLock(true);
  EXPECT_EQ(engine.Intersect(rb, ra), nullptr);
  EXPECT_EQ(engine.Working().size(), 2u);
  doc->Layers().Item("锁定")->SetLock(false);
  engine.DiscardAll();
  EXPECT_TRUE(All("AcDbRegion").empty());
}

TEST_F(RegionEngineTest, AnEmptyIntersectionHasNoArea) {
  auto a = Rect(0, 0, 10, 10);
  auto b = Rect(10, 0, 20, 10);  // touches along an edge only
  RegionEngine engine(doc);
  auto ra = engine.MakeRegion(a);
  auto rb = engine.MakeRegion(b);
  auto left = engine.Intersect(rb, ra);
  ASSERT_TRUE(left);
  EXPECT_FALSE(RegionEngine::HasArea(left));
}

}  // namespace
}  // namespace dravik::parcel_geometry
