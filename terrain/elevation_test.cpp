#include "terrain/elevation.h"

#include <gmock/gmock.h>

#include <cmath>

#include "shell/host/connect.h"
#include "terrain/terrain_steps.h"
#include "terrain/terrain_testutil.h"

namespace dravik::terrain {
namespace {

using cad::Answer;

TEST(AnnotationValueTest, ReadsTheNumberTheTextBeginsWith) {
  struct Case {
    const char* text;
    double value;
    bool number;
  };
  for (const Case& c :
       {Case{"56.35", 56.35, true}, Case{"56.35m", 56.35, true}, Case{"5 6.3", 56.3, true}, Case{"-1.2", -1.2, true},
        Case{" .5", 0.5, true}, Case{"1.5E2", 150, true}, Case{"高程", 0, false}, Case{"abc", 0, false},
        Case{"", 0, false}, Case{"-", 0, false}, Case{"0.00", 0, true}}) {
    EXPECT_DOUBLE_EQ(AnnotationValue(c.text), c.value) << c.text;
    EXPECT_EQ(BeginsWithNumber(c.text), c.number) << c.text;
  }
  EXPECT_EQ(AnnotationText(56.349), "56.35");
  EXPECT_EQ(AnnotationText(-0.25), "-0.25");
  EXPECT_EQ(AnnotationText(12.5), "12.50");
}

class ProbeTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    host::ConnectProbe();
  }
};

TEST_F(ProbeTest, PolygonUsesTheOldDegreeFactorAndLiesAtZeroHeight) {
  const host::Point3 centre = ProbeCentre(At(0, 0, 100));
  EXPECT_DOUBLE_EQ(centre.z, 0);
  EXPECT_DOUBLE_EQ(centre.x, 500001.5);
  const std::vector<double> p = ProbePolygon(doc->Utility(), centre, 3);
  ASSERT_EQ(p.size(), 36u);
  // Vertex 11 at 330 x 0.01745 = 5.7585 radians, short of the exact angle.
  EXPECT_NEAR(p[33], centre.x + 3 * std::cos(5.7585), 1e-9);
  EXPECT_NEAR(p[34], centre.y + 3 * std::sin(5.7585), 1e-9);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(p[3 * k + 2], 0);
}

TEST_F(ProbeTest, RadiusAnswers) {
  struct Case {
    Answer answer;
    int radius;
  };
  for (const Case& c : {Case{Answer::Typed("0"), 3}, Case{Answer::EnterKey(), 3}, Case{Answer::EscKey(), 3},
                        Case{Answer::Typed("5"), 5}, Case{Answer::Typed("-3"), -3}}) {
    user.Queue(c.answer);
    EXPECT_EQ(AskProbeRadius(doc), c.radius);
  }
  EXPECT_THAT(Prompts(), ::testing::Each(::testing::HasSubstr("请输入搜索范围:<3>/:")));
  EXPECT_EQ(Printed().front(), "预处理!");
  EXPECT_EQ(Printed()[1], "正在处理第1步!");
}

TEST_F(ProbeTest, SearchCatchesWhatCrossesThePolygon) {
  auto annotation = Text("GCD", "56.35", 1, 0, 1);
  Insert("gc200", "GCD", 0, 0);    // 2.55 from the centre: inside
  Insert("gc200", "GCD", -3, 0);   // 5.52 from the centre, symbol radius 0.2: outside
  Insert("gc200", "DGX", 0.5, 1);  // another layer: the filter drops it
  struct Case {
    int radius;
    int count;
  };
  for (const Case& c : {Case{3, 1}, Case{-3, 1}, Case{1, 0}, Case{6, 2}}) {
    auto set = ProbeSearch(doc, annotation, c.radius, "SS2", Filter({0, "insert", 8, "GCD"}));
    EXPECT_EQ(terrain::CountOf(set), c.count) << c.radius;
  }
  // Without a filter the annotation itself is caught too.
  EXPECT_EQ(terrain::CountOf(ProbeSearch(doc, annotation, 3, "Blockent")), 3);
}

TEST_F(ProbeTest, RestoringWritesTheHeightThenMarksThePair) {
  auto annotation = Text("GCD", "56.35", 1, 0);
  auto point = Insert("gc200", "GCD", 0, 0, 12);
  doc->Layers().Add("GCD1");
  EXPECT_TRUE(RestorePointHeight(annotation, point));
  EXPECT_EQ(Fresh(point)->InsertionPoint(), At(0, 0, 56.35));
  EXPECT_EQ(LayerOf(annotation), "GCD1");
  EXPECT_EQ(Fresh(annotation)->Color(), kDoneColor);
  EXPECT_EQ(Fresh(annotation)->TextString(), "56.35");

  // A pick without an insertion point is not restored, and nothing is marked.
  auto other = Text("GCD", "7.5", 20, 0);
  auto line = Line("DGX", At(18, 0), At(19, 1));
  EXPECT_FALSE(RestorePointHeight(other, line));
  EXPECT_EQ(LayerOf(other), "GCD");
  EXPECT_EQ(LayerOf(line), "DGX");
  EXPECT_EQ(Fresh(other)->Color(), host::kColorByLayer);
}

}  // namespace
}  // namespace dravik::terrain
