#include "terrain/elevation_offset.h"

#include <gmock/gmock.h>

#include "terrain/elevation.h"
#include "terrain/terrain_testutil.h"

namespace dravik::terrain {
namespace {

using cad::Answer;

TEST(ElevationOffsetRules, ShiftedTextAndBand) {
  EXPECT_EQ(ShiftedAnnotation("56.20", 1.5), "57.70");
  EXPECT_EQ(ShiftedAnnotation("10", -0.25), "9.75");
  EXPECT_EQ(ShiftedAnnotation("12.5", 0), "12.50");
  EXPECT_EQ(ShiftedAnnotation("0.00", 2), "2.00");
  EXPECT_FALSE(ShiftedAnnotation("高程", 1.5)) << "a text that is no height is left alone";
  for (double e : {150.0, 169.99}) EXPECT_TRUE(InColouringBand(e)) << e;
  for (double e : {149.99, 170.0}) EXPECT_FALSE(InColouringBand(e)) << e;
}

class ElevationOffsetTest : public TerrainTest {};

TEST_F(ElevationOffsetTest, PointsMoveAndAnnotationsShowTheNewValue) {
  auto point = Insert("gc200", "GCD", 0, 0, 56.2);
  auto annotation = Text("GCD", "56.20", 1, 0);
  Fresh(annotation)->SetInsertionPoint(At(1, 0, 56.2));
  auto other = Insert("gc200", "laheight", 10, 0, 20);
  auto word = Text("laheight", "高程", 11, 0);
  auto line = Line("GCD", At(20, 0), At(21, 0));
  auto drawingPoint = Point("GCD", 30, 0, 3);
  auto elsewhere = Text("DGX", "5.00", 40, 0);
  WillSelect({point, annotation, other, word, line, drawingPoint, elsewhere});
  user.Queue(Answer::Typed("1.5"));

  OffsetElevations();

  EXPECT_EQ(Fresh(point)->InsertionPoint(), At(0, 0, 57.7));
  EXPECT_EQ(Fresh(other)->InsertionPoint(), At(10, 0, 21.5));
  EXPECT_EQ(Fresh(annotation)->TextString(), "57.70");
  EXPECT_EQ(Fresh(annotation)->Color(), kDoneColor);
  EXPECT_DOUBLE_EQ(Fresh(annotation)->InsertionPoint().z, 56.2) << "the text itself does not move";
  EXPECT_EQ(Fresh(word)->TextString(), "高程");
  EXPECT_EQ(Fresh(word)->Color(), host::kColorByLayer);
  EXPECT_EQ(Fresh(line)->StartPoint(), At(20, 0));
  EXPECT_EQ(Fresh(drawingPoint)->Coordinates()[2], 3);
  EXPECT_EQ(Fresh(elsewhere)->TextString(), "5.00") << "other layers cannot be picked";
  EXPECT_THROW(doc->SelectionSets().Item("text"), host::HostError);
}

TEST_F(ElevationOffsetTest, NothingPickedOrQuestionCancelledChangesNothing) {
  auto annotation = Text("GCD", "56.20", 1, 0);
  user.Queue(Answer::EscKey());  // the selection
  OffsetElevations();
  EXPECT_TRUE(Prompts().size() == 1u);
  WillSelect({annotation});
  user.Queue(Answer::EnterKey());  // the difference
  OffsetElevations();
  EXPECT_EQ(Fresh(annotation)->TextString(), "56.20");
  EXPECT_NO_THROW(doc->SelectionSets().Item("text")) << "a run that ended early leaves its set";
}

TEST_F(ElevationOffsetTest, PolylinesInTheBandTurnYellow) {
  struct Case {
    double elevation;
    bool yellow;
  };
  host::Entities picked;
  std::vector<bool> expected;
  double dx = 0;
  for (const Case& c : {Case{150, true}, Case{169.99, true}, Case{149.99, false}, Case{170, false}}) {
    auto pl = Lw("DGX", {dx, 0, dx + 5, 5});
    pl->SetElevation(c.elevation);
    picked.push_back(pl);
    expected.push_back(c.yellow);
    dx += 10;
  }
  auto spatial = ms->Add3DPoly({At(50, 0).x, At(50, 0).y, 160, At(55, 0).x, At(55, 0).y, 160});
  picked.push_back(spatial);
  expected.push_back(false);
  WillSelect(picked);

  ColourContoursInBand();

  for (std::size_t i = 0; i < picked.size(); ++i) EXPECT_EQ(Fresh(picked[i])->Color() == 2, expected[i]) << i;
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(ElevationOffsetTest, EscStopsTheColouringWithItsBox) {
  auto a = Lw("DGX", {0, 0, 5, 5});
  auto b = Lw("DGX", {10, 0, 15, 5});
  a->SetElevation(160);
  b->SetElevation(160);
  WillSelect({a, b});
  EscAtPoll(2);
  ColourContoursInBand();
  EXPECT_EQ(Fresh(a)->Color(), 2);
  EXPECT_EQ(Fresh(b)->Color(), host::kColorByLayer);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "被用户中断！");
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Critical);
}

}  // namespace
}  // namespace dravik::terrain
