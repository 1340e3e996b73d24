// Settlement annotation review: one text at a time, its marker, the
// answers D, M, N (Enter), Q and the layer hand-over.
#include "annotation/settlement_review.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "annotation/annotation_testutil.h"

namespace dravik::annotation {
namespace {

using ::testing::ElementsAre;

// Blanks are trimmed and case is folded, but the whole word must match: "dd" becomes "DD", not
// "D", and "jmd1" gets no layer although it begins with "jmd".
TEST(ReviewAnswer, BlankIsNAndCaseDoesNotCount) {
  EXPECT_EQ(NormaliseReviewAnswer(""), "N");
  EXPECT_EQ(NormaliseReviewAnswer("  "), "N");
  EXPECT_EQ(NormaliseReviewAnswer("d"), "D");
  EXPECT_EQ(NormaliseReviewAnswer("dd"), "DD");
  EXPECT_EQ(HandOverLayer(" Jmd "), "居注");
  EXPECT_EQ(HandOverLayer("YZH"), "阳注");
  EXPECT_EQ(HandOverLayer("jmd1"), std::nullopt);
}

class ReviewTest : public AnnotationTest {
 protected:
  // Every circle in the drawing counts as a marker, so a test that draws a circle of its own would
  // upset these counts.
  host::Entities Markers() const { return All("AcDbCircle"); }
};

TEST_F(ReviewTest, AnswersActOnTheirText) {
  struct Case {
    const char* layer;
    const char* typed;  // nullptr: Enter
    bool erased;
    const char* layerAfter;
    bool markerStays;
  };
  // Enter and N both hand the text over to the new layer. "X" and "DD" are no known answers: the
  // text keeps its layer and the marker stays.
  const Case cases[] = {
      {"jmd", nullptr, false, "居注", false}, {"jmd", "n", false, "居注", false}, {"YZH", "N", false, "阳注", false},
      {"Jmd", "N", false, "居注", false},     {"jmd", "d", true, "jmd", false},   {"jmd", "X", false, "jmd", true},
      {"jmd", "DD", false, "jmd", true},
  };
  for (const Case& c : cases) {
    // The "X" row leaves its marker in the drawing. Without this the "DD" row after it would count
    // two circles instead of one.
    for (const auto& m : Markers()) m->Delete();
    auto t = Text(c.layer, "花园", 0, 0);
    WillSelect({t});
    user.Queue(c.typed ? cad::Answer::Typed(c.typed) : cad::Answer::EnterKey());
    ReviewSettlementAnnotation();
    SCOPED_TRACE(std::string(c.layer) + " " + (c.typed ? c.typed : "Enter"));
    EXPECT_EQ(t->Erased(), c.erased);
    // An erased text is not asked for its layer or colour, so layerAfter of the "d" row is never
    // compared. Every text that survives has colour 5, whatever the answer was.
    if (!c.erased) {
      EXPECT_EQ(t->Layer(), c.layerAfter);
      EXPECT_EQ(t->Color(), 5);
    }
    EXPECT_EQ(Markers().size(), c.markerStays ? 1u : 0u);
  }
}

TEST_F(ReviewTest, MarkerAndZoomAtTheLowerLeftCornerOnZeroElevation) {
  // The elevation of 6 gives the check of the marker's centre its point: the circle must lie at z
  // 0, not at the text's own height.
  auto t = ms->AddText("新村", At(10, 20, 6), 3);
  doc->Layers().Add("jmd");
  t->SetLayer("jmd");
  host::Point3 lower, upper;
  t->GetBoundingBox(lower, upper);
  WillSelect({t});
  // An unknown answer leaves the marker standing, so there is still a circle to measure after the
  // review.
  user.Queue(cad::Answer::Typed("X"));
  ReviewSettlementAnnotation();
  const auto markers = Markers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->Center(), (host::Point3{lower.x, lower.y, 0}));
  EXPECT_DOUBLE_EQ(markers[0]->Radius(), 0.1);
  EXPECT_EQ(markers[0]->Color(), 2);
  const auto state = session->ActiveState();
  EXPECT_NEAR(state->viewCenter.x, lower.x, 1e-6);
  EXPECT_NEAR(state->viewCenter.y, lower.y, 1e-6);
  EXPECT_NEAR(state->viewHeight, 40, 1e-6);
  EXPECT_THAT(Prompts(), ElementsAre(::testing::_, kReviewQuestion));
}

TEST_F(ReviewTest, MoveStartsTheHostsMoveThenHandsOver) {
  auto t = Text("jmd", "花园", 0, 0);
  WillSelect({t});
  // "m" answers the review's question; the two points are then taken by the host's move as base
  // point and destination, which shifts the text by (5, 7).
  user.Queue({cad::Answer::Typed("m"), cad::Answer::AtPoint(At(0, 0)), cad::Answer::AtPoint(At(5, 7))});
  ReviewSettlementAnnotation();
  // The handle picks out just this text, and the last, empty return closes the move's object
  // selection, so that its next prompt is for the base point.
  EXPECT_THAT(Sent(), ElementsAre("move\r(handent \"" + t->Handle() + "\")\r\r"));
  EXPECT_NEAR(t->InsertionPoint().x, At(5, 7).x, 1e-9);
  EXPECT_NEAR(t->InsertionPoint().y, At(5, 7).y, 1e-9);
  EXPECT_EQ(t->Layer(), "居注");
  EXPECT_TRUE(Markers().empty());
}

TEST_F(ReviewTest, QuitOnTheFirstLeavesTheOthersUntouched) {
  auto a = Text("jmd", "一", 0, 0);
  auto b = Text("jmd", "二", 50, 0);
  auto c = Text("yzh", "三", 100, 0);
  WillSelect({a, b, c});
  user.Queue(cad::Answer::Typed("q"));
  ReviewSettlementAnnotation();
  EXPECT_EQ(a->Layer(), "jmd");
  // The colour is set before the question is asked, and quitting does not put it back. A text
  // still coloured by layer was therefore never reached.
  EXPECT_EQ(a->Color(), 5);
  for (const auto& t : {b, c}) EXPECT_EQ(t->Color(), host::kColorByLayer);
  EXPECT_TRUE(Markers().empty());
  EXPECT_EQ(Prompts().size(), 2u);  // the selection and one question
}

TEST_F(ReviewTest, EscPolledWhenTheNextTextIsDueStopsTheReview) {
  auto a = Text("jmd", "一", 0, 0);
  auto b = Text("jmd", "二", 50, 0);
  WillSelect({a, b});
  user.Queue(cad::Answer::EnterKey());
  // The second poll falls when b is due. By then Enter has handed a over, so the stop costs no
  // finished work.
  ui.keys.PressEscAtPoll(2);
  ReviewSettlementAnnotation();
  EXPECT_EQ(a->Layer(), "居注");
  EXPECT_EQ(b->Layer(), "jmd");
  EXPECT_EQ(b->Color(), host::kColorByLayer);
  EXPECT_TRUE(Markers().empty());
}

// A cancelled question is no answer: the text is never erased, and the
// review ends there.
TEST_F(ReviewTest, CancelledQuestionEndsWithoutErasing) {
  auto a = Text("jmd", "一", 0, 0);
  auto b = Text("jmd", "二", 50, 0);
  WillSelect({a, b});
  user.Queue(cad::Answer::EscKey());
  ReviewSettlementAnnotation();
  EXPECT_FALSE(a->Erased());
  // Esc differs from Enter here: Enter counts as N and would have moved a to 居注.
  EXPECT_EQ(a->Layer(), "jmd");
  EXPECT_EQ(b->Color(), host::kColorByLayer);  // never shown
  EXPECT_TRUE(Markers().empty());
}

TEST_F(ReviewTest, OnlyTextsOfTheTwoLayersAreTakenAndTheLayersAreMade) {
  auto other = Text("dlss", "路", 0, 0);
  // Each entity fails one half of the filter: the text lies on a foreign layer, and the polyline
  // is on the right layer but is no text. The window below covers both.
  Polyline("jmd", 5, 5);
  user.Queue(cad::Answer::WindowSel(At(-50, -50), At(100, 100)));
  ReviewSettlementAnnotation();
  EXPECT_EQ(Prompts().size(), 1u);  // no question
  EXPECT_EQ(other->Color(), host::kColorByLayer);
  // Both target layers exist even though no text was found to move to them.
  EXPECT_TRUE(HasLayer("居注"));
  EXPECT_TRUE(HasLayer("阳注"));
  EXPECT_THAT(Printed(), ::testing::Not(::testing::Contains(kReviewQuestion)));
}

}  // namespace
}  // namespace dravik::annotation
