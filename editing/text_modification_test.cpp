// The keyword loop of "文字修改".
#include "editing/text_modification.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editing/editing_testutil.h"
#include "platform/basic_text.h"

namespace dravik::editing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class TextModificationTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    for (int i = 0; i < 5; ++i) texts.push_back(Text("zj", i == 0 ? "A" : i == 1 ? "AB" : i == 2 ? "a" : "A", i * 20));
  }
  // Selects the five texts, then the answers, then Enter at the keyword.
  void Run(std::initializer_list<cad::Answer> answers) {
    user.Queue(cad::Answer::WindowSel(At(-10, -10), At(200, 50)));
    for (const auto& a : answers) user.Queue(a);
    user.Queue(cad::Answer::EnterKey());
    ModifyTexts();
  }
  bool SetGone() const {
    try {
      doc->SelectionSets().Item("SS1");
      return false;
    } catch (const host::HostError&) {
      return true;
    }
  }
  std::vector<host::EntityPtr> texts;
};

TEST_F(TextModificationTest, HeightForAllThenTheQuestionComesAgain) {
  Run({cad::Answer::Typed("H"), cad::Answer::Typed("2.5")});
  for (const auto& t : texts) EXPECT_EQ(Fresh(t)->Height(), 2.5);
  EXPECT_THAT(Printed(), Contains("共处理5个"));
  EXPECT_THAT(Prompts(), ElementsAre("选择对象:", kTextKeywordQuestion, "输入文字的高度:", kTextKeywordQuestion));
  EXPECT_TRUE(SetGone());
}

TEST_F(TextModificationTest, NumbersAreSinglePrecisionAndAnglesUseTheOldPi) {
  Run({cad::Answer::Typed("Height"), cad::Answer::Typed("0.3"), cad::Answer::Typed("R"), cad::Answer::Typed("90"),
       cad::Answer::Typed("R"), cad::Answer::Typed("90"), cad::Answer::Typed("O"), cad::Answer::Typed("-15")});
  EXPECT_EQ(Fresh(texts[0])->Height(), platform::basic::CSng(0.3));
  EXPECT_NE(Fresh(texts[0])->Height(), 0.3);
  EXPECT_DOUBLE_EQ(Fresh(texts[0])->Rotation(), 90 * 3.1415926 / 180);  // absolute, not 180
  EXPECT_DOUBLE_EQ(Fresh(texts[0])->ObliqueAngle(), -15 * 3.1415926 / 180);
}

TEST_F(TextModificationTest, StyleCountsOnlyTextsThatDiffered) {
  doc->TextStyles().Add("HZ");
  for (int i = 0; i < 3; ++i) texts[i]->SetStyleName("HZ");
  Run({cad::Answer::Typed("S"), cad::Answer::Typed("HZ")});
  EXPECT_THAT(Printed(), Contains("共处理2个"));
  for (const auto& t : texts) EXPECT_EQ(Fresh(t)->StyleName(), "HZ");
}

TEST_F(TextModificationTest, ChangeMatchesWholeTextsCaseSensitively) {
  Run({cad::Answer::Typed("C"), cad::Answer::Typed("A"), cad::Answer::Typed("B"), cad::Answer::Typed("C"),
       cad::Answer::Typed("X"), cad::Answer::Typed("Y")});
  EXPECT_EQ(Fresh(texts[0])->TextString(), "B");
  EXPECT_EQ(Fresh(texts[1])->TextString(), "AB");
  EXPECT_EQ(Fresh(texts[2])->TextString(), "a");
  EXPECT_THAT(Printed(), Contains("共处理3个"));
  EXPECT_THAT(Printed(), Contains("共处理0个"));
}

TEST_F(TextModificationTest, CancelledChangeChangesNothingAndAsksAgain) {
  Run({cad::Answer::Typed("C"), cad::Answer::Typed("A"), cad::Answer::EscKey()});
  EXPECT_EQ(Fresh(texts[0])->TextString(), "A");
  EXPECT_EQ(Prompts().back(), kTextKeywordQuestion);
}

TEST_F(TextModificationTest, InsertAlignsSilentlyAndExitAsksAgain) {
  Run({cad::Answer::Typed("Insert"), cad::Answer::Typed("E")});
  for (const auto& t : texts) EXPECT_EQ(Fresh(t)->Alignment(), host::Alignment::MiddleCenter);
  EXPECT_THAT(Printed(), Not(Contains(::testing::StartsWith("共处理"))));
  EXPECT_EQ(Prompts().size(), 4u);  // the selection and three keyword questions
}

TEST_F(TextModificationTest, AnEmptyOrZeroAnswerEndsTheLoop) {
  user.Queue({cad::Answer::WindowSel(At(-10, -10), At(200, 50)), cad::Answer::Typed("W"), cad::Answer::Typed("0.8"),
              cad::Answer::Typed("H"), cad::Answer::EnterKey()});
  ModifyTexts();
  for (const auto& t : texts) {
    EXPECT_FLOAT_EQ(Fresh(t)->ScaleFactor(), 0.8f);
    EXPECT_EQ(Fresh(t)->Height(), 3.0);
  }
  EXPECT_EQ(Prompts().back(), "输入文字的高度:");
  EXPECT_TRUE(SetGone());
  EXPECT_EQ(user.Pending(), 0u);
}

TEST_F(TextModificationTest, EscAtTheKeywordRunsTheLastOptionAgain) {
  user.Queue({cad::Answer::WindowSel(At(-10, -10), At(200, 50)), cad::Answer::Typed("H"), cad::Answer::Typed("2"),
              cad::Answer::EscKey(), cad::Answer::Typed("4"), cad::Answer::EnterKey()});
  ModifyTexts();
  EXPECT_EQ(Fresh(texts[0])->Height(), 4);
}

TEST_F(TextModificationTest, NothingSelectedSaysSoAndAsksNothing) {
  user.Queue(cad::Answer::EscKey());
  ModifyTexts();
  EXPECT_THAT(Prompts(), ElementsAre("选择对象:"));
  EXPECT_EQ(Printed().back(), "没有选择的文字");
  EXPECT_FALSE(SetGone());
}

}  // namespace
}  // namespace dravik::editing
