// Selection by feature code, entity marking and selection by text value.
#include "mapcheck/filter_selection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mapcheck/mapcheck_testutil.h"

namespace dravik::mapcheck {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- CASS编码选实体 ---------------------------------------------------------------

class FeatureCodeTest : public MapcheckTest {};

TEST_F(FeatureCodeTest, TypedCodeIsSentAsTyped) {
  auto a = Polyline("jmd");
  auto b = Polyline("jmd", 20);
  Code(a, "SOUTH", "141101");
  Code(b, "SOUTH", "141101");
  user.Queue({cad::Answer::Typed("141101"), cad::Answer::Typed(" 141101 ")});
  SelectByFeatureCode();
  SelectByFeatureCode();
  EXPECT_THAT(Sent(), ElementsAre("MSSX\r10\r141101\r\n", "MSSX\r10\r 141101 \r\n"));
  EXPECT_THAT(Prompts(), Contains("输入属性编码(回车选择实体):"));
  EXPECT_THAT(Printed(), Contains("共选中 2 个实体。"));  // MSSX found them
}

TEST_F(FeatureCodeTest, EnterThenPickTakesTheFirstValueAfterTheFirstApplication) {
  auto house = Polyline("jmd");
  Code(house, "SOUTH", "141101-2");
  Code(house, "GISID", "40900201");
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(house->Handle())});
  SelectByFeatureCode();
  EXPECT_THAT(Sent(), ElementsAre("MSSX\r10\r141101-2\r\n"));
  EXPECT_THAT(Prompts(), ElementsAre("输入属性编码(回车选择实体):", "选择实体"));
}

TEST_F(FeatureCodeTest, NoCodeSendsNothing) {
  auto bare = Polyline("jmd");
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(bare->Handle()),  // no extended data
              cad::Answer::Typed("   "), cad::Answer::EnterKey(),          // blanks, then nothing picked
              cad::Answer::EscKey(), cad::Answer::EscKey()});
  SelectByFeatureCode();
  SelectByFeatureCode();
  SelectByFeatureCode();
  EXPECT_THAT(Sent(), IsEmpty());
}

// ---- 实体标记 -----------------------------------------------------------------------

class MarkingTest : public MapcheckTest {
 protected:
  // The flag lines drawn, as their vertex lists.
  std::vector<std::vector<double>> Flags() const {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < ms->Count(); ++i)
      if (ms->Item(i)->ObjectName() == "AcDb2dPolyline") out.push_back(ms->Item(i)->Coordinates());
    return out;
  }
};

TEST_F(MarkingTest, AnchorsByKind) {
  auto pl = Polyline("jmd");  // first vertex At(0, 0)
  auto line = ms->AddLine({10, 20, 0}, {30, 40, 0});
  auto circle = ms->AddCircle({100, 100, 0}, 5);
  auto below = ms->AddLightWeightPolyline({500, -2000, 510, -2010});
  user.Queue(cad::Answer::HandleSel({pl->Handle(), line->Handle(), circle->Handle(), below->Handle()}));
  MarkEntities();
  const auto p = At(0, 0);
  EXPECT_THAT(Flags(),
              ElementsAre(std::vector<double>{p.x, 0, 0, p.x, p.y, 0}, std::vector<double>{10, 0, 0, 10, 20, 0},
                          std::vector<double>{95, 0, 0, 95, 95, 0}, std::vector<double>{500, 0, 0, 500, -2000, 0}));
  EXPECT_EQ(doc->SelectionSets().Item("text")->Count(), 4);
}

TEST_F(MarkingTest, TextAndOldStyleAnchors) {
  auto text = Text("zj", "新张村", 5, 5);
  auto old = ms->AddPolyline({7, 8, 9, 17, 18, 9});
  user.Queue(cad::Answer::HandleSel({text->Handle(), old->Handle()}));
  host::Point3 lower, upper;
  text->GetBoundingBox(lower, upper);
  MarkEntities();
  const auto flags = Flags();
  ASSERT_EQ(flags.size(), 3u);  // the old-style polyline itself, then two flags
  EXPECT_EQ(flags[1], (std::vector<double>{lower.x, 0, 0, lower.x, lower.y, 0}));
  EXPECT_EQ(flags[2], (std::vector<double>{7, 0, 0, 7, 8, 0}));
}

TEST_F(MarkingTest, MarkingTwiceAddsTwiceAndEscDrawsNothing) {
  auto a = Line("jmd");
  auto b = Line("jmd", 50);
  user.Queue({cad::Answer::HandleSel({a->Handle(), b->Handle()}), cad::Answer::HandleSel({a->Handle(), b->Handle()}),
              cad::Answer::EscKey()});
  MarkEntities();
  MarkEntities();
  EXPECT_EQ(Flags().size(), 4u);
  MarkEntities();
  EXPECT_EQ(Flags().size(), 4u);
}

TEST_F(MarkingTest, AnEntityWithoutAnchorIsPassedOver) {
  auto gone = Line("jmd");
  gone->Delete();
  EXPECT_EQ(FlagAnchor(gone), std::nullopt);
  EXPECT_EQ(FlagAnchor(Line("jmd", 5, 6)), At(5, 6));
}

// ---- 选择“建” ... 选择指定文字 ----------------------------------------------------------

class TextSelectionTest : public MapcheckTest {
 protected:
  void SetUp() override {
    MapcheckTest::SetUp();
    toilet = Text("jmd", "厕", 0, 0);
    toilets = Text("jmd", "厕所", 20, 0);
    simple = Text("jmd", "简", 40, 0);
    line = Line("jmd", 60, 0);
  }
  cad::Answer All() const { return cad::Answer::WindowSel(At(-10, -10), At(100, 100)); }
  int Selected() const { return doc->SelectionSets().Item("text")->Count(); }
  host::EntityPtr toilet, toilets, simple, line;
};

TEST_F(TextSelectionTest, FixedValueTakesWholeStringsOnly) {
  user.Queue(All());
  SelectByText("厕");
  ASSERT_EQ(Selected(), 1);
  EXPECT_EQ(doc->SelectionSets().Item("text")->Item(0)->Handle(), toilet->Handle());
}

TEST_F(TextSelectionTest, TypedValueSelectsAsTheFixedItem) {
  user.Queue({cad::Answer::Typed("简"), All(), cad::Answer::Typed("N")});
  SelectBySpecifiedText();
  ASSERT_EQ(Selected(), 1);
  EXPECT_EQ(doc->SelectionSets().Item("text")->Item(0)->Handle(), simple->Handle());
  EXPECT_THAT(Prompts(), ElementsAre("输入文字值(回车选择文字):", "选择对象:", "是否需要标识[Y/N]"));
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST_F(TextSelectionTest, PickedTextGivesTheValueAndYMarks) {
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(toilets->Handle()), All(), cad::Answer::Typed("y"),
              cad::Answer::HandleSel({toilets->Handle()})});
  SelectBySpecifiedText();
  EXPECT_THAT(Prompts(),
              ElementsAre("输入文字值(回车选择文字):", "提示", "选择对象:", "是否需要标识[Y/N]", "选择对象:"));
  EXPECT_EQ(CountOf("AcDb2dPolyline"), 1);
  EXPECT_THAT(Sent(), ElementsAre("p\r\n"));
}

TEST_F(TextSelectionTest, PickOfAnythingButATextEndsQuietly) {
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(line->Handle())});
  SelectBySpecifiedText();
  EXPECT_THAT(Prompts(), ElementsAre("输入文字值(回车选择文字):", "提示"));
  EXPECT_TRUE(ui.boxes.shown.empty());
}

// A picked text matches only itself, whatever wildcard characters it
// holds; a typed value stays a pattern.
TEST_F(TextSelectionTest, APickedTextIsMatchedLiterallyATypedOneAsAPattern) {
  struct Case {
    const char* picked;
    const char* other;  // would match if the picked text were read as a pattern
  };
  for (const Case c : {Case{"1#楼", "11楼"}, Case{"A,B", "A"}, Case{"T.1", "T-1"}, Case{"*", "厕所"}, Case{"~x", "y"},
                       Case{"[ab]", "a"}, Case{"a?c", "abc"}, Case{"@号", "5号"}}) {
    auto picked = Text("jmd", c.picked, 80, 0);
    auto other = Text("jmd", c.other, 100, 0);
    user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(picked->Handle()), All(), cad::Answer::EnterKey()});
    SelectBySpecifiedText();
    auto set = doc->SelectionSets().Item("text");
    ASSERT_EQ(set->Count(), 1) << c.picked;
    EXPECT_EQ(set->Item(0)->Handle(), picked->Handle()) << c.picked;
    picked->Delete();
    other->Delete();
  }
  user.Queue({cad::Answer::Typed("厕*"), All(), cad::Answer::EnterKey()});
  SelectBySpecifiedText();
  EXPECT_EQ(Selected(), 2);
}

TEST_F(TextSelectionTest, EscAtTheSelectionStillAsksAboutMarking) {
  user.Queue({cad::Answer::Typed("厕"), cad::Answer::EscKey(), cad::Answer::EnterKey()});
  SelectBySpecifiedText();
  EXPECT_THAT(Prompts(), ElementsAre("输入文字值(回车选择文字):", "选择对象:", "是否需要标识[Y/N]"));
  EXPECT_EQ(Selected(), 0);
}

}  // namespace
}  // namespace dravik::mapcheck
