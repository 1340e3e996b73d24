// Leader coordinate labels at polyline vertices and crossed coordinate
// notes at picked points.
#include "cass_aids/coordinate_notes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cass_aids/cass_aids_testutil.h"

namespace dravik::cass_aids {
namespace {

using ::testing::ElementsAre;

// ---- the leader label's layout ------------------------------------------------------------

TEST(LayoutLeaderLabel, FourQuadrantsAtScale500) {
  // x = 500000.123 writes ten characters: a tail of 14 at k = 1.
  const double x = 500000.123, y = 2500000.456;
  struct Case {
    double px, py;
    double tailEnd, textStart;
  };
  const Case cases[] = {
      {x + 5, y + 5, x + 5 + 14, x + 5},       // upper right
      {x + 5, y - 5, x + 5 + 14, x + 5},       // lower right
      {x - 5, y + 5, x - 5 - 14, x - 5 - 14},  // upper left
      {x - 5, y - 5, x - 5 - 14, x - 5 - 14},  // lower left
  };
  for (const Case& c : cases) {
    const LeaderLabel l = LayoutLeaderLabel(x, y, c.px, c.py, 1);
    EXPECT_EQ(l.leader, (std::vector<double>{x, y, 0, c.px, c.py, 0, c.tailEnd, c.py, 0}));
    EXPECT_EQ(l.northAt, (host::Point3{c.textStart, c.py + 1, 0}));
    EXPECT_EQ(l.eastAt, (host::Point3{c.textStart, c.py - 2.4, 0}));
    EXPECT_DOUBLE_EQ(l.height, 1.2);
  }
  const LeaderLabel l = LayoutLeaderLabel(x, y, x + 5, y + 5, 2);  // 1:1000
  EXPECT_EQ(l.north, "X=2500000.456");                             // the north text carries the drawing y
  EXPECT_EQ(l.east, "Y=500000.123");
  EXPECT_DOUBLE_EQ(l.height, 2.4);
  EXPECT_DOUBLE_EQ(l.leader[6], x + 5 + 28);
}

// ---- 标线坐标 [引线式] -------------------------------------------------------------------

class LeaderNotesTest : public CassAidsTest {
 protected:
  void SetUp() override {
    CassAidsTest::SetUp();
    const host::Point3 a = At(0.1234, 0.5), b = At(50, 20.25);
    pl = ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y});
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& t : All("AcDbText")) out.push_back(t->TextString());
    return out;
  }
  host::EntityPtr pl;
};

TEST_F(LeaderNotesTest, EveryVertexLabelledAndGrouped) {
  user.Queue({cad::Answer::Pick(pl->Handle()), cad::Answer::Typed("500"), cad::Answer::AtPoint(At(10, 10)),
              cad::Answer::AtPoint(At(40, 10))});
  Run("FCK_CASS编图_坐标注记引线式");
  EXPECT_THAT(Texts(), ElementsAre("X=2500000.500", "Y=500000.123", "X=2500020.250", "Y=500050.000"));
  EXPECT_EQ(All("AcDbCircle").size(), 0u);  // the markers are gone
  const auto leaders = All("AcDb2dPolyline");
  ASSERT_EQ(leaders.size(), 2u);
  // The second pick lies left of its vertex: the tail runs left.
  const double tail = 14;
  EXPECT_EQ(leaders[1]->Coordinates(), (std::vector<double>{At(50, 20.25).x, At(50, 20.25).y, 0, At(40, 10).x,
                                                            At(40, 10).y, 0, At(40, 10).x - tail, At(40, 10).y, 0}));
  for (int i = 0; i < ms->Count(); ++i) EXPECT_EQ(ms->Item(i)->Layer(), i == 0 ? "0" : "ZB_ZJ");
  EXPECT_EQ(doc->ActiveLayer()->Name(), "ZB_ZJ");
  ASSERT_EQ(doc->Groups().Count(), 1);
  EXPECT_EQ(doc->Groups().Item(0)->Count(), 6);
  EXPECT_THAT(Prompts(), ElementsAre("选择多义线：", "请输入比例尺分母：", "注记位置：", "注记位置："));
}

TEST_F(LeaderNotesTest, EscAtAPositionKeepsTheLabelsDoneAndNoMarker) {
  user.Queue({cad::Answer::Pick(pl->Handle()), cad::Answer::Typed("1000"), cad::Answer::AtPoint(At(10, 10)),
              cad::Answer::EscKey()});
  Run("FCK_CASS编图_坐标注记引线式");
  EXPECT_THAT(Texts(), ElementsAre("X=2500000.500", "Y=500000.123"));
  EXPECT_EQ(All("AcDbText")[0]->Height(), 2.4);
  EXPECT_EQ(All("AcDbCircle").size(), 0u);
  ASSERT_EQ(doc->Groups().Count(), 1);
  EXPECT_EQ(doc->Groups().Item(0)->Count(), 3);
}

TEST_F(LeaderNotesTest, NothingDrawnForOtherPicksOrNoScale) {
  auto line = ms->AddLine(At(0, 0), At(5, 5));
  user.Queue({cad::Answer::Pick(line->Handle()),                         // no lightweight polyline
              cad::Answer::EscKey(),                                     // no pick
              cad::Answer::Pick(pl->Handle()), cad::Answer::EnterKey(),  // no scale
              cad::Answer::Pick(pl->Handle()), cad::Answer::Typed("0")});
  for (int i = 0; i < 4; ++i) Run("FCK_CASS编图_坐标注记引线式");
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(doc->Groups().Count(), 0);
}

// The command is one step: U takes back its labels with their layer and
// their group, and the drawing saved holds no group (ezdxf agrees).
TEST_F(LeaderNotesTest, UTakesBackTheLabelsWithTheirGroup) {
  const int before = Count();
  user.Queue({cad::Answer::Pick(pl->Handle()), cad::Answer::Typed("500"), cad::Answer::AtPoint(At(10, 10)),
              cad::Answer::EscKey()});
  Run("FCK_CASS编图_坐标注记引线式");
  ASSERT_EQ(doc->Groups().Count(), 1);
  doc->SendCommand("_u\r");
  EXPECT_EQ(doc->Groups().Count(), 0);
  EXPECT_EQ(Count(), before);
  EXPECT_FALSE(HasLayer("ZB_ZJ"));
  const testsupport::TempDir dir;
  SaveDxf(dir / "notes.dxf");
  int status = 0;
  EXPECT_EQ(testsupport::RunOracle(DRAVIK_SOURCE_DIR "/cad/testdata/ezdxf_objects.py", {(dir / "notes.dxf").string()},
                                   &status, true),
            "blocks [] groups [] images []\n");
}

// ---- 坐标注记 [纵横式] -------------------------------------------------------------------

class CrossNotesTest : public CassAidsTest {};

TEST_F(CrossNotesTest, EastAcrossNorthUpwardUntilXIsZero) {
  doc->Layers().Add("tk");
  doc->TextStyles().Add("hz");
  doc->SetVariable("osmode", std::int32_t{37});
  user.Queue({cad::Answer::AtPoint(At(1.5, 2.25, 3)), cad::Answer::AtPoint({0, 77, 0})});
  Run("FCK_CASS编图_坐标注记纵横式");
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->TextString(), " Y 500001.5");
  EXPECT_EQ(texts[1]->TextString(), " X 2500002.25");
  EXPECT_EQ(texts[0]->InsertionPoint(), At(2.5, 2.25, 3));  // k = 1: USERR1 unset reads as 500
  EXPECT_DOUBLE_EQ(texts[0]->Height(), 1.2);
  EXPECT_NEAR(texts[1]->Rotation(), 1.5708, 1e-12);
  EXPECT_NEAR(texts[1]->InsertionPoint().x, At(1.5 + 1.5, 0).x, 1e-3);
  EXPECT_NEAR(texts[1]->InsertionPoint().y, At(0, 2.25 + 1).y, 1e-3);
  for (const auto& t : texts) {
    EXPECT_EQ(t->Layer(), "tk");
    EXPECT_EQ(t->StyleName(), "hz");
    EXPECT_EQ(t->Color(), 7);
  }
  EXPECT_EQ(host::VarToDouble(doc->GetVariable("osmode")), 37);  // the user's snaps come back
  EXPECT_THAT(Prompts(), ElementsAre("\r\n注记的位置:", "\r\n注记的位置:"));
}

TEST_F(CrossNotesTest, ScaleFromUserr1AndMissingLayerOrStyle) {
  doc->SetVariable("userr1", 1000.0);
  doc->SetVariable("osmode", std::int32_t{5});
  user.Queue({cad::Answer::AtPoint(At(0.125, 0)), cad::Answer::EscKey()});
  Run("FCK_CASS编图_坐标注记纵横式");
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_DOUBLE_EQ(texts[0]->Height(), 2.4);
  EXPECT_EQ(texts[0]->InsertionPoint(), At(2.125, 0));
  // No layer "tk" and no style "hz": those steps are skipped, the colour is set.
  EXPECT_EQ(texts[0]->Layer(), "0");
  EXPECT_EQ(texts[0]->Color(), 7);
  EXPECT_EQ(host::VarToDouble(doc->GetVariable("osmode")), 5);  // after Esc too
}

}  // namespace
}  // namespace dravik::cass_aids
