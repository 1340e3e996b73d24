// Polyline reversal, point/block and circle/point conversions, the polyline
// editor's decurve and spline fit, and constant widths.
#include "editing/form_conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editing/editing_testutil.h"

namespace dravik::editing {
namespace {

using ::testing::ElementsAre;

class ConversionTest : public EditingTest {
 protected:
  std::vector<double> Bulges(const host::EntityPtr& e) const {
    std::vector<double> out;
    const auto f = Fresh(e);
    const int n = static_cast<int>(f->Coordinates().size()) / (f->ObjectName() == "AcDbPolyline" ? 2 : 3);
    for (int i = 0; i < n; ++i) out.push_back(f->GetBulge(i));
    return out;
  }
  void BlockGc() { doc->Blocks().Add({0, 0, 0}, "gc200")->AddCircle({0, 0, 0}, 1); }
};

// ---- 线型换向 -----------------------------------------------------------------------

TEST(Reversal, VerticesAndBulgesKeepEverySegmentsArc) {
  EXPECT_EQ(ReversedVertices({1, 2, 3, 4, 5, 6}, 2), (std::vector<double>{5, 6, 3, 4, 1, 2}));
  EXPECT_EQ(ReversedVertices({1, 2, 3, 4, 5, 6}, 3), (std::vector<double>{4, 5, 6, 1, 2, 3}));
  // open A -> B -> C, first segment an arc: C -> B -> A, the arc second
  EXPECT_EQ(ReversedBulges({0.5, 0, 0}), (std::vector<double>{0, -0.5, 0}));
  // closed with an arc as closing segment
  EXPECT_EQ(ReversedBulges({0.1, 0.2, 0.3, 0.4}), (std::vector<double>{-0.3, -0.2, -0.1, -0.4}));
  EXPECT_TRUE(ReversedBulges({}).empty());
}

TEST_F(ConversionTest, ReversedPolylinesDrawTheSameAndTwiceGivesThemBack) {
  const auto a = At(0, 0), b = At(10, 0), c = At(10, 10), d = At(0, 10);
  auto open = ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y, c.x, c.y});
  open->SetBulge(0, 0.5);
  auto closed = ms->AddLightWeightPolyline({a.x, a.y + 50, b.x, b.y + 50, c.x, c.y + 50, d.x, d.y + 50});
  closed->SetClosed(true);
  closed->SetBulge(3, -0.25);
  closed->SetBulge(1, 0.3);
  auto heavy = ms->AddPolyline({a.x, a.y + 100, 1, b.x, b.y + 100, 2, c.x, c.y + 100, 3});
  heavy->SetBulge(0, 0.4);
  auto three = ms->Add3DPoly({a.x, a.y + 150, 0, b.x, b.y + 150, 5});
  host::Point3 lo0, hi0;
  open->GetBoundingBox(lo0, hi0);
  user.Queue({Everything(), Everything()});
  ReversePolylines();
  EXPECT_EQ(Fresh(open)->Coordinates(), (std::vector<double>{c.x, c.y, b.x, b.y, a.x, a.y}));
  EXPECT_EQ(Bulges(open), (std::vector<double>{0, -0.5, 0}));
  host::Point3 lo1, hi1;
  Fresh(open)->GetBoundingBox(lo1, hi1);
  EXPECT_NEAR(lo1.x, lo0.x, 1e-9);
  EXPECT_NEAR(lo1.y, lo0.y, 1e-9);
  EXPECT_NEAR(hi1.x, hi0.x, 1e-9);
  EXPECT_NEAR(hi1.y, hi0.y, 1e-9);
  EXPECT_EQ(Bulges(closed), (std::vector<double>{0, -0.3, 0, 0.25}));
  EXPECT_EQ(Fresh(heavy)->Coordinates(),
            (std::vector<double>{c.x, c.y + 100, 3, b.x, b.y + 100, 2, a.x, a.y + 100, 1}));
  EXPECT_EQ(Bulges(heavy), (std::vector<double>{0, -0.4, 0}));
  EXPECT_EQ(Fresh(three)->Coordinates(), (std::vector<double>{a.x, a.y + 150, 0, b.x, b.y + 150, 5}));
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "处理完成！");
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");

  ReversePolylines();
  EXPECT_EQ(Fresh(open)->Coordinates(), (std::vector<double>{a.x, a.y, b.x, b.y, c.x, c.y}));
  EXPECT_EQ(Bulges(open), (std::vector<double>{0.5, 0, 0}));
  EXPECT_EQ(Bulges(closed), (std::vector<double>{0, 0.3, 0, -0.25}));
}

TEST_F(ConversionTest, ReversalWithNothingSelectedStillSaysDone) {
  user.Queue(cad::Answer::EscKey());
  ReversePolylines();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "处理完成！");
}

// ---- 点<->块 ------------------------------------------------------------------------

TEST_F(ConversionTest, PointsBecomeBlockReferencesOnTheGround) {
  BlockGc();
  auto p = Point("kzd", 1, 2, 5);
  user.Queue({cad::Answer::Typed(" 1 "), cad::Answer::Typed("gc200"), cad::Answer::Typed("2"), Everything()});
  PointsAndBlocks();
  EXPECT_TRUE(Gone(p));
  const auto refs = All("AcDbBlockReference");
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->InsertionPoint(), At(1, 2, 0));
  EXPECT_EQ(refs[0]->Name(), "gc200");
  EXPECT_EQ(refs[0]->XScaleFactor(), 2);
  EXPECT_EQ(refs[0]->ZScaleFactor(), 1);
  EXPECT_THAT(Prompts(), ElementsAre("1-点转块/2-块转点/:", "块名:", "块缩放比例:", "选择对象:"));
}

TEST_F(ConversionTest, BlockReferencesBecomePoints) {
  BlockGc();
  auto ref = ms->InsertBlock(At(3, 4, 7), "gc200", 1, 1, 1, 0);
  auto other = Point("kzd", 50, 50);
  user.Queue({cad::Answer::Typed("2"), cad::Answer::Typed("gc200"), Everything()});
  PointsAndBlocks();
  EXPECT_TRUE(Gone(ref));
  const auto points = All("AcDbPoint");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1]->Coordinates(), (std::vector<double>{At(3, 4).x, At(3, 4).y, 0}));
  EXPECT_FALSE(Gone(other));
}

TEST_F(ConversionTest, PointsStayWithoutTheBlockOrAScale) {
  BlockGc();
  auto p = Point("kzd");
  user.Queue({cad::Answer::Typed("1"), cad::Answer::Typed("nosuch"), cad::Answer::Typed("1"),  // no such block
              cad::Answer::Typed("1"), cad::Answer::Typed("gc200"), cad::Answer::EscKey(),     // scale cancelled
              cad::Answer::Typed("1"), cad::Answer::Typed("gc200"), cad::Answer::Typed("0"),   // scale 0
              cad::Answer::Typed("3"), cad::Answer::EscKey()});
  for (int i = 0; i < 5; ++i) PointsAndBlocks();
  EXPECT_FALSE(Gone(p));
  EXPECT_EQ(CountOf("AcDbBlockReference"), 0);
  EXPECT_EQ(SetCount("text"), 0);  // answer 3 recreated the set and did nothing else
  EXPECT_EQ(Printed().front(), "图中没有块nosuch！");
}

// ---- 圆<->点 ------------------------------------------------------------------------

TEST_F(ConversionTest, CirclesAndPointsTurnIntoEachOther) {
  auto circle = Circle("a", 5, 6, 2);
  user.Queue({cad::Answer::Typed("1"), Everything()});
  CirclesAndPoints();
  EXPECT_TRUE(Gone(circle));
  auto points = All("AcDbPoint");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0]->Coordinates(), (std::vector<double>{At(5, 6).x, At(5, 6).y, 0}));

  user.Queue({cad::Answer::Typed("2"), cad::Answer::Typed("3"), Everything()});
  CirclesAndPoints();
  EXPECT_EQ(CountOf("AcDbPoint"), 0);
  auto circles = All("AcDbCircle");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0]->Center(), At(5, 6));
  EXPECT_EQ(circles[0]->Radius(), 3);
  EXPECT_THAT(Prompts(), ElementsAre("1-圆转点/2-点转圆/:", "选择对象:", "1-圆转点/2-点转圆/:", "半径:", "选择对象:"));
}

TEST_F(ConversionTest, PointsStayWithoutARadiusAndEmptyAnswerEnds) {
  auto p = Point("a", 0, 0, 5);
  user.Queue({cad::Answer::Typed("2"), cad::Answer::EscKey(), cad::Answer::EnterKey()});
  CirclesAndPoints();
  CirclesAndPoints();
  EXPECT_FALSE(Gone(p));
  EXPECT_THAT(Prompts(), ElementsAre("1-圆转点/2-点转圆/:", "半径:", "1-圆转点/2-点转圆/:"));
}

// ---- 曲线->直线, 直线->曲线 ---------------------------------------------------------------

TEST_F(ConversionTest, OneEditorCommandLinePerPolyline) {
  auto a = Polyline("a"), b = Polyline("a", 20), c = Polyline("a", 40);
  user.Queue({cad::Answer::HandleSel({a->Handle()}), cad::Answer::HandleSel({a->Handle(), b->Handle(), c->Handle()})});
  auto expr = [](const host::EntityPtr& e) { return "(handent \"" + e->Handle() + "\")"; };
  const std::string ea = expr(a), eb = expr(b), ec = expr(c);
  CurveLineConversion(0);
  CurveLineConversion(1);
  EXPECT_THAT(Sent(), ElementsAre("_PEDIT\r" + ea + "\rd\r\r", "_PEDIT\r" + ea + "\rs\r\r", "_PEDIT\r" + eb + "\rs\r\r",
                                  "_PEDIT\r" + ec + "\rs\r\r"));
  EXPECT_EQ(Printed().back(), "已完成操作!");
}

// ---- 修改线宽度 ---------------------------------------------------------------------

TEST_F(ConversionTest, WidthDefaultsFromTheScaleAndZeroIsAnAnswer) {
  doc->SetVariable("USERR1", 1000.0);
  auto a = Polyline("a");
  a->SetLineweight(30);
  user.Queue({Everything(), cad::Answer::EnterKey(), Everything(), cad::Answer::Typed("0")});
  SetPolylineWidth();
  EXPECT_DOUBLE_EQ(Fresh(a)->ConstantWidth(), 0.4);
  EXPECT_EQ(Fresh(a)->Lineweight(), 0);
  EXPECT_EQ(Printed().back(), "已修改线型宽度为：0.4");
  SetPolylineWidth();
  EXPECT_EQ(Fresh(a)->ConstantWidth(), 0);
  EXPECT_EQ(Printed().back(), "已修改线型宽度为：0");
  EXPECT_DOUBLE_EQ(DefaultWidth(500), 0.2);
  EXPECT_DOUBLE_EQ(DefaultWidth(2000), 0.8);
  EXPECT_EQ(DefaultWidth(0), 0);
}

TEST_F(ConversionTest, WidthWithNothingSelectedAsksNothing) {
  Line("a");
  user.Queue(Everything());
  SetPolylineWidth();
  EXPECT_THAT(Prompts(), ElementsAre("选择对象:"));
  EXPECT_EQ(Printed().back(), "没有选择任何线型！");
}

}  // namespace
}  // namespace dravik::editing

namespace dravik::editing {
namespace {}  // namespace
}  // namespace dravik::editing
