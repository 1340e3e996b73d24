#include "terrain/vegetation_coding.h"

#include <gmock/gmock.h>

#include "terrain/terrain_testutil.h"

namespace dravik::terrain {
namespace {

using cad::Answer;
using ::testing::Contains;

TEST(OrchardStemTest, LengthAndAngleWindowsAreOpen) {
  struct Case {
    double length, angle;
    bool stem;
  };
  for (const Case& c : {Case{0.705, 1.5708, true}, Case{0.7, 1.5708, false}, Case{0.71, 1.5708, false},
                        Case{0.705, 1.57, false}, Case{0.705, 1.58, false}, Case{0.705, 4.712, false}})
    EXPECT_EQ(IsOrchardStem(c.length, c.angle), c.stem) << c.length << " " << c.angle;
}

TEST(VegetationClassTest, AnswersAndCodes) {
  EXPECT_EQ(VegetationClassChoices().size(), 18u);
  EXPECT_EQ(VegetationClassCode(3), "81030230");
  EXPECT_EQ(VegetationClassCode(7), "81030230");
  EXPECT_EQ(VegetationClassCode(13), "81030432");
  EXPECT_EQ(VegetationClassCode(15), "81060231");
  EXPECT_FALSE(VegetationClassCode(0));
  EXPECT_FALSE(VegetationClassCode(19));
}

class VegetationCodingTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    doc->Layers().Add("2");
    doc->Layers().Add("4");
    DefineBlock("gc125", 0.3);
  }
  // An upright stem of 0.705 from (dx, dy) with a circle whose outline
  // passes through the stem's start.
  host::EntityPtr Stem(double dx, double dy, bool up = true) {
    return up ? Line("ZBTZ", At(dx, dy), At(dx, dy + 0.705)) : Line("ZBTZ", At(dx, dy + 0.705), At(dx, dy));
  }
  host::Entities Orchards() const {
    host::Entities out;
    for (const auto& e : All("AcDbBlockReference"))
      if (e->Name() == "gc125") out.push_back(e);
    return out;
  }
};

TEST_F(VegetationCodingTest, LooseOrchardSymbolsBecomeBlocks) {
  auto stem = Stem(0, 0);
  auto head = Circle("ZBTZ", 0, -0.05, 0.05);
  auto bare = Stem(10, 0);  // no circle
  auto twice = Stem(20, 0);
  auto twiceA = Circle("ZBTZ", 20, -0.05, 0.05);
  auto twiceB = Circle("ZBTZ", 20.05, 0, 0.02);
  auto down = Stem(30, 0, false);
  Circle("ZBTZ", 30, -0.05, 0.05);
  auto far = Stem(40, 0);
  auto farCircle = Circle("ZBTZ", 40, -0.3, 0.1);  // its outline stays 0.2 away
  WillSelect({stem, bare, twice, down, far});

  RepairOrchardSymbols();

  const auto orchards = Orchards();
  ASSERT_EQ(orchards.size(), 1u);
  EXPECT_EQ(orchards[0]->InsertionPoint(), At(0, 0));
  EXPECT_DOUBLE_EQ(orchards[0]->XScaleFactor(), 0.5);
  EXPECT_DOUBLE_EQ(orchards[0]->ZScaleFactor(), 0.5);
  EXPECT_EQ(orchards[0]->Layer(), "2");
  EXPECT_EQ(LayerOf(head), "4");
  EXPECT_EQ(LayerOf(stem), "4");
  EXPECT_EQ(LayerOf(bare), "4") << "a stem goes to 4 whether or not its circle is found";
  EXPECT_EQ(LayerOf(twice), "4");
  EXPECT_EQ(LayerOf(twiceA), "ZBTZ");
  EXPECT_EQ(LayerOf(twiceB), "ZBTZ");
  EXPECT_EQ(LayerOf(down), "ZBTZ") << "a stem drawn downwards is no stem";
  EXPECT_EQ(LayerOf(far), "4");
  EXPECT_EQ(LayerOf(farCircle), "ZBTZ");
}

TEST_F(VegetationCodingTest, ASecondRunAddsNoSecondSymbol) {
  auto stem = Stem(0, 0);
  Circle("ZBTZ", 0, -0.05, 0.05);
  WillSelect({stem});
  RepairOrchardSymbols();
  WillSelect({stem});
  RepairOrchardSymbols();
  EXPECT_EQ(Orchards().size(), 1u);
}

TEST_F(VegetationCodingTest, BoundariesTakeTheClassOfTheAnswer) {
  auto field = Lw("ZB", {0, 0, 10, 0, 10, 10});
  auto pond = Lw("ZB", {20, 0, 30, 0, 30, 10});
  auto skipped = Lw("ZB", {40, 0, 50, 0});
  auto stopped = Lw("ZB", {60, 0, 70, 0});
  auto after = Lw("ZB", {80, 0, 90, 0});
  Fresh(skipped)->SetColor(6);
  WillSelect({field, pond, skipped, stopped, after});
  user.Queue({Answer::Typed("7"), Answer::Typed("25"), Answer::Typed("13"), Answer::EnterKey(), Answer::EscKey()});

  CodeVegetationBoundaries();

  const auto record = [&](const host::EntityPtr& e) { return Fresh(e)->GetXData("GISID"); };
  ASSERT_EQ(record(field).size(), 2u);
  EXPECT_EQ(host::VarToString(record(field).values[1]), "81030230");
  EXPECT_EQ(host::VarToString(record(pond).values[1]), "81030432") << "25 is asked again";
  for (const auto& coded : {field, pond}) {
    EXPECT_EQ(LayerOf(coded), "植被面");
    EXPECT_EQ(Fresh(coded)->Color(), 3);
  }
  EXPECT_EQ(LayerOf(skipped), "ZB");
  EXPECT_EQ(Fresh(skipped)->Color(), 6) << "Enter passes it over with its own colour";
  EXPECT_TRUE(record(skipped).empty());
  EXPECT_EQ(Fresh(stopped)->Color(), host::kColorByLayer);
  EXPECT_EQ(LayerOf(after), "ZB");
  EXPECT_EQ(Fresh(after)->Color(), host::kColorByLayer) << "Esc ends the run";
  EXPECT_THAT(Printed(), Contains(VegetationClassMenu()));
}

}  // namespace
}  // namespace dravik::terrain
