// Thickness and block conversions, code file to layers, circle to point.
#include "mapcheck/conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "mapcheck/mapcheck_testutil.h"

namespace dravik::mapcheck {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string SouthCode(const host::EntityPtr& e) {
  auto x = e->GetXData("south");
  return x.size() >= 2 ? host::VarToString(x.values[1]) : "<none>";
}

// ---- 厚度取2位 -------------------------------------------------------------------------

TEST(TwoDecimals, FormatsThroughTwoDecimals) {
  const std::pair<double, double> cases[] = {{1.234, 1.23}, {1.236, 1.24},   {2, 2}, {2.719, 2.72},
                                             {1.005, 1.01}, {-1.235, -1.24}, {0, 0}, {1234.5678, 1234.57}};
  for (auto [in, out] : cases) EXPECT_DOUBLE_EQ(TwoDecimals(in), out) << in;
}

class ConversionTest : public MapcheckTest {
 protected:
  host::EntityPtr BlockRef(const std::string& block, double dx, double dy) {
    try {
      doc->Blocks().Item(block);
    } catch (const host::HostError&) {
      doc->Blocks().Add({0, 0, 0}, block)->AddCircle({0, 0, 0}, 1);
    }
    return ms->InsertBlock(At(dx, dy, 3), block, 1, 1, 1, 0.5);
  }
};

TEST_F(ConversionTest, ThicknessToTwoDecimalsTakesLinearEntitiesOnly) {
  auto line = Line("0");
  line->SetThickness(1.234);
  auto circle = Circle("0", 0, 0, 5);
  circle->SetThickness(2.719);
  auto pl = Polyline("0");
  pl->SetThickness(0.555);
  auto point = Point("0");
  point->SetThickness(1.234);
  ThicknessToTwoDecimals();
  EXPECT_DOUBLE_EQ(Fresh(line)->Thickness(), 1.23);
  EXPECT_DOUBLE_EQ(Fresh(circle)->Thickness(), 2.72);
  EXPECT_DOUBLE_EQ(Fresh(pl)->Thickness(), 0.56);
  EXPECT_DOUBLE_EQ(Fresh(point)->Thickness(), 1.234);
  EXPECT_THAT(Printed(), ElementsAre("处理中....\r\n", "已处理!ok....\r\n"));
}

// ---- 厚度转属性 -------------------------------------------------------------------------

TEST_F(ConversionTest, ThicknessOfAPickedEntityCodesEveryEntityOfIt) {
  auto line = Line("0");
  line->SetThickness(5);
  auto circle = Circle("0", 30, 0, 2);
  circle->SetThickness(5);
  auto other = Line("0", 60);
  other->SetThickness(4);
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(line->Handle()), cad::Answer::Typed("141101")});
  ThicknessToCode();
  EXPECT_THAT(Prompts(), ElementsAre("请输入厚度值<回车选择实体>:", "选择实体:", "请输入CASS属性:"));
  EXPECT_THAT(Printed(), ElementsAre("厚度为:5\r\n", "处理完成!"));
  for (const auto& e : {line, circle}) {
    EXPECT_EQ(Fresh(e)->Color(), 100);
    EXPECT_EQ(SouthCode(Fresh(e)), "141101");
  }
  EXPECT_EQ(SouthCode(Fresh(other)), "<none>");
}

TEST_F(ConversionTest, TypedThicknessIsReadFromItsStart) {
  auto line = Line("0");
  line->SetThickness(2.5);
  user.Queue({cad::Answer::Typed("2.5米"), cad::Answer::Typed("")});
  ThicknessToCode();
  EXPECT_EQ(Fresh(line)->Color(), 100);
  EXPECT_EQ(SouthCode(Fresh(line)), "");  // an empty code is written as such
}

TEST_F(ConversionTest, PickedBlockReferenceHasNoThickness) {
  auto ref = BlockRef("gc200", 0, 0);
  auto line = Line("0");
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(ref->Handle())});
  ThicknessToCode();
  EXPECT_THAT(Printed(), ElementsAre("实体无厚度!"));
  EXPECT_EQ(Fresh(line)->Color(), host::kColorByLayer);
}

TEST_F(ConversionTest, EscAtTheCodePromptWritesNothing) {
  auto line = Line("0");
  line->SetThickness(5);
  user.Queue({cad::Answer::Typed("5"), cad::Answer::EscKey()});
  ThicknessToCode();
  EXPECT_EQ(Fresh(line)->Color(), host::kColorByLayer);
  EXPECT_EQ(SouthCode(Fresh(line)), "<none>");
}

// ---- 块转属性, 块替换 ---------------------------------------------------------------------

TEST_F(ConversionTest, BlockToCodeCodesTheReferencesOfOneBlock) {
  auto a = BlockRef("gc200", 0, 0);
  auto b = BlockRef("gc200", 10, 0);
  auto other = BlockRef("gc201", 20, 0);
  user.Queue({cad::Answer::Typed("gc200"), cad::Answer::Typed("141101")});
  BlockToCode();
  for (const auto& e : {a, b}) {
    EXPECT_EQ(Fresh(e)->Color(), 100);
    auto x = Fresh(e)->GetXData("south");
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(std::get<std::string>(x.values[0]), "SOUTH");  // no record before: the CASS name
    EXPECT_EQ(std::get<std::string>(x.values[1]), "141101");
  }
  EXPECT_EQ(SouthCode(Fresh(other)), "<none>");
  EXPECT_THAT(Printed(), ElementsAre("处理完成!"));
}

TEST_F(ConversionTest, PickedBlockNameIsEchoed) {
  auto a = BlockRef("gc200", 0, 0);
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(a->Handle()), cad::Answer::Typed("141101")});
  BlockToCode();
  EXPECT_THAT(Printed(), ElementsAre("块名名:gc200\r\n", "处理完成!"));
  EXPECT_EQ(SouthCode(Fresh(a)), "141101");
}

// A picked block name matches only itself: replacing or coding "T.1"
// leaves "T-1" (and the others a pattern would take) alone.
TEST_F(ConversionTest, BlockNamesWithWildcardCharactersMatchOnlyThemselves) {
  doc->Blocks().Add({0, 0, 0}, kReplacementBlock)->AddCircle({0, 0, 0}, 1);
  for (const auto& [name, other] :
       std::vector<std::pair<std::string, std::string>>{{"T.1", "T-1"}, {"A#1", "A11"}, {"B*", "B2"}, {"C~", "D"}}) {
    auto mine = BlockRef(name, 0, 0);
    auto theirs = BlockRef(other, 10, 0);
    user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(mine->Handle()), cad::Answer::Typed("141101")});
    BlockToCode();
    EXPECT_EQ(SouthCode(Fresh(mine)), "141101") << name;
    EXPECT_EQ(SouthCode(Fresh(theirs)), "<none>") << name;
    user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(mine->Handle())});
    ReplaceBlock();
    EXPECT_TRUE(mine->Erased()) << name;
    EXPECT_FALSE(Fresh(theirs)->Erased()) << name;
  }
}

TEST_F(ConversionTest, ReplaceBlockWithAPickOfALine) {
  auto ref = BlockRef("gc200", 0, 0);
  auto line = Line("0");
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(line->Handle())});
  ReplaceBlock();
  EXPECT_THAT(Printed(), ElementsAre("实体块不正确"));
  EXPECT_FALSE(Gone(ref));
}

TEST_F(ConversionTest, ReplaceBlockLeavesReplacementsAtTheInsertionPoints) {
  doc->Blocks().Add({0, 0, 0}, kReplacementBlock)->AddCircle({0, 0, 0}, 1);
  doc->Layers().Add("GXYZ");
  const std::vector<host::EntityPtr> old = {BlockRef("gc200", 0, 0), BlockRef("gc200", 10, 0),
                                            BlockRef("gc200", 20, 5)};
  auto other = BlockRef("gc201", 30, 0);
  user.Queue(cad::Answer::Typed("gc200"));
  ReplaceBlock();
  for (const auto& e : old) EXPECT_TRUE(e->Erased());
  EXPECT_FALSE(Gone(other));
  std::vector<host::Point3> at;
  for (int i = 0; i < ms->Count(); ++i) {
    auto e = ms->Item(i);
    if (e->ObjectName() != "AcDbBlockReference" || e->Name() != kReplacementBlock) continue;
    at.push_back(e->InsertionPoint());
    EXPECT_EQ(e->Layer(), "GXYZ");
    EXPECT_DOUBLE_EQ(e->XScaleFactor(), 0.5);
    EXPECT_DOUBLE_EQ(e->ZScaleFactor(), 0.5);
    EXPECT_DOUBLE_EQ(e->Rotation(), 0);
  }
  EXPECT_THAT(at, ElementsAre(At(0, 0), At(10, 0), At(20, 5)));
}

TEST_F(ConversionTest, ReplaceBlockKeepsWhatCouldNotBeReplaced) {
  auto ref = BlockRef("gc200", 0, 0);  // no block gcbj0122 in the drawing
  user.Queue(cad::Answer::Typed("gc200"));
  ReplaceBlock();
  EXPECT_FALSE(Gone(ref));
  EXPECT_THAT(Printed(), ElementsAre("无法插入块gcbj0122，1个块未替换。\r\n"));
}

// ---- 批量属性转图层 ---------------------------------------------------------------------

class CodeFileTest : public MapcheckTest {
 protected:
  void CodeList(const std::vector<std::string>& lines) { WriteFile(kCodeListFile, lines); }
  host::EntityPtr Coded(const std::string& code, double dx) {
    auto e = Polyline("jmd", dx);
    Code(e, "SOUTH", code);
    return e;
  }
  std::string CurrentLayer() const { return host::VarToString(doc->GetVariable("CLAYER")); }
  bool TimeBoxShown() const {
    static const std::regex time(R"(\d{1,2}:\d\d:\d\d,\d{1,2}:\d\d:\d\d)");
    for (const auto& b : ui.boxes.shown)
      if (std::regex_match(b.text, time) && b.title.empty() && b.icon == platform::Icon::None) return true;
    return false;
  }
};

TEST_F(CodeFileTest, OneLineMovesTheEntitiesOfItsCode) {
  CodeList({"141101,一般房屋"});
  auto a = Coded("141101", 0);
  auto b = Coded("141101", 20);
  auto c = Coded("141102", 40);
  CodeFileToLayers();
  EXPECT_THAT(Sent(), ElementsAre("-layer\rm\r一般房屋_141101\r\n", "change\rp\r\np\rla\r一般房屋_141101\r\r"));
  EXPECT_EQ(Fresh(a)->Layer(), "一般房屋_141101");
  EXPECT_EQ(Fresh(b)->Layer(), "一般房屋_141101");
  EXPECT_EQ(Fresh(c)->Layer(), "jmd");
  EXPECT_EQ(CurrentLayer(), "一般房屋_141101");
  EXPECT_TRUE(TimeBoxShown());
}

// Codes of the file are codes, not patterns: "~204201" does not take every
// other code, "1411#1" takes 1411#1 only.
TEST_F(CodeFileTest, CodesOfTheFileAreMatchedLiterally) {
  CodeList({"~204201,陡坎", "1411#1,房屋"});
  auto other = Coded("141101", 0);
  auto hash = Coded("1411#1", 20);
  auto eleven = Coded("141111", 40);
  CodeFileToLayers();
  EXPECT_EQ(Fresh(other)->Layer(), "jmd");
  EXPECT_EQ(Fresh(eleven)->Layer(), "jmd");
  EXPECT_EQ(Fresh(hash)->Layer(), "房屋_1411#1");
}

// A name from the file is a layer name, never a LISP expression: "(拟建)房屋"
// makes its layer and takes its code, and "(setq zz 1)" is not evaluated.
TEST_F(CodeFileTest, NamesStartingWithAParenthesisAreLayerNames) {
  CodeList({"141101,(拟建)房屋", "141300,(setq zz 1)"});
  auto planned = Coded("141101", 0);
  auto lisp = Coded("141300", 20);
  CodeFileToLayers();
  EXPECT_EQ(Fresh(planned)->Layer(), "(拟建)房屋_141101");
  EXPECT_EQ(Fresh(lisp)->Layer(), "(setq zz 1)_141300");
  EXPECT_EQ(CurrentLayer(), "(setq zz 1)_141300");
  EXPECT_TRUE(TimeBoxShown());
}

TEST_F(CodeFileTest, UnusedCodesBlanksAndSpacesAroundFields) {
  CodeList({"999999,无", "", " 141101 , 一般房屋 ,x", "204201,陡坎"});
  auto a = Coded("141101", 0);
  CodeFileToLayers();
  EXPECT_THAT(Sent(), ElementsAre("-layer\rm\r一般房屋_141101\r\n", "change\rp\r\np\rla\r一般房屋_141101\r\r"));
  EXPECT_FALSE(HasLayer("无_999999"));
  EXPECT_EQ(Fresh(a)->Layer(), "一般房屋_141101");
}

TEST_F(CodeFileTest, NamesAreSentSafely) {
  CodeList({"141101,一般 房屋", "141102,房屋;(command \"erase\" \"all\")", "141103"});
  auto a = Coded("141101", 0);
  auto b = Coded("141102", 20);
  auto c = Coded("141103", 40);
  CodeFileToLayers();
  // The blank stays inside the one answer; the other two lines send nothing.
  EXPECT_THAT(Sent(),
              ElementsAre("-layer\rm\r\"一般 房屋_141101\"\r\n", "change\rp\r\np\rla\r\"一般 房屋_141101\"\r\r"));
  EXPECT_EQ(Fresh(a)->Layer(), "一般 房屋_141101");
  EXPECT_EQ(Fresh(b)->Layer(), "jmd");
  EXPECT_EQ(Fresh(c)->Layer(), "jmd");
  EXPECT_THAT(Printed(), Contains("第3行没有名称，已跳过。\r\n"));
}

TEST_F(CodeFileTest, EscStopsBeforeTheNextLineWithoutTheTimeBox) {
  CodeList({"141101,一般房屋", "141102,简单房屋"});
  Coded("141101", 0);
  Coded("141102", 20);
  ui.keys.PressEscAtPoll(2);
  CodeFileToLayers();
  EXPECT_EQ(Sent().size(), 2u);  // the first line only
  EXPECT_FALSE(TimeBoxShown());
}

// Without its list the run changes nothing and ends with its times; the
// box names the file as the command knows it and where it lies here.
TEST_F(CodeFileTest, UnreadableFileSaysWhereItLiesAndStillShowsTheTimeBox) {
  auto a = Coded("141101", 0);
  CodeFileToLayers();
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  const std::string local = platform::NativePath(kCodeListFile).string();
  EXPECT_EQ(ui.boxes.shown[0].text.rfind(std::string("无法读取文件:") + kCodeListFile + "\n", 0), 0u);
  EXPECT_NE(ui.boxes.shown[0].text.find(local), std::string::npos) << ui.boxes.shown[0].text;
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Critical);
  EXPECT_TRUE(TimeBoxShown());
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_EQ(Fresh(a)->Layer(), "jmd");
}

TEST(LayerNameAnswer, ValidNamesOnly) {
  EXPECT_EQ(LayerNameAnswer("一般房屋_141101"), "一般房屋_141101");
  EXPECT_EQ(LayerNameAnswer("一般 房屋_141101"), "\"一般 房屋_141101\"");
  EXPECT_EQ(LayerNameAnswer("(x)_1"), "\"(x)_1\"");
  for (const char* bad : {"", "a;b", "a\"b", "a<b", "a*b", "a,b", "a=b", "a\\b", "a/b", "a\tb"})
    EXPECT_EQ(LayerNameAnswer(bad), std::nullopt) << bad;
}

// ---- 圆转点 --------------------------------------------------------------------------------

TEST_F(ConversionTest, CircleToPoint) {
  auto circle = ms->AddCircle({10, 20, 5}, 3);
  auto line = ms->AddLine({0, 0, 0}, {30, 30, 0});
  user.Queue(cad::Answer::HandleSel({circle->Handle(), line->Handle()}));
  CircleToPoint();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "使用前请将高程点打散！操作后高程注记放入GCD1图层中，注意修改回GCD图层。");
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Exclamation);
  EXPECT_TRUE(HasLayer("GCD1"));
  EXPECT_EQ(CountOf("AcDbCircle"), 0);
  EXPECT_FALSE(Gone(line));
  ASSERT_EQ(CountOf("AcDbPoint"), 1);
  EXPECT_EQ(ms->Item(ms->Count() - 1)->Coordinates(), (std::vector<double>{10, 20, 0}));
}

TEST_F(ConversionTest, CircleToPointTwiceKeepsOneLayerAndEscChangesNothing) {
  auto circle = Circle("0", 0, 0, 1);
  user.Queue({cad::Answer::EscKey(), cad::Answer::EscKey()});
  CircleToPoint();
  CircleToPoint();
  EXPECT_TRUE(HasLayer("GCD1"));
  EXPECT_FALSE(Gone(circle));
  int gcd1 = 0;
  for (int i = 0; i < doc->Layers().Count(); ++i) gcd1 += doc->Layers().Item(i)->Name() == "GCD1";
  EXPECT_EQ(gcd1, 1);
}

}  // namespace
}  // namespace dravik::mapcheck
