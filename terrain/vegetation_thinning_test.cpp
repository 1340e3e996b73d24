#include "terrain/vegetation_thinning.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include "platform/basic_text.h"
#include "terrain/terrain_testutil.h"
#include "terrain/vegetation_symbols.h"

namespace dravik::terrain {
namespace {

using cad::Answer;
using ::testing::Contains;
using ::testing::ElementsAre;

TEST(VegetationSymbolTableTest, RowsCodesAndBlocks) {
  const auto& table = VegetationSymbolTable();
  ASSERT_EQ(table.size(), 78u);
  std::set<std::string> codes, blocks;
  for (const auto& row : table) {
    codes.insert(row.code);
    blocks.insert(row.block);
  }
  EXPECT_EQ(codes.size(), 78u);
  EXPECT_EQ(blocks.size(), 40u);
  EXPECT_EQ(table[0].name, "稻田符号");
  EXPECT_EQ(table[77].code, "206301");
  EXPECT_EQ(SymbolOfBlock("GC120")->code, "2111001") << "the first row of a block wins, case aside";
  EXPECT_EQ(SymbolOfBlock("gc253")->code, "2132032");
  EXPECT_FALSE(SymbolOfBlock("gc200"));
  EXPECT_EQ(SymbolOfCode(211101)->block, "gc120");
  EXPECT_FALSE(SymbolOfCode(202101));
  EXPECT_EQ(CodeForCodeCommand("2111001"), "211100-1");
  EXPECT_EQ(CodeForCodeCommand("213202"), "213202");
}

TEST(VegetationThinningTest, ScaleAndWriteBlockStrings) {
  struct Case {
    host::Variant userr1;
    double scale;
  };
  for (const Case& c : {Case{1000.0, 1}, Case{500.0, 0.5}, Case{2000.0, 2}, Case{std::string("1000"), 1},
                        Case{host::Variant{}, 0.5}, Case{0.0, 0.5}, Case{-5.0, 0.5}})
    EXPECT_DOUBLE_EQ(SymbolScale(c.userr1), c.scale) << host::VarToString(c.userr1);
  EXPECT_EQ(WriteBlockCommand(false), "-wblock d:\\TempDwg.dwg\r\r0,0,0\rp\r\r");
  EXPECT_EQ(WriteBlockCommand(true), "-wblock d:\\TempDwg.dwg\rY\r\r0,0,0\rp\r\r");
}

class ThinningTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    doc->SetVariable("USERR1", 500.0);
    DefineBlock("gc120", 0.5);
    DefineBlock("gc254", 0.5);
  }
  // The CASS data file questions: file to write, file to read, scale,
  // filter distance in millimetres on the map (10 mm at 1:500 is 5 m).
  void AnswerDataFile() {
    user.Queue({Answer::Typed("d:\\zb.dat"), Answer::Typed("d:\\zb.dat"), Answer::Typed("500"), Answer::Typed("10")});
  }
  std::vector<host::Point3> SymbolsOf(const std::string& block) const {
    std::vector<host::Point3> out;
    for (const auto& e : All("AcDbBlockReference"))
      if (e->Name() == block && platform::basic::UCase(e->Layer()) == "ZBTZ") out.push_back(e->InsertionPoint());
    return out;
  }
};

TEST_F(ThinningTest, SymbolsAreThinnedInANewDrawing) {
  Insert("gc120", "zbtz", 0, 0);
  Insert("gc120", "zbtz", 1, 0);  // 1 m from the first: thinned out
  Insert("gc120", "zbtz", 50, 0);
  Insert("gc254", "ZBTZ", 100, 0);
  Line("zbtz", At(0, 10), At(5, 10));
  ui.boxes.Queue(platform::Answer::Ok);
  AnswerDataFile();
  const int sourceCount = doc->ModelSpace()->Count();

  ThinVegetation();

  // The source keeps every symbol it had: the new drawing got copies.
  EXPECT_EQ(doc->ModelSpace()->Count(), sourceCount);
  for (int i = 0; i < sourceCount; ++i) EXPECT_FALSE(doc->ModelSpace()->Item(i)->Erased());

  ASSERT_EQ(session->Documents().Count(), 2);
  EXPECT_NE(session->ActiveDocument()->Name(), doc->Name());
  EXPECT_THAT(SymbolsOf("gc120"), ElementsAre(At(0, 0), At(50, 0)));
  EXPECT_THAT(SymbolsOf("gc254"), ElementsAre(At(100, 0)));
  for (const auto& e : All("AcDbBlockReference")) EXPECT_DOUBLE_EQ(e->XScaleFactor(), 0.5);
  EXPECT_TRUE(All("AcDbText").empty()) << "the points' annotations are erased";
  EXPECT_TRUE(All("AcDbLine").empty());

  const auto sent = Sent();
  ASSERT_GE(sent.size(), 10u);
  EXPECT_EQ(sent[0], "-wblock d:\\TempDwg.dwg\r\r0,0,0\rp\r\r");
  EXPECT_EQ(sent[1], "_U\r");  // what the write took from the source comes back
  EXPECT_EQ(sent[2], "-insert *d:/TempDwg.dwg\r0,0\r1\r\r");
  EXPECT_THAT(sent, Contains("change\rp\r\rp\re\r2111001\r\r"));
  EXPECT_THAT(sent, Contains("change\rp\r\rp\re\r213202\r\r"));
  const auto from = std::find(sent.begin(), sent.end(), "cetoce\r3\rZBTZ\r202101\r");
  ASSERT_NE(from, sent.end());
  EXPECT_THAT(std::vector<std::string>(from, from + 5),
              ElementsAre("cetoce\r3\rZBTZ\r202101\r", "change\rp\r\rp\rla\rGCD\r\r", "LINKSJX1\r2\rp\r\r",
                          "ZHKZD\r1\r", "EXPLODEGCD\rall\r\r"));
  EXPECT_THAT(sent, Contains("-insert gc120\r500050,2500000\r0.5\r0.5\r0\r"));
  EXPECT_THAT(sent, Contains("TKTOTK\r5\rgc120\r211100-1\r"));
  EXPECT_EQ(sent.back(), "TKTOTK\r5\rgc254\r213202\r");
  EXPECT_EQ(host::VarToString(session->ActiveDocument()->GetVariable("filedia")), "1");
  EXPECT_EQ(user.Pending(), 0u);
}

TEST_F(ThinningTest, SymbolsOfBlocksNotInTheTableStaySymbolsAndAreReported) {
  DefineBlock("tree_x", 0.5);
  Insert("gc120", "zbtz", 0, 0);
  Insert("tree_x", "zbtz", 10, 0);
  Insert("tree_x", "zbtz", 30, 0);
  ui.boxes.Queue(platform::Answer::Ok);
  AnswerDataFile();
  ThinVegetation();
  ASSERT_EQ(session->Documents().Count(), 2);
  EXPECT_THAT(SymbolsOf("gc120"), ElementsAre(At(0, 0)));
  EXPECT_THAT(SymbolsOf("tree_x"), ElementsAre(At(10, 0), At(30, 0)));
  ASSERT_FALSE(ui.boxes.shown.empty());
  EXPECT_EQ(ui.boxes.shown.back().text, "以下图块不在植被符号表中，没有抽稀，保留原样：\rtree_x（2个）");
  // No bare elevation point stands for them.
  for (const auto& e : All("AcDbBlockReference")) EXPECT_NE(platform::basic::UCase(e->Layer()), "GCD");
}

TEST_F(ThinningTest, CancelTouchesNothing) {
  auto symbol = Insert("gc120", "zbtz", 0, 0);
  ui.boxes.Queue(platform::Answer::Cancel);
  ThinVegetation();
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(session->Documents().Count(), 1);
  EXPECT_FALSE(Gone(symbol));
}

TEST_F(ThinningTest, NoSymbolsEndsBeforeAnyFileIsUsed) {
  // A transfer file left by an earlier command must not be taken for
  // vegetation symbols.
  Line("DGX", At(0, 0), At(1, 1));
  WriteFile("d:\\TempDwg.dwg", {"0", "EOF"});
  ui.boxes.Queue(platform::Answer::Ok);
  ThinVegetation();
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(session->Documents().Count(), 1);
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_EQ(ui.boxes.shown[1].text, "图中没有植被符号（zbtz层的图块），操作取消！");
}

TEST_F(ThinningTest, AnExistingTransferFileIsReplaced) {
  WriteFile("d:\\TempDwg.dwg", {"0", "EOF"});
  Insert("gc120", "zbtz", 0, 0);
  ui.boxes.Queue(platform::Answer::Ok);
  AnswerDataFile();
  ThinVegetation();
  ASSERT_FALSE(Sent().empty());
  EXPECT_EQ(Sent()[0], "-wblock d:\\TempDwg.dwg\rY\r\r0,0,0\rp\r\r");
  EXPECT_THAT(SymbolsOf("gc120"), ElementsAre(At(0, 0)));
}

}  // namespace
}  // namespace dravik::terrain
