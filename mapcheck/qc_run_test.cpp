// The quality control run and its two first steps.
#include "mapcheck/qc_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "mapcheck/mapcheck_testutil.h"
#include "shell/command_steps.h"

namespace dravik::mapcheck {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// ---- the name-text rules -----------------------------------------------------

struct RuleCase {
  const char* text;
  NameTextRule rule;
};

TEST(NameTextRules, AAndB) {
  const RuleCase cases[] = {
      {"张村", NameTextRule::Leave},         // two characters: too short for A
      {"新张村", NameTextRule::SetSize},     // three characters ending in 村
      {"  新张村 ", NameTextRule::SetSize},  // counted without its blanks
      {"红星机械厂", NameTextRule::SetSize}, {"某某公司", NameTextRule::SetSize}, {"居民委员会", NameTextRule::SetSize},
      {"养殖场", NameTextRule::SetSize},     {"农场", NameTextRule::Leave},  // two characters: neither A nor B
      {"人民路", NameTextRule::Leave},                                       // three characters: too short for B
      {"人民路口", NameTextRule::Ask},                                       // four, ending in a Chinese character
      {"土地已平整", NameTextRule::Leave},                                   // never asked about
      {"土地已平整地", NameTextRule::Ask},   {"ABCD", NameTextRule::Leave},  // letters never qualify
      {"1234", NameTextRule::Leave},                                         // nor digits
      {"ABC/", NameTextRule::Leave},                                         // nor the slash (47)
      {"ABC.", NameTextRule::Ask},                                           // a full stop (46) does
      {"ABC)", NameTextRule::Ask},           {"abc-", NameTextRule::Ask},         {"", NameTextRule::Leave},
      {"    ", NameTextRule::Leave},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyNameText(c.text), c.rule) << c.text;
}

TEST(VegetationBoundaryCodes, WholeNumbersOnly) {
  for (const char* code : {"211300", "211100", "211200", "211400", "212100", "212500", "213100", "213201", "213500",
                           "214100", "213901", "172001", " 211300 ", "211300.0"})
    EXPECT_TRUE(IsVegetationBoundaryCode(code)) << code;
  for (const char* code : {"141101", "211300-1", "", "abc", "2113"})
    EXPECT_FALSE(IsVegetationBoundaryCode(code)) << code;
}

TEST(AssistDirection, OnlyExactAnswers) {
  EXPECT_EQ(AssistDirectionFor("1").target, "ASSIST");
  EXPECT_EQ(AssistDirectionFor("1").layers, "Zbtz,gxyz");
  EXPECT_EQ(AssistDirectionFor("2").target, "ZBTZ");
  EXPECT_EQ(AssistDirectionFor("2").layers, "Assist");
  for (const char* other : {"", " 1", "1 ", "3", "12"}) EXPECT_TRUE(AssistDirectionFor(other).layers.empty()) << other;
}

// ---- assistfz -------------------------------------------------------------------

class AssistTest : public MapcheckTest {
 protected:
  void SetUp() override {
    MapcheckTest::SetUp();
    doc->Layers().Add("ASSIST");
    doc->Layers().Add("ZBTZ");
  }
  host::EntityPtr Coded(const std::string& layer, const std::string& code) {
    auto e = Polyline(layer);
    Code(e, "SOUTH", code);
    return e;
  }
};

TEST_F(AssistTest, AnswerOneMovesVegetationBoundariesOnly) {
  auto boundary = Coded("Zbtz", "211300");
  auto gxyz = Coded("gxyz", "172001");
  auto house = Coded("Zbtz", "141101");
  auto suffixed = Coded("Zbtz", "211300-1");
  auto bare = Polyline("Zbtz");
  auto oldStyle = ms->AddPolyline({At(0, 0).x, At(0, 0).y, 0, At(5, 5).x, At(5, 5).y, 0});
  oldStyle->SetLayer("Zbtz");
  Code(oldStyle, "SOUTH", "211300");
  user.Queue(cad::Answer::Typed("1"));

  EXPECT_TRUE(assistfz());

  EXPECT_EQ(LayerOf(boundary), "ASSIST");
  EXPECT_EQ(LayerOf(gxyz), "ASSIST");
  EXPECT_EQ(LayerOf(house), "ZBTZ");
  EXPECT_EQ(LayerOf(suffixed), "ZBTZ");
  EXPECT_EQ(LayerOf(bare), "ZBTZ");
  EXPECT_EQ(LayerOf(oldStyle), "ZBTZ");
  EXPECT_THAT(Prompts(), ElementsAre("<1>.将植被边界线放入Assist图层<2>.还原:"));
  const auto printed = Printed();
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed.front(), "[植被填充层处理]\r\n");
  EXPECT_EQ(printed.back(), "OK！finish。");
}

TEST_F(AssistTest, AnswerTwoUndoesAnswerOne) {
  auto boundary = Coded("Zbtz", "213201");
  user.Queue({cad::Answer::Typed("1"), cad::Answer::Typed("2")});
  assistfz();
  EXPECT_EQ(LayerOf(boundary), "ASSIST");
  assistfz();
  EXPECT_EQ(LayerOf(boundary), "ZBTZ");
}

TEST_F(AssistTest, OtherAnswersMoveNothing) {
  auto boundary = Coded("Zbtz", "211300");
  user.Queue({cad::Answer::Typed("3"), cad::Answer::EnterKey(), cad::Answer::Typed(" 1")});
  for (int i = 0; i < 3; ++i) {
    assistfz();
    EXPECT_EQ(LayerOf(boundary), "ZBTZ");
    EXPECT_EQ(Printed().back(), "OK！finish。");
  }
}

TEST_F(AssistTest, MissingTargetLayerKeepsTheEntity) {
  auto boundary = Coded("ASSIST", "211300");
  auto second = Coded("ASSIST", "211300");
  doc->Layers().Item("ZBTZ")->Delete();
  user.Queue(cad::Answer::Typed("2"));
  assistfz();
  EXPECT_EQ(LayerOf(boundary), "ASSIST");
  EXPECT_EQ(LayerOf(second), "ASSIST");
  // The failed move is skipped and the walk goes on to its end; no layer is
  // made behind the user's back.
  EXPECT_EQ(Printed().back(), "OK！finish。");
  EXPECT_THROW(doc->Layers().Item("ZBTZ"), host::HostError);
  // With the layer back the same answer moves both: they are lines the
  // command takes, so it was the missing layer that kept them.
  doc->Layers().Add("ZBTZ");
  user.Queue(cad::Answer::Typed("2"));
  assistfz();
  EXPECT_EQ(LayerOf(boundary), "ZBTZ");
  EXPECT_EQ(LayerOf(second), "ZBTZ");
}

// ---- mapsxws --------------------------------------------------------------------

class CompletionTest : public MapcheckTest {
 protected:
  host::EntityPtr Drawn(const std::string& linetype, const std::string& layer = "0") {
    try {
      doc->Linetypes().Load(linetype, "acad.lin");
    } catch (const host::HostError&) {}
    auto e = Line(layer);
    e->SetLinetype(linetype);
    return e;
  }
  // The code of the feature-code record the completion wrote.
  static std::string RadozCode(const host::EntityPtr& e) {
    auto x = shell::ReadFeatureRecord(e);
    return x.size() >= 2 ? std::get<std::string>(x.values[1]) : "";
  }
};

TEST_F(CompletionTest, LinetypesThenContoursByColour) {
  auto scarp = Drawn("10421");
  Code(scarp, "Radoz", "999999");
  Code(scarp, "GISID", "40900201");
  auto railing = Drawn("444", "dgx");  // the contour rule runs last
  auto ditch = Drawn("8352");
  auto cass = Drawn("8352");  // a CASS drawing's record
  Code(cass, "SOUTH", "000000");
  auto green = Line("dgx");
  green->SetColor(3);
  auto white = Line("dgx");
  white->SetColor(7);
  auto byLayer = Line("dgx");
  // The layer carries the linetype; the entity follows its layer.
  doc->Layers().Add("dk");
  doc->Layers().Item("dk")->SetLinetype("10421");
  auto following = Line("dk");

  EXPECT_TRUE(mapsxws());

  EXPECT_EQ(RadozCode(Fresh(scarp)), "204201");
  EXPECT_EQ(Fresh(scarp)->GetXData("GISID").size(), 2u);  // other applications stay
  EXPECT_EQ(RadozCode(Fresh(railing)), "201101");
  EXPECT_EQ(RadozCode(Fresh(ditch)), "183501");
  EXPECT_EQ(host::VarToString(Fresh(cass)->GetXData("SOUTH").values.at(1)), "183501");
  EXPECT_TRUE(Fresh(cass)->GetXData("Radoz").empty());    // recoded in place, no second record
  EXPECT_EQ(Fresh(scarp)->GetXData("Radoz").size(), 2u);  // an old record keeps its name
  EXPECT_EQ(RadozCode(Fresh(green)), "201102");
  EXPECT_EQ(RadozCode(Fresh(white)), "201101");
  EXPECT_EQ(RadozCode(Fresh(byLayer)), "201101");
  EXPECT_TRUE(Fresh(following)->GetXData("").empty());
}

TEST_F(CompletionTest, EmptyDrawingShowsOnlyThePrompts) {
  EXPECT_TRUE(mapsxws());
  EXPECT_THAT(
      Printed(),
      ElementsAre("[地形图属性完善]\r\n", "处理陡坎线无属性状态...\r\n", "处理加固坎无属性状态...\r\n",
                  "处理栏杆无属性状态...\r\n", "处理篱笆无属性状态...\r\n", "处理铁丝网无属性状态...\r\n",
                  "处理干沟无属性状态...\r\n", "处理等高线无属性状态...\r\n", "OK！已恢复以上地物所丢失的属性。"));
}

// ---- the whole run --------------------------------------------------------------

class QualityControlTest : public MapcheckTest {};

TEST_F(QualityControlTest, LayersNamesTextsAndPointsOfADrawing) {
  const testsupport::TempDir dir("dravik-qc");
  const auto in = dir / "qc_in.dxf";
  const auto out = dir / "qc_out.dxf";
  const std::string oracle = DRAVIK_TEST_DATA_DIR "/qc_oracle.py";
  int status = -1;
  const std::string made = testsupport::RunOracle(oracle, {"make", in.string()}, &status, true);
  ASSERT_EQ(status, 0) << made;
  OpenDxf(in);
  // No direction for the assist lines; Y to the one text of rule B.
  user.Queue({cad::Answer::Typed("3"), cad::Answer::Typed("y")});

  QualityControlRun();

  EXPECT_THAT(Prompts(),
              ElementsAre("<1>.将植被边界线放入Assist图层<2>.还原:", "是否将[长江大桥]更改为高1.75、宽1.0Y/N/<N>"));
  const auto printed = Printed();
  for (const char* line :
       {"正在处理图层......\r\n", "处理DLSS层\r\n", "处理JZD层\r\n", "删除单点......\r\n",
        "正在处理图形垃圾(空图层、块)\r\n", "[处理村名、厂名注记大小]\r\n", "处理[厂名/村名]:新张村\r\n"})
    EXPECT_THAT(printed, Contains(line));
  EXPECT_EQ(printed.back(), "\r操作结束。");

  SaveDxf(out);
  const std::string dump = testsupport::RunOracle(oracle, {"dump", out.string()}, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(dump.substr(0, dump.find("LAYERS")),
            "CIRCLE dlss\n"
            "LINE jmd\n"
            "LINE lad\n"  // no layer dmtz: stays
            "LINE laj\n"  // no layer jzd: stays
            "LWPOLYLINE sxss\n"
            "TEXT jmd 新村 3 0.8\n"
            "TEXT zj ABCD 3 0.8\n"
            "TEXT zj 土地已平整 3 0.8\n"
            "TEXT zj 张村 3 0.8\n"
            "TEXT zj 新张村 1.75 1\n"
            "TEXT zj 长江大桥 1.75 1\n");
  // Emptied and unused layers and blocks are purged.
  const std::string layers = dump.substr(dump.find("LAYERS"));
  for (const char* gone : {" EMPTY1", " LAB", " lar", " las", "UNUSED"})
    EXPECT_EQ(layers.find(gone), std::string::npos) << gone;
  for (const char* kept : {" jmd", " dlss", " sxss", " zj", " laj", " lad"})
    EXPECT_NE(layers.find(kept), std::string::npos) << kept;
}

// The purge at the end of the run removes only what nothing names: a
// drawing whose layers, text styles and blocks are each named by one kind of
// thing only (an attribute, an MTEXT, a dimension style, a viewport ...; the
// CAD's tests list them) keeps them, and ezdxf reads the saved drawing with
// every name and pointer defined; what nothing names is gone.
TEST_F(QualityControlTest, PurgeKeepsWhatAnythingNames) {
  const testsupport::TempDir dir("dravik-qc-purge");
  const auto in = dir / "purge_in.dxf";
  const auto out = dir / "purge_out.dxf";
  const std::string oracle = DRAVIK_SOURCE_DIR "/cad/testdata/ezdxf_purge.py";
  int status = -1;
  const std::string made = testsupport::RunOracle(oracle, {"make", in.string()}, &status, true);
  ASSERT_EQ(status, 0) << made;
  OpenDxf(in);
  user.Queue({cad::Answer::Typed("3")});

  QualityControlRun();

  EXPECT_THAT(Printed(), Contains("正在处理图形垃圾(空图层、块)\r\n"));
  SaveDxf(out);
  const std::string checked = testsupport::RunOracle(oracle, {"check", out.string()}, &status, true);
  ASSERT_EQ(status, 0) << checked;
  std::istringstream lines(checked);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "audit errors 0 fixes 0");
  int cases = 0;
  while (std::getline(lines, line)) {
    // "case KIND NAME WHAT kept|gone": only a layer, style or block that
    // nothing names goes
    ASSERT_EQ(line.rfind("case ", 0), 0u) << line;
    const bool purged =
        line.rfind("case layer ", 0) == 0 || line.rfind("case style ", 0) == 0 || line.rfind("case block ", 0) == 0;
    const bool unnamed = line.find(" - ") != std::string::npos;
    EXPECT_TRUE(line.ends_with(purged && unnamed ? " gone" : " kept")) << line;
    ++cases;
  }
  EXPECT_GT(cases, 30);
}

TEST_F(QualityControlTest, RuleATextIsNotAskedAboutAndEnterLeavesRuleB) {
  doc->Layers().Add("zj");
  auto village = Text("zj", "新张村");
  auto bridge = Text("zj", "长江大桥", 0, 10);
  auto fourLetters = Text("zj", "ABC.", 0, 20);
  user.Queue({cad::Answer::Typed("3"), cad::Answer::EnterKey(), cad::Answer::Typed("N")});
  QualityControlRun();
  EXPECT_THAT(Prompts(),
              ElementsAre("<1>.将植被边界线放入Assist图层<2>.还原:", "是否将[长江大桥]更改为高1.75、宽1.0Y/N/<N>",
                          "是否将[ABC.]更改为高1.75、宽1.0Y/N/<N>"));
  EXPECT_DOUBLE_EQ(Fresh(village)->Height(), 1.75);
  EXPECT_DOUBLE_EQ(Fresh(bridge)->Height(), 3.0);
  EXPECT_DOUBLE_EQ(Fresh(fourLetters)->Height(), 3.0);
  EXPECT_THAT(Printed(), Not(Contains("处理[厂名/村名]:长江大桥\r\n")));
}

}  // namespace
}  // namespace dravik::mapcheck
