#include "mapcheck/poly_duplicates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iomanip>
#include <random>

#include "mapcheck/poly_testutil.h"
#include "platform/basic_text.h"

namespace dravik::mapcheck {
namespace {

using ::testing::ElementsAre;

class DuplicatePointTest : public PolyCheckTest {
 protected:
  // Runs the search on the polylines and returns the flags it drew, each
  // as its vertex list.
  std::vector<std::vector<double>> Search(const host::Entities& polylines) {
    return FlagsDrawn(polylines, DuplicatePointSearch, "AcDbPolyline");
  }
  // A downward flag at (x, y) relative to the sheet corner.
  static std::vector<double> Flag(double x, double y) { return {kX + x, kY + y, kX + x, 0}; }
};

TEST_F(DuplicatePointTest, ReversalIsFlaggedAndThePolylineKept) {
  auto pl = Lw("0", {100, 200, 110, 200, 100, 200});
  const auto vertices = pl->Coordinates();
  const int before = ms->Count();

  EXPECT_THAT(Search({pl}), ElementsAre(Flag(100, 200)));
  EXPECT_EQ(pl->Coordinates(), vertices);
  EXPECT_EQ(ms->Count(), before + 1);  // the flag, and no part of any explosion
}

TEST_F(DuplicatePointTest, FindsAsTheWrittenPairwiseComparison) {
  struct Case {
    const char* what;
    std::vector<double> xy;
    bool closed;
    std::vector<std::vector<double>> flags;
  } cases[] = {
      {"no repetition", {0, 0, 10, 0, 10, 10, 0, 10}, false, {}},
      {"same direction twice is not found",
       {0, 0, 10, 0, 0, 0, 10, 0},
       false,
       {Flag(0, 0), Flag(10, 0)}},  // only the reversals 0-1 and 1-2
      {"segment of no length", {0, 0, 5, 5, 5, 5, 9, 9}, false, {Flag(5, 5)}},
      {"two segments of no length at one point", {5, 5, 5, 5, 5, 5}, false, {Flag(5, 5), Flag(5, 5), Flag(5, 5)}},
      {"closed, last segment back over the first", {0, 0, 10, 0, 20, 5, 10, 0}, true, {Flag(0, 0), Flag(10, 0)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Search({Lw("0", c.xy, c.closed)}), c.flags) << c.what;
}

TEST_F(DuplicatePointTest, ArcsAreNotComparedWithLines) {
  auto pl = Lw("0", {0, 0, 10, 0, 0, 0});
  pl->SetBulge(0, 0.5);  // out along an arc, back along a line
  EXPECT_TRUE(Search({pl}).empty());
}

TEST_F(DuplicatePointTest, SurveyCoordinatesCompareToTheMillimetre) {
  // Single precision made these equal (all are 2500000.0 there) and put the
  // flag at x 500000.125.
  auto tenthApart = ms->AddLightWeightPolyline({kX, 2500000.010, kX + 10, kY, kX, 2500000.100});
  EXPECT_TRUE(Search({tenthApart}).empty());

  auto reversal = ms->AddLightWeightPolyline({500000.123, kY + 5, kX + 10, kY + 5, 500000.123, kY + 5});
  EXPECT_THAT(Search({reversal}), ElementsAre(std::vector<double>{500000.123, kY + 5, 500000.123, 0}));

  // Within a millimetre's rounding the ends are one point; the flag stays
  // at the true start.
  auto rounded = ms->AddLightWeightPolyline({500000.1234, kY, kX + 10, kY, 500000.1233, kY});
  EXPECT_THAT(Search({rounded}), ElementsAre(std::vector<double>{500000.1234, kY, 500000.1234, 0}));
}

TEST(ComparedValue, RoundsToTheMillimetreInDoublePrecision) {
  EXPECT_NE(duplicates::ComparedValue(123.4564), duplicates::ComparedValue(123.4566));
  EXPECT_NE(duplicates::ComparedValue(2500000.010), duplicates::ComparedValue(2500000.100));
  EXPECT_EQ(duplicates::ComparedValue(2500000.0104), 2500000.010);
  EXPECT_EQ(duplicates::ComparedValue(-0.0004), 0.0);
}

// The value is defined by the text "0.000" read back; whatever shortcut
// computes it must agree with that text everywhere, halves included.
TEST(ComparedValue, AgreesWithTheTextRoundTrip) {
  auto text = [](double v) { return platform::basic::Val(platform::basic::Format(v, "0.000")); };
  std::vector<double> values = {0,
                                -0.0,
                                0.0005,
                                -0.0005,
                                0.0015,
                                2.675,
                                1.0005,
                                2500000.0105,
                                2500000.0115,
                                500000.1235,
                                -500000.1235,
                                38500000.0005,
                                123.4565,
                                0.12349999999999999,
                                1e15 + 0.5};
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> survey(-4e7, 4e7), small(-1000, 1000);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(survey(rng));
    values.push_back(small(rng));
    // A millimetre and a half exactly, as typed coordinates often are.
    values.push_back(std::round(survey(rng)) + (static_cast<int>(rng() % 1000) + 0.5) / 1000);
  }
  for (double v : values) EXPECT_EQ(duplicates::ComparedValue(v), text(v)) << std::setprecision(17) << v;
}

TEST_F(DuplicatePointTest, OldStylePolylinesAreSearchedToo) {
  auto pl = Old2d("0", {0, 0, 7, 0, 0, 0});
  auto threeD = ms->Add3DPoly({kX, kY + 9, 1, kX + 4, kY + 9, 2, kX, kY + 9, 3});
  EXPECT_THAT(Search({pl, threeD}), ElementsAre(Flag(0, 0), Flag(0, 9)));
}

TEST_F(DuplicatePointTest, CassCommandRunsFirstAndPromptsFrame) {
  doc->Layers().Add("jmd");
  auto coded = Lw("0", {0, 0, 1, 1});
  host::XDataArrays code;
  code.push(1001, std::string("SOUTH"));
  code.push(1000, std::string("140001"));
  coded->SetXData(code);
  Search({});

  EXPECT_TRUE(coded->Layer() == "lay" || coded->Layer() == "LAY") << coded->Layer();
  const std::string transcript = user.TranscriptText();
  const auto waitAt = transcript.find("程序处理可能需要较长时间,请稍候...");
  ASSERT_NE(waitAt, std::string::npos);
  EXPECT_NE(transcript.find("程序运行结束", waitAt), std::string::npos);
}

}  // namespace
}  // namespace dravik::mapcheck
