// Wipeouts behind texts, erasing wipeouts, and the walk over crowded notes.
#include "editing/wipeouts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editing/editing_testutil.h"

namespace dravik::editing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class WipeoutTest : public EditingTest {
 protected:
  bool Frames() const { return session->ActiveState()->wipeoutFrames; }
  long Rank(const host::EntityPtr& e) const {
    return session->ActiveState()->db().drawRank(std::stoull(e->Handle(), nullptr, 16));
  }
};

TEST(WipeoutCommand, FourCornersInOrder) {
  EXPECT_EQ(WipeoutCommand({500000.5, 2500000.25, 0}, {500010, 2500003.75, 0}),
            "wipeout\r500000.5,2500000.25\r500010,2500000.25\r500010,2500003.75\r500000.5,2500003.75\r\r");
  EXPECT_EQ(NoteScale(500), 1);
  EXPECT_EQ(NoteScale(0), 1);
  EXPECT_EQ(NoteScale(2000), 4);
}

TEST_F(WipeoutTest, EachTextGetsAGrownWipeoutBehindIt) {
  auto a = Text("zj", "新张村", 0, 0);
  auto b = Text("zj", "长江", 30, 0);
  b->SetRotation(0.5);
  const int before = ms->Count();
  user.Queue(Everything());
  WipeoutBehindTexts();
  const auto wipeouts = All("AcDbWipeout");
  ASSERT_EQ(wipeouts.size(), 2u);
  EXPECT_EQ(ms->Count(), before + 2);  // no rectangles or copies left
  for (std::size_t i = 0; i < 2; ++i) {
    host::Point3 tl, tu, wl, wu;
    (i == 0 ? a : b)->GetBoundingBox(tl, tu);
    wipeouts[i]->GetBoundingBox(wl, wu);
    EXPECT_NEAR(wl.x, tl.x - 0.15, 1e-6);
    EXPECT_NEAR(wl.y, tl.y - 0.15, 1e-6);
    EXPECT_NEAR(wu.x, tu.x + 0.15, 1e-6);
    EXPECT_NEAR(wu.y, tu.y + 0.15, 1e-6);
    EXPECT_GT(Rank(i == 0 ? a : b), Rank(wipeouts[i]));
  }
  EXPECT_FALSE(Gone(a));
  EXPECT_FALSE(Gone(b));
  EXPECT_FALSE(Frames());
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent.front(), "wipeout\rf\roff\r");
  EXPECT_EQ(sent.back(), "DRAWorder\rP\r\rF\r");
  EXPECT_EQ(Printed().back(), "程序已完成！");
}

TEST_F(WipeoutTest, NothingSelectedStillEndsItsWay) {
  user.Queue(cad::Answer::EscKey());
  WipeoutBehindTexts();
  EXPECT_THAT(Sent(), ElementsAre("wipeout\rf\roff\r", "DRAWorder\rP\r\rF\r"));
  EXPECT_EQ(Printed().back(), "程序已完成！");
}

TEST_F(WipeoutTest, ErasingPickedAndAllWipeouts) {
  auto a = Text("zj", "甲", 0, 0);
  auto b = Text("zj", "乙", 30, 0);
  auto line = Line("dl", 60, 0);
  user.Queue(Everything());
  WipeoutBehindTexts();
  auto w = All("AcDbWipeout");
  ASSERT_EQ(w.size(), 2u);
  user.Queue(cad::Answer::HandleSel({w[0]->Handle(), line->Handle()}));
  ErasePickedWipeouts();
  EXPECT_TRUE(Gone(w[0]));
  EXPECT_TRUE(Gone(line));  // whatever was picked
  EXPECT_FALSE(Gone(w[1]));
  EXPECT_FALSE(Frames());
  EXPECT_EQ(Printed().back(), "删除消隐成功！");
  EraseAllWipeouts();
  EXPECT_EQ(CountOf("AcDbWipeout"), 0);
  EXPECT_FALSE(Gone(a));
  EXPECT_FALSE(Gone(b));
  EXPECT_EQ(Printed().back(), "删除所有消隐成功！");
  EraseAllWipeouts();
  EXPECT_EQ(Printed().back(), "删除所有消隐成功！");
}

TEST_F(WipeoutTest, CrowdedNotesOfTheLayerAreHandedToMove) {
  doc->SetVariable("USERR1", 2000.0);
  auto lonely = Text("zj", "独", 0, 0);
  auto crossed = Text("zj", "交", 50, 0);
  ms->AddLine(At(49, 1), At(60, 1));  // across the second text
  auto otherLayer = Text("dm", "他", 100, 0);
  ms->AddLine(At(99, 1), At(110, 1));
  user.Queue({cad::Answer::Pick(lonely->Handle()), Everything(), cad::Answer::AtPoint(At(50, 0)),
              cad::Answer::AtPoint(At(50, 30))});
  MoveCrowdedNotes();
  EXPECT_THAT(Sent(), ElementsAre("move\r(handent \"" + crossed->Handle() + "\")\r\r"));
  host::Point3 lo, hi;
  Fresh(crossed)->GetBoundingBox(lo, hi);
  EXPECT_NEAR(lo.y, At(0, 30).y, 1.0);  // the user moved it up by 30
  EXPECT_FALSE(Gone(otherLayer));
  EXPECT_EQ(Printed().back(), "程序已完成！");
  EXPECT_EQ(SetCount("text"), 2);
}

TEST_F(WipeoutTest, EscBeforeTheFirstNoteEndsWithoutPrompt) {
  auto t = Text("zj", "交", 0, 0);
  ms->AddLine(At(-1, 1), At(10, 1));
  ui.keys.PressEscAtPoll(1);
  user.Queue({cad::Answer::Pick(t->Handle()), Everything()});
  MoveCrowdedNotes();
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_THAT(Printed(), ::testing::Not(::testing::Contains("程序已完成！")));
}

}  // namespace
}  // namespace dravik::editing
