// Annotation merge: pieces joined left to right into one green text along
// their line, pieces erased, passes until nothing is picked.
#include "annotation/merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "annotation/annotation_testutil.h"
#include "cad/db/entity_text.h"

namespace dravik::annotation {
namespace {

using ::testing::IsEmpty;

TEST(SortPiecesByX, ExchangeOrderWithEqualX) {
  std::vector<MergePiece> pieces = {{5, 0, "P"}, {5, 1, "Q"}, {3, 2, "R"}};
  SortPiecesByX(pieces);
  EXPECT_EQ(JoinPieces(pieces), "RQP");
  std::vector<MergePiece> abc = {{30, 0, "C"}, {10, 0, "A"}, {20, 0, "B"}};
  SortPiecesByX(abc);
  EXPECT_EQ(JoinPieces(abc), "ABC");
}

class MergeTest : public AnnotationTest {
 protected:
  host::EntityPtr Piece(const std::string& layer, const std::string& s, host::Point3 at, double height) {
    auto t = ms->AddText(s, at, height);
    doc->Layers().Add(layer);
    t->SetLayer(layer);
    return t;
  }
  host::EntityPtr Merged() const {
    const auto texts = All("AcDbText");
    return texts.empty() ? nullptr : texts.back();
  }
};

TEST_F(MergeTest, PiecesBecomeOneTextAtTheLeftmost) {
  auto c = Piece("jmd", "C", At(20, 0), 2.5);
  auto a = Piece("zj", "A", At(0, 0, 4), 2.0);
  auto b = Piece("dlss", "B", At(10, 0), 3.0);
  b->SetRotation(1.0);
  WillSelect({c, a, b});  // picked in any order; b listed last
  user.Queue(cad::Answer::EnterKey());

  MergeAnnotation();

  ASSERT_EQ(All("AcDbText").size(), 1u);
  const auto m = Merged();
  EXPECT_EQ(m->TextString(), "ABC");
  EXPECT_EQ(m->InsertionPoint(), At(0, 0, 0));  // z = 0
  EXPECT_DOUBLE_EQ(m->Height(), 3.0);           // from the piece listed last
  EXPECT_EQ(m->Layer(), "dlss");
  EXPECT_EQ(m->Color(), 3);
  EXPECT_NEAR(m->Rotation(), 0, 1e-12);
  for (const auto& p : {a, b, c}) EXPECT_TRUE(p->Erased());
  EXPECT_TRUE(ui.boxes.shown.empty());
  EXPECT_THAT(Printed(), IsEmpty());
}

TEST_F(MergeTest, SlopingPiecesGiveTheLineDirection) {
  auto a = Piece("zj", "东", At(0, 0), 2);
  auto b = Piece("zj", "江", At(10, 10), 2);
  auto c = Piece("zj", "路", At(20, 20), 2);
  WillSelect({b, c, a});
  user.Queue(cad::Answer::EnterKey());
  MergeAnnotation();
  EXPECT_EQ(Merged()->TextString(), "东江路");
  EXPECT_NEAR(Merged()->Rotation(), std::numbers::pi / 4, 1e-9);
}

TEST_F(MergeTest, OnePieceIsReplacedPassesGoOnUntilNothingIsPicked) {
  auto a = Piece("zj", "新村", At(0, 0), 2);
  a->SetRotation(0.5);
  auto x = Piece("zj", "X", At(100, 0), 2);
  auto y = Piece("zj", "Y", At(90, 0), 2);
  WillSelect({a});
  WillSelect({x, y});
  user.Queue(cad::Answer::WindowSel(At(5000, 5000), At(5001, 5001)));  // nothing: the end
  MergeAnnotation();
  const auto texts = All("AcDbText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->TextString(), "新村");
  EXPECT_EQ(texts[0]->Rotation(), 0);
  EXPECT_EQ(texts[1]->TextString(), "YX");
}

TEST_F(MergeTest, EscWhenAGroupBeginsEndsWithTheBox) {
  auto a = Piece("zj", "A", At(0, 0), 2);
  auto b = Piece("zj", "B", At(5, 0), 2);
  WillSelect({a, b});
  ui.keys.PressEscAtPoll(2);
  MergeAnnotation();
  EXPECT_EQ(Merged()->TextString(), "AB");
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "被用户中断！");
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Critical);
}

TEST_F(MergeTest, APieceOnALockedLayerStopsThePassBeforeAnythingIsMade) {
  auto a = Piece("zj", "A", At(0, 0), 2);
  auto b = Piece("locked", "B", At(5, 0), 2);
  doc->Layers().Item("locked")->SetLock(true);
  WillSelect({a, b});
  user.Queue(cad::Answer::EnterKey());
  MergeAnnotation();
  EXPECT_FALSE(a->Erased());
  EXPECT_FALSE(b->Erased());
  EXPECT_EQ(All("AcDbText").size(), 2u);  // no merged text beside them
  EXPECT_THAT(Printed(), ::testing::Contains(::testing::HasSubstr("所选注记有的在锁定图层上，本组未合并。")));
}

// A piece of height 0 (as drawings from elsewhere may hold) gives a height
// the host refuses: the pieces stay, nothing is lost.
TEST_F(MergeTest, PiecesStayWhenTheMergedTextCannotBeMade) {
  auto a = Piece("zj", "A", At(0, 0), 2);
  auto& bad = session->ActiveState()->db().add(std::make_unique<cad::Text>());
  bad.text = "B";
  bad.height = 0;
  bad.insertion = {At(5, 0).x, At(5, 0).y, 0};
  auto b = ms->Item(ms->Count() - 1);
  WillSelect({a, b});
  user.Queue(cad::Answer::EnterKey());
  MergeAnnotation();
  EXPECT_FALSE(a->Erased());
  EXPECT_FALSE(b->Erased());
  EXPECT_EQ(All("AcDbText").size(), 2u);
}

}  // namespace
}  // namespace dravik::annotation
