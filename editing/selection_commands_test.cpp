// Selection by feature code, entity type, colour, layer and parcel text.
#include "editing/selection_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "editing/editing_testutil.h"

namespace dravik::editing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class SelectionTest : public EditingTest {
 protected:
  std::vector<std::string> InSet(const std::string& name) const {
    std::vector<std::string> out;
    auto set = doc->SelectionSets().Item(name);
    for (int i = 0; i < set->Count(); ++i) out.push_back(set->Item(i)->Handle());
    return out;
  }
};

// ---- 编  码 -------------------------------------------------------------------------

TEST_F(SelectionTest, CodeTypedIsSentAsTypedBlanksIncluded) {
  user.Queue({cad::Answer::Typed("141101"), cad::Answer::Typed(" 141101 ")});
  SelectByCode();
  SelectByCode();
  EXPECT_THAT(Sent(), ElementsAre("MSSX\r10\r141101\r\n", "MSSX\r10\r 141101 \r\n"));
}

TEST_F(SelectionTest, CodeFromThePickedEntitysFirstValue) {
  auto house = Polyline("jmd");
  Code(house, "SOUTH", "141101-2");
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(house->Handle())});
  SelectByCode();
  EXPECT_THAT(Prompts(), ElementsAre("输入属性编码(回车选择实体):", "选择实体"));
  EXPECT_THAT(Sent(), ElementsAre("MSSX\r10\r141101-2\r\n"));
}

// A feature carrying the old application's record beside CASS's gives the
// code of the "SOUTH" record, the one a recoding wrote.
TEST_F(SelectionTest, CodeOfAFeatureWithBothRecordsIsTheSouthOne) {
  auto house = Polyline("jmd");
  Code(house, "Radoz", "141101");
  Code(house, "SOUTH", "141200");
  ASSERT_EQ(house->GetXData("").values[1], host::Variant(std::string("141101")));  // the old record comes first
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(house->Handle())});
  SelectByCode();
  EXPECT_THAT(Sent(), ElementsAre("MSSX\r10\r141200\r\n"));
}

TEST_F(SelectionTest, NoCodeAndUnsafeCodeAreNotSent) {
  auto bare = Polyline("jmd");
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(bare->Handle()),  // no extended data
              cad::Answer::Typed("  "), cad::Answer::EscKey(),             // blanks, pick cancelled
              cad::Answer::Typed("(command \"erase\" \"all\" \"\")")});
  SelectByCode();
  SelectByCode();
  SelectByCode();
  EXPECT_THAT(Sent(), IsEmpty());
}

// ---- the one-type members -------------------------------------------------------

struct TypeCase {
  const char* name;
  std::function<void()> command;
  bool grips;
  bool prompts;
};

class TypeSelectionTest : public SelectionTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeSelectionTest, SelectsItsKindOnlyThenEndsAsItsMemberDoes) {
  auto lw = Polyline("a");
  auto old = ms->AddPolyline({At(0, 50).x, At(0, 50).y, 0, At(5, 55).x, At(5, 55).y, 0});
  auto line = Line("a", 20);
  auto text = Text("a", "注记", 40);
  doc->Blocks().Add({0, 0, 0}, "gc200")->AddCircle({0, 0, 0}, 1);
  auto block = ms->InsertBlock(At(60, 0), "gc200", 1, 1, 1, 0);
  auto point = Point("a", 80);
  user.Queue(Everything());
  GetParam().command();
  const std::string kind = GetParam().name;
  std::vector<std::string> want;
  if (kind == "多段线") want = {lw->Handle(), old->Handle()};
  if (kind == "直  线") want = {line->Handle()};
  if (kind == "文  字") want = {text->Handle()};
  if (kind == "图  块") want = {block->Handle()};
  if (kind == "单  点") want = {point->Handle()};
  EXPECT_THAT(InSet("text"), ::testing::UnorderedElementsAreArray(want));
  EXPECT_EQ(Gripped().size(), GetParam().grips ? want.size() : 0u);
  if (GetParam().grips)
    EXPECT_EQ(Sent().back(), "REDRAW ");
  else
    EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_EQ(!Printed().empty() && Printed().back() == "已完成选择!", GetParam().prompts);
}

INSTANTIATE_TEST_SUITE_P(
    Members, TypeSelectionTest,
    ::testing::Values(TypeCase{"多段线", SelectPolylines, false, true}, TypeCase{"直  线", SelectLines, false, true},
                      TypeCase{"文  字", SelectTexts, true, true}, TypeCase{"图  块", SelectBlocks, false, true},
                      TypeCase{"单  点", SelectPoints, false, true}),
    [](const ::testing::TestParamInfo<TypeCase>& info) {
      // The member's caption is no test name: the kind it selects is.
      for (const auto& [caption, kind] : {std::pair<std::string, std::string>{"多段线", "Polylines"},
                                          {"直  线", "Lines"},
                                          {"文  字", "Texts"},
                                          {"图  块", "Blocks"},
                                          {"单  点", "Points"}})
        if (info.param.name == caption) return kind;
      return "Member" + std::to_string(info.index);
    });

TEST_F(SelectionTest, HatchesAreGrippedWithoutAClosingPrompt) {
  user.Queue(Everything());
  SelectHatches();
  EXPECT_EQ(SetCount("text"), 0);
  EXPECT_THAT(Sent(), ElementsAre("(vl-load-com)\r", "REDRAW "));
  EXPECT_THAT(Printed(), ::testing::Not(::testing::Contains("已完成选择!")));
}

TEST_F(SelectionTest, GripLimitIs1500) {
  for (int n : {1500, 1501}) {
    for (int i = 0; i < (n == 1500 ? 1500 : 1); ++i) Text("t", "x", i * 0.01, 0);
    session->ActiveState()->pickfirst.clear();
    user.Queue(Everything());
    SelectTexts();
    EXPECT_EQ(SetCount("text"), n);
    EXPECT_EQ(Gripped().size(), n == 1500 ? 1500u : 0u) << n;
    EXPECT_EQ(Sent().back(), "REDRAW ");
    EXPECT_EQ(Printed().back(), "已完成选择!");
  }
}

// ---- 颜  色 -------------------------------------------------------------------------

TEST_F(SelectionTest, ColourByLayerSelectsByLayerWhateverTheLayersColour) {
  auto byLayer = Line("red");
  doc->Layers().Item("red")->SetColor(1);
  auto otherByLayer = Line("blue", 20);
  auto explicitRed = Line("red", 40);
  explicitRed->SetColor(1);
  user.Queue({cad::Answer::Pick(byLayer->Handle()), Everything()});
  SelectByColor();
  EXPECT_THAT(InSet("text"), UnorderedElementsAre(byLayer->Handle(), otherByLayer->Handle()));
  EXPECT_THAT(Gripped(), UnorderedElementsAre(byLayer->Handle(), otherByLayer->Handle()));
  EXPECT_EQ(Prompts().front(), "选择实体颜色后选择实体:");
}

TEST_F(SelectionTest, ColourWithAMissedPickEndsQuietly) {
  user.Queue(cad::Answer::EscKey());
  SelectByColor();
  EXPECT_THAT(Prompts(), ElementsAre("选择实体颜色后选择实体:"));
  EXPECT_THAT(Sent(), IsEmpty());
}

// ---- 图  层 -------------------------------------------------------------------------

TEST_F(SelectionTest, LayerSelectsTheWholeDrawingAndReportsTheCount) {
  auto a = Line("JMD");
  auto b = Text("JMD", "x", 5000, 5000);  // far away: no picking needed
  Line("DLSS", 20);
  auto lonely = Line("a.b", 40);
  Line("a-b", 60);  // "." would match "-" as a wildcard
  user.Queue({cad::Answer::Pick(a->Handle()), cad::Answer::Pick(lonely->Handle())});
  SelectByLayer();
  EXPECT_THAT(InSet("text"), UnorderedElementsAre(a->Handle(), b->Handle()));
  EXPECT_EQ(Printed().back(), "[JMD]选择指定图层中的实体已完成！2个");
  SelectByLayer();
  EXPECT_EQ(Printed().back(), "[a.b]选择指定图层中的实体已完成！1个");
  EXPECT_THAT(Gripped(), ElementsAre(lonely->Handle()));
  EXPECT_EQ(LayerReport("JMD", 57), "[JMD]选择指定图层中的实体已完成！57个");
}

TEST_F(SelectionTest, LayerWithAMissedPickReportsEmptyBrackets) {
  Line("JMD");
  user.Queue(cad::Answer::EscKey());
  SelectByLayer();
  EXPECT_EQ(Printed().back(), "[]选择指定图层中的实体已完成！0个");
}

// ---- 按字符串 ------------------------------------------------------------------------

TEST_F(SelectionTest, ParcelsHoldingTheTextTurnRed) {
  doc->Layers().Add("独有宗地");
  auto parcel = Polyline("独有宗地");
  Code(parcel, "SOUTH", "张三家");
  auto shared = Polyline("共有宗地A", 20);
  Code(shared, "XX", "李张三");
  auto otherLayer = Polyline("jmd", 40);
  Code(otherLayer, "SOUTH", "张三");
  auto noMatch = Polyline("独有宗地", 60);
  Code(noMatch, "SOUTH", "王五");
  auto old = ms->AddPolyline({At(0, 80).x, At(0, 80).y, 0, At(5, 85).x, At(5, 85).y, 0});
  old->SetLayer("独有宗地");
  Code(old, "SOUTH", "张三");
  user.Queue({cad::Answer::Typed("张三"), Everything()});
  SelectParcelsByString();
  EXPECT_THAT(InSet("SS1"), UnorderedElementsAre(parcel->Handle(), shared->Handle()));
  EXPECT_EQ(Fresh(parcel)->Color(), 1);
  EXPECT_EQ(Fresh(shared)->Color(), 1);
  EXPECT_EQ(Fresh(otherLayer)->Color(), host::kColorByLayer);
  EXPECT_EQ(Fresh(old)->Color(), host::kColorByLayer);
}

TEST_F(SelectionTest, ParcelTextKeepsItsWildcardsAndABlankAnswerEnds) {
  auto parcel = Polyline("独有宗地");
  Code(parcel, "SOUTH", "张三家");
  user.Queue({cad::Answer::Typed("张*家"), Everything(), cad::Answer::Typed("  ")});
  SelectParcelsByString();
  EXPECT_EQ(Fresh(parcel)->Color(), 1);
  SelectParcelsByString();
  EXPECT_THAT(Prompts(), ElementsAre("包含字符串:", "选择对象:", "包含字符串:"));
}

// ---- no CAD ----------------------------------------------------------------------

// ---- no drawing open -----------------------------------------------------------------

// The CAD runs without a drawing: every member says so and ends, asking
// nothing and sending nothing.
TEST_F(SelectionTest, EveryMemberSaysWhenNoDrawingIsOpen) {
  doc->Close();
  for (const auto& [name, member] :
       std::initializer_list<std::pair<const char*, void (*)()>>{{"编  码", SelectByCode},
                                                                 {"多段线", SelectPolylines},
                                                                 {"直  线", SelectLines},
                                                                 {"文  字", SelectTexts},
                                                                 {"图  块", SelectBlocks},
                                                                 {"填  充", SelectHatches},
                                                                 {"颜  色", SelectByColor},
                                                                 {"单  点", SelectPoints},
                                                                 {"图  层", SelectByLayer},
                                                                 {"按字符串", SelectParcelsByString}}) {
    SCOPED_TRACE(name);
    ui.boxes.shown.clear();
    member();
    EXPECT_THAT(IconBoxes(), ElementsAre("提示|Exclamation|没有打开的图形！"));
  }
  EXPECT_THAT(Prompts(), IsEmpty());
  EXPECT_THAT(Sent(), IsEmpty());
}

}  // namespace
}  // namespace dravik::editing
