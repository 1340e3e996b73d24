// Areas from coordinates, the area statistics and check, and enlarging a
// closed line to a given area.
#include <geos_c.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cass_aids/area_commands.h"
#include "cass_aids/area_math.h"
#include "cass_aids/cass_aids_testutil.h"
#include "cass_aids/cass_steps.h"
#include "platform/basic_text.h"

namespace dravik::cass_aids {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// ---- the formulas, against GEOS ---------------------------------------------------------

// GEOS's area and centroid of the closed ring through the vertices.
struct GeosFigures {
  double area = 0;
  double cx = 0;
  double cy = 0;
};
GeosFigures Geos(const std::vector<double>& xy) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::string wkt = "POLYGON((";
  char buf[64];
  for (std::size_t i = 0; i <= xy.size(); i += 2) {
    const std::size_t j = i % xy.size();
    std::snprintf(buf, sizeof buf, "%s%.17g %.17g", i ? "," : "", xy[j], xy[j + 1]);
    wkt += buf;
  }
  wkt += "))";
  GEOSWKTReader* reader = GEOSWKTReader_create_r(h);
  GEOSGeometry* g = GEOSWKTReader_read_r(h, reader, wkt.c_str());
  GeosFigures f;
  GEOSArea_r(h, g, &f.area);
  GEOSGeometry* c = GEOSGetCentroid_r(h, g);
  GEOSGeomGetX_r(h, c, &f.cx);
  GEOSGeomGetY_r(h, c, &f.cy);
  GEOSGeom_destroy_r(h, c);
  GEOSGeom_destroy_r(h, g);
  GEOSWKTReader_destroy_r(h, reader);
  GEOS_finish_r(h);
  return f;
}

std::vector<double> Ring(const std::vector<std::pair<double, double>>& offsets) {
  std::vector<double> xy;
  for (auto [dx, dy] : offsets) {
    xy.push_back(testsupport::At(dx, dy).x);
    xy.push_back(testsupport::At(dx, dy).y);
  }
  return xy;
}

std::vector<double> Reversed(const std::vector<double>& xy) {
  std::vector<double> out;
  for (std::size_t i = xy.size(); i >= 2; i -= 2) {
    out.push_back(xy[i - 2]);
    out.push_back(xy[i - 1]);
  }
  return out;
}

TEST(AreaFormulas, AgreeWithGeosAtSurveyCoordinates) {
  std::vector<std::vector<double>> rings = {
      Ring({{0, 0}, {40, 0}, {40, 25}, {0, 25}}),
      Ring({{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 40}, {0, 40}}),  // concave
      Ring({{0, 0}, {12.345, 3.21}, {4.5, 17.75}}),
  };
  // Random star-shaped parcels, tens of metres across.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> radius(5, 60), centre(-5000, 5000);
  for (int n = 0; n < 20; ++n) {
    const double cx = centre(rng), cy = centre(rng);
    std::vector<std::pair<double, double>> pts;
    const int k = 3 + n % 9;
    for (int i = 0; i < k; ++i) {
      const double a = 2 * M_PI * i / k, r = radius(rng);
      pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    rings.push_back(Ring(pts));
  }
  for (const auto& xy : rings) {
    const GeosFigures oracle = Geos(xy);
    for (const auto& ring : {xy, Reversed(xy)}) {
      EXPECT_NEAR(CoordinateArea(ring), oracle.area, 1e-6);
      const AreaCentroid c = SignedAreaCentroid(ring);
      EXPECT_NEAR(std::abs(c.area), oracle.area, 1e-6);
      EXPECT_NEAR(c.cx, oracle.cx, 1e-6);
      EXPECT_NEAR(c.cy, oracle.cy, 1e-6);
    }
  }
}

TEST(AreaFormulas, RepeatedFirstVertexAndDegenerateLines) {
  const auto square = Ring({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
  auto repeated = square;
  repeated.push_back(square[0]);
  repeated.push_back(square[1]);
  EXPECT_DOUBLE_EQ(CoordinateArea(repeated), CoordinateArea(square));
  EXPECT_DOUBLE_EQ(CoordinateArea(square), 400);
  EXPECT_EQ(CoordinateArea(Ring({{0, 0}, {10, 10}})), 0);
  EXPECT_TRUE(std::isnan(SignedAreaCentroid(Ring({{0, 0}, {10, 10}})).cx));
  // Clockwise lines have a positive signed area.
  EXPECT_GT(SignedAreaCentroid(Ring({{0, 0}, {0, 20}, {20, 20}, {20, 0}})).area, 0);
}

TEST(AreaTexts, LinesOfTheListings) {
  EXPECT_EQ(FormulaAreaLine(3, ":", 1000), " 3:面积:1000.00平方米(合1.50亩)");
  EXPECT_EQ(FormulaAreaLine(12, ".", 666.667), " 12.面积:666.67平方米(合1.00亩)");
  EXPECT_EQ(FormulaTotalLine(0), " 总面积:0.00平方米(合0.00亩)");
  EXPECT_EQ(SystemAreaPrompt(3, 1, 1500),
            "\r\n共获取实体数: 3 个 : 其中无效实体: 1\r\n\r\n面积:1500.00平方米(合2.250亩)");
}

// ---- 面积统计 [系统] --------------------------------------------------------------------

class AreaCommandTest : public CassAidsTest {
 protected:
  using CassAidsTest::All;
  cad::Answer All() const { return cad::Answer::WindowSel(At(-1000, -1000), At(2000, 2000)); }
};

TEST_F(AreaCommandTest, SystemStatisticsCountsAndSums) {
  Rectangle(0, 0, 40, 25);       // 1000
  Rectangle(100, 0, 20, 25);     // 500
  Closed({{200, 0}, {210, 0}});  // no area: invalid
  ms->AddPolyline({At(300, 0).x, At(300, 0).y, 0, At(330, 0).x, At(330, 0).y, 0, At(330, 10).x, At(330, 10).y, 0});
  ms->AddLine(At(400, 0), At(410, 0));  // not selected
  user.Queue(All());
  Run("FCK_CASS编图_面积统计_系统");
  const double oldStyle = All("AcDb2dPolyline")[0]->Area();
  EXPECT_THAT(Transcript(), HasSubstr(SystemAreaPrompt(4, 1, 1500 + oldStyle)));
  EXPECT_EQ(doc->SelectionSets().Item("text")->Count(), 4);
}

TEST_F(AreaCommandTest, SystemStatisticsOfNothing) {
  Rectangle(0, 0, 40, 25);
  user.Queue(cad::Answer::EscKey());
  Run("FCK_CASS编图_面积统计_系统");
  EXPECT_THAT(Transcript(), HasSubstr("共获取实体数: 0 个 : 其中无效实体: 0"));
  EXPECT_THAT(Transcript(), HasSubstr("面积:0.00平方米(合0.000亩)"));
}

// ---- 面积统计 [公式] --------------------------------------------------------------------

TEST_F(AreaCommandTest, UpToTenResultsInABox) {
  for (int i = 0; i < 10; ++i) Rectangle(100 * i, 0, 10, 10 * (i + 1));
  user.Queue(All());
  Run("FCK_CASS编图_面积统计_公式");
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "根据坐标计算的面积结果");
  EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Exclamation);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += FormulaAreaLine(i + 1, ":", 100.0 * (i + 1)) + "\r\n";
  expected += "\r\n" + FormulaTotalLine(5500);
  EXPECT_EQ(ui.boxes.shown[0].text, expected);
  EXPECT_THAT(ui.launcher.texts, IsEmpty());
}

TEST_F(AreaCommandTest, ElevenResultsInTheReportFile) {
  for (int i = 0; i < 11; ++i) Rectangle(100 * i, 0, 10, 10);
  user.Queue(All());
  Run("FCK_CASS编图_面积统计_公式");
  EXPECT_THAT(ui.boxes.shown, IsEmpty());
  std::vector<std::string> lines;
  for (int i = 0; i < 11; ++i) lines.push_back(FormulaAreaLine(i + 1, ".", 100));
  lines.push_back("");
  lines.push_back(FormulaTotalLine(1100));
  EXPECT_EQ(Bytes(kReportFile), testsupport::GbkLines(lines));
  EXPECT_THAT(ui.transcript.Lines(), Contains("[Notepad] D:\\watch.txt"));
}

TEST_F(AreaCommandTest, FormulaStatisticsOfNothing) {
  user.Queue(cad::Answer::EscKey());
  Run("FCK_CASS编图_面积统计_公式");
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].text, "\r\n 总面积:0.00平方米(合0.00亩)");
}

// ---- 面积核对 [系统与公式] ----------------------------------------------------------------

TEST_F(AreaCommandTest, StraightLinesAgree) {
  // Whole-metre coordinates near the origin: both areas are exact.
  ms->AddLightWeightPolyline({0, 0, 40, 0, 40, 25, 0, 25})->SetClosed(true);
  ms->AddLightWeightPolyline({100, 0, 130, 0, 130, 10, 100, 10})->SetClosed(true);
  user.Queue({cad::Answer::EscKey(), cad::Answer::WindowSel({-10, -10, 0}, {200, 200, 0})});
  Run("FCK_CASS编图_面积核对");
  EXPECT_THAT(Boxes(), ElementsAre("面积核对|没有发现面积有错误！"));
  EXPECT_THAT(Prompts(), Contains("请输入面积限差值:"));
}

TEST_F(AreaCommandTest, ArcSegmentsBeyondTheToleranceAreMarked) {
  auto straight = Rectangle(0, 0, 40, 25);
  auto arced = Rectangle(100, 0, 40, 25);
  arced->SetBulge(0, 0.2);  // a bulge below the bottom edge adds its segment
  const double difference = std::abs(CoordinateArea(arced->Coordinates()) - arced->Area());
  ASSERT_GT(difference, 10);
  user.Queue({cad::Answer::Typed("0.01"), All()});
  Run("FCK_CASS编图_面积核对");
  EXPECT_THAT(Boxes(),
              ElementsAre("|差别:" + platform::basic::CStr(difference) + "平方米", "|共发现:1个。红色线为面积不相符!"));
  EXPECT_EQ(Fresh(arced)->Color(), 1);
  EXPECT_EQ(Fresh(arced)->ConstantWidth(), 2);
  EXPECT_NE(Fresh(straight)->Color(), 1);
}

TEST(AreaCheckTolerance, ADifferenceEqualToTheTypedToleranceIsNotReported) {
  // 0.1 typed is held as the single-precision value just above 0.1.
  const double tolerance = platform::basic::CSng(0.1);
  EXPECT_GT(tolerance, 0.1);
  EXPECT_FALSE(std::abs(0.1 - 0.0) > tolerance);
}

// ---- 缩放到批定面积[增大] -----------------------------------------------------------------

class ScaleToAreaTest : public CassAidsTest {
 protected:
  void SetUp() override {
    CassAidsTest::SetUp();
    line = Rectangle(0, 0, 20, 25);  // 500 square metres
  }
  void Answer(const std::string& target) {
    user.Queue({cad::Answer::Pick(line->Handle()), cad::Answer::Typed(target)});
    Run("FCK_CASS编图_suofangdaozhiding");
  }
  host::EntityPtr line;
};

// Targets above the line's area, far beyond 25 times it too, and those
// below it by no more than 1/500 of the target.
TEST_F(ScaleToAreaTest, TargetsAreMetWithinOneHundredthOfASquareMetre) {
  const auto before = line->Coordinates();
  for (const char* target : {"1000", "500.9", "499.5", "12600", "250000"}) {
    SCOPED_TRACE(target);
    Answer(target);
    ASSERT_EQ(Count(), 2);
    const auto copy = ms->Item(1);
    EXPECT_EQ(copy->Color(), 1);
    // The CAD's own area at survey coordinates is good to 1e-4.
    EXPECT_NEAR(copy->Area(), platform::basic::Val(target), 0.01);
    // About the centroid: the copy's middle stays the line's middle.
    const AreaCentroid c = SignedAreaCentroid(copy->Coordinates());
    EXPECT_NEAR(c.cx, At(10, 12.5).x, 1e-6);
    EXPECT_NEAR(c.cy, At(10, 12.5).y, 1e-6);
    EXPECT_EQ(line->Coordinates(), before);
    copy->Delete();
  }
  EXPECT_THAT(ui.boxes.shown, IsEmpty());
  EXPECT_THAT(Transcript(), HasSubstr("原线面积为500.0"));
}

TEST_F(ScaleToAreaTest, TargetsThatCannotBeMetAddNothingAndSayWhy) {
  struct Case {
    const char* target;
    const char* says;
  } cases[] = {
      {"500.005", "原线面积已是输入面积，不需缩放！"},  // no red duplicate on top of the line
      {"", "输入的面积无效，没有缩放！"},
      {"abc", "输入的面积无效，没有缩放！"},
      {"-1000", "输入的面积无效，没有缩放！"},
      // The command only enlarges: 1/500 of 490 is 0.98.
      {"490", "输入面积小于原线面积(500.00平方米)，本命令只能增大，没有缩放！"},
      {"3.5", "输入面积小于原线面积(500.00平方米)，本命令只能增大，没有缩放！"},
  };
  for (const auto& c : cases) {
    ui.boxes.shown.clear();
    Answer(c.target);
    EXPECT_EQ(Count(), 1) << c.target;
    ASSERT_EQ(ui.boxes.shown.size(), 1u) << c.target;
    EXPECT_EQ(ui.boxes.shown[0].text, c.says);
  }
}

TEST_F(ScaleToAreaTest, CancelledPickStillAsksAndAddsNothing) {
  user.Queue({cad::Answer::EscKey(), cad::Answer::Typed("1000")});
  Run("FCK_CASS编图_suofangdaozhiding");
  EXPECT_EQ(Count(), 1);
  EXPECT_THAT(Prompts(), ElementsAre("选择线:", "输入正确面积:"));
  EXPECT_THAT(Transcript(), ::testing::Not(HasSubstr("原线面积为")));
}

TEST_F(ScaleToAreaTest, CirclesByTheirCentreOtherKindsRefused) {
  auto circle = ms->AddCircle(At(500, 0), 10);
  user.Queue({cad::Answer::Pick(circle->Handle()), cad::Answer::Typed("1256.6")});
  Run("FCK_CASS编图_suofangdaozhiding");
  ASSERT_EQ(All("AcDbCircle").size(), 2u);
  const auto copy = All("AcDbCircle")[1];
  EXPECT_EQ(copy->Center(), At(500, 0));
  EXPECT_NEAR(copy->Radius(), 20, 0.03);

  auto segment = ms->AddLine(At(600, 0), At(610, 0));
  user.Queue({cad::Answer::Pick(segment->Handle()), cad::Answer::Typed("100")});
  Run("FCK_CASS编图_suofangdaozhiding");
  EXPECT_EQ(All("AcDbLine").size(), 1u);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "提示");
}

}  // namespace
}  // namespace dravik::cass_aids
