// Arcs and the arc parts of polylines replaced by chords.
#include "editing/arc_chords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "editing/editing_testutil.h"

namespace dravik::editing {
namespace {

using ::testing::ElementsAre;

constexpr double kPi = 3.14159265358979323846;

ArcValues Arc(double radius, double startAngle, double totalAngle) {
  const host::Point3 c = testsupport::At(0, 0);
  ArcValues a;
  a.center = c;
  a.radius = radius;
  a.startAngle = startAngle;
  a.totalAngle = totalAngle;
  a.start = {c.x + radius * std::cos(startAngle), c.y + radius * std::sin(startAngle), 0};
  a.end = {c.x + radius * std::cos(startAngle + totalAngle), c.y + radius * std::sin(startAngle + totalAngle), 0};
  return a;
}

TEST(ChordSteps, WorkedFigures) {
  struct Case {
    double radius, total, length;
    std::optional<int> steps;
  };
  for (const Case& c :
       {Case{10, 1, 0.5, 19}, Case{20, kPi / 2, 0.5, 62}, Case{10, 0.06, 0.5, 1},  // TA between t and 2t: one segment
        Case{10, 0.04, 0.5, std::nullopt},                                         // shorter than one step
        Case{10, 1, 0, std::nullopt}, Case{10, 1, -1, std::nullopt}})
    EXPECT_EQ(ChordSteps(Arc(c.radius, 0.3, c.total), c.length), c.steps) << c.radius << " " << c.total;
}

TEST(ChordVertices, StartOnArcEnd) {
  const ArcValues a = Arc(10, 0.3, 1);
  const auto v = ChordVertices(a, 19);
  ASSERT_EQ(v.size(), 40u);
  EXPECT_EQ(v[0], a.start.x);
  EXPECT_EQ(v[1], a.start.y);
  EXPECT_EQ(v[38], a.end.x);
  EXPECT_EQ(v[39], a.end.y);
  for (int k = 1; k < 19; ++k) {
    EXPECT_NEAR(std::hypot(v[2 * k] - a.center.x, v[2 * k + 1] - a.center.y), 10, 1e-9);
    const double angle = std::atan2(v[2 * k + 1] - a.center.y, v[2 * k] - a.center.x);
    EXPECT_NEAR(angle, 0.3 + k * (1.0 / 19), 1e-9);  // atan2 at survey coordinates
  }
}

class ArcChordTest : public EditingTest {
 protected:
  host::EntityPtr ArcAt(double dx, double radius, double start, double total) {
    const host::Point3 c = At(dx, 0);
    return ms->AddArc(c, radius, start, start + total);
  }
  void Run(cad::Answer length = cad::Answer::EnterKey()) {
    user.Queue({Everything(), length});
    ArcsToChords();
  }
  static void Dress(const host::EntityPtr& e) {
    e->SetColor(3);
    e->SetLayer("SXSS");
    e->SetLinetype("CONTINUOUS");
    Code(e, "SOUTH", "186400");
  }
  void ExpectDressed(const host::EntityPtr& e) {
    EXPECT_EQ(e->Color(), 3);
    EXPECT_EQ(e->Layer(), "SXSS");
    const auto x = e->GetXData("");
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(host::VarToString(x.values[1]), "186400");
  }
};

TEST_F(ArcChordTest, LongArcBecomesADressedChordPolylineAndAnEqualOneStays) {
  doc->Layers().Add("SXSS");
  auto arc = ArcAt(0, 10, 0.3, 1);
  Dress(arc);
  auto exact = ArcAt(100, 10, 0, 0.05);  // 0.5 long: not longer than L
  Run();
  EXPECT_TRUE(Gone(arc));
  EXPECT_FALSE(Gone(exact));
  const auto chords = All("AcDbPolyline");
  ASSERT_EQ(chords.size(), 1u);
  EXPECT_EQ(chords[0]->Coordinates().size(), 40u);
  ExpectDressed(chords[0]);
  EXPECT_THAT(Prompts(), ElementsAre("选择对象:", "请输入指定长度<0.5米>:"));
}

TEST_F(ArcChordTest, QuarterCircleWithTypedLength) {
  auto arc = ArcAt(0, 20, 0, kPi / 2);
  Run(cad::Answer::Typed("0.5"));
  EXPECT_TRUE(Gone(arc));
  ASSERT_EQ(CountOf("AcDbPolyline"), 1);
  EXPECT_EQ(All("AcDbPolyline")[0]->Coordinates().size(), 2u * 63);
}

TEST_F(ArcChordTest, PolylineWithALongArcPartIsJoinedAgainDressed) {
  doc->Layers().Add("SXSS");
  // three straight segments and one half circle of radius 5 closing the shape
  const auto a = At(0, 0), b = At(20, 0), c = At(20, 10), d = At(0, 10);
  auto pl = ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y});
  pl->SetBulge(3, 1.0);  // d -> a: half circle
  pl->SetClosed(true);
  Dress(pl);
  const int before = ms->Count();
  Run();
  EXPECT_TRUE(Gone(pl));
  EXPECT_EQ(ms->Count(), before);  // one joined polyline, no pieces
  const auto joined = All("AcDbPolyline");
  ASSERT_EQ(joined.size(), 1u);
  ExpectDressed(joined[0]);
  const auto v = joined[0]->Coordinates();
  EXPECT_GT(v.size(), 2u * 30);
  for (std::size_t i = 0; i + 1 < v.size(); i += 2)
    EXPECT_TRUE((v[i] >= a.x - 5 - 1e-6) && v[i] <= b.x + 1e-6 && v[i + 1] >= a.y - 1e-6 && v[i + 1] <= d.y + 1e-6);
  EXPECT_EQ(CountOf("AcDbArc"), 0);
  EXPECT_EQ(CountOf("AcDbLine"), 0);
}

TEST_F(ArcChordTest, PolylineWithShortArcsOnlyIsJoinedInTheSameShape) {
  const auto a = At(0, 0), b = At(0.3, 0), c = At(5, 0);
  auto pl = ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y, c.x, c.y});
  pl->SetBulge(0, 0.2);
  Run();
  EXPECT_TRUE(Gone(pl));
  const auto joined = All("AcDbPolyline");
  ASSERT_EQ(joined.size(), 1u);
  const auto v = joined[0]->Coordinates();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(std::abs(joined[0]->GetBulge(0)) + std::abs(joined[0]->GetBulge(1)), 0.2, 1e-9);
}

TEST_F(ArcChordTest, PolylineWithoutArcsAndOldStylePolylinesStay) {
  auto straight = Polyline("a");
  auto old = ms->AddPolyline({At(0, 50).x, At(0, 50).y, 0, At(9, 50).x, At(9, 50).y, 0, At(9, 59).x, At(9, 59).y, 0});
  old->SetBulge(0, 1);
  const int before = ms->Count();
  Run();
  EXPECT_FALSE(Gone(straight));
  EXPECT_FALSE(Gone(old));
  EXPECT_EQ(ms->Count(), before);
  EXPECT_FALSE(session->ActiveState()->selectionSets.empty());
}

TEST_F(ArcChordTest, CancelledOrNonPositiveLengthChangesNothing) {
  auto arc = ArcAt(0, 10, 0, 1);
  for (auto answer : {cad::Answer::EscKey(), cad::Answer::Typed("0"), cad::Answer::Typed("-1")}) Run(answer);
  EXPECT_FALSE(Gone(arc));
  EXPECT_EQ(CountOf("AcDbPolyline"), 0);
}

TEST_F(ArcChordTest, EscBetweenEntitiesKeepsTheDoneOnes) {
  auto first = ArcAt(0, 10, 0, 1);
  auto second = ArcAt(100, 10, 0, 1);
  ui.keys.PressEscAtPoll(2);
  user.Queue({cad::Answer::HandleSel({first->Handle(), second->Handle()}), cad::Answer::EnterKey()});
  ArcsToChords();
  EXPECT_TRUE(Gone(first));
  EXPECT_FALSE(Gone(second));
}

}  // namespace
}  // namespace dravik::editing

namespace dravik::editing {
namespace {

TEST_F(ArcChordTest, PolylineOfLongArcsOnlyIsJoinedAgain) {
  // two half circles of radius 5: every part becomes a chord polyline
  const auto a = At(0, 0), b = At(10, 0);
  auto pl = ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y});
  pl->SetBulge(0, 1.0);
  pl->SetBulge(1, 1.0);
  pl->SetClosed(true);
  Run();
  EXPECT_TRUE(Gone(pl));
  const auto joined = All("AcDbPolyline");
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_GT(joined[0]->Coordinates().size(), 2u * 50);
  EXPECT_EQ(CountOf("AcDbArc"), 0);
}

}  // namespace
}  // namespace dravik::editing

namespace dravik::editing {
namespace {

TEST_F(ArcChordTest, PolylineOnALockedLayerStaysAsItIs) {
  const auto a = At(0, 0), b = At(10, 0);
  auto pl = ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y, b.x, b.y + 10});
  pl->SetBulge(0, 1.0);
  pl->SetLayer(doc->Layers().Add("locked")->Name());
  doc->Layers().Item("locked")->SetLock(true);
  const int before = ms->Count();
  Run();
  EXPECT_FALSE(Gone(pl));
  EXPECT_EQ(Fresh(pl)->GetBulge(0), 1.0);
  EXPECT_EQ(ms->Count(), before) << "no pieces or chords left over";
}

}  // namespace
}  // namespace dravik::editing
