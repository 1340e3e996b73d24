/*
 * Checks the text and label-placement rules on literal values, without a drawing or a dialog. The
 * table tests put each value through the functions the commands share and compare whole strings,
 * so a change in rounding, sign or padding shows up. The ring tests compare positions with
 * hand-worked geometry.
 */
#include "parcel_data/boundary_points.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/basic_text.h"

namespace dravik::parcel_data {
namespace {

TEST(BoundaryPointLabel, PrefixStartStepAndDigitCount) {
  struct Case {
    const char* prefix;
    const char* digits;  // the digit box as typed
    double number;
    const char* label;
  };
  // Val turns "" and "abc" into 0, and neither 0, 7 nor 2.5 matches a pattern, so these rows all
  // fall back to four digits. The 2.5 row tells halves away from zero (3) from halves to even (2).
  const Case cases[] = {
      {"J", "4", 1, "J0001"}, {"J", "4", 2, "J0002"},   {"", "2", 98, "98"},       {"", "2", 100, "100"},
      {"", "7", 1, "0001"},   {"", "", 1, "0001"},      {"", "0", 1, "0001"},      {"", "2.5", 3, "0003"},
      {"", "abc", 3, "0003"}, {"", "1", 7, "7"},        {"", "3", -3, "-003"},     {"", "4", 2.5, "0003"},
      {"", "4", 3.5, "0004"}, {"", "4", -2.5, "-0003"}, {"", "3", 12345, "12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.digits) + " " + std::to_string(c.number));
    EXPECT_EQ(BoundaryPointLabel(c.prefix, c.number, LabelPattern(platform::basic::Val(c.digits))), c.label);
  }
}

TEST(BoundaryPointLabel, WholeStartNumberRefusesTextThatIsNoNumber) {
  EXPECT_EQ(WholeStartNumber(" 7 "), 7);
  EXPECT_EQ(WholeStartNumber("12.0"), 12);
  EXPECT_FALSE(WholeStartNumber(""));
  EXPECT_FALSE(WholeStartNumber("5a"));
  EXPECT_FALSE(WholeStartNumber("   "));
}

// Values are taken to 15 significant digits first, then rounded halves away
// from zero: 2.675 (a binary value just below) still rounds up.
TEST(NumberTexts, ThreePatternsRoundHalfAwayAfterFifteenDigits) {
  struct Case {
    double v;
    const char* list;     // ".000"
    const char* drawing;  // "0.000"
    const char* side;     // "#####0.00"
  };
  // The -0.0004 row fixes that a value rounding to zero loses its minus sign, and 9.996 that
  // rounding may add a digit before the point.
  const Case cases[] = {
      {0.5, ".500", "0.500", "0.50"},
      {0, ".000", "0.000", "0.00"},
      {2.675, "2.675", "2.675", "2.68"},
      {1.0005, "1.001", "1.001", "1.00"},
      {2530.4565, "2530.457", "2530.457", "2530.46"},
      {2500000.0005, "2500000.001", "2500000.001", "2500000.00"},
      {-0.0004, ".000", "0.000", "0.00"},
      {-12.3456, "-12.346", "-12.346", "-12.35"},
      {9.996, "9.996", "9.996", "10.00"},
      {123456789.125, "123456789.125", "123456789.125", "123456789.13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(ListCoordinate(c.v), c.list);
    EXPECT_EQ(DrawingCoordinate(c.v), c.drawing);
    EXPECT_EQ(SideLength(c.v), c.side);
  }
}

TEST(NumberTexts, SideTextMarksFirstAndRepeatedPoints) {
  EXPECT_EQ(SideText(true, 12), "***");
  EXPECT_EQ(SideText(false, 0), "***");
  EXPECT_EQ(SideText(false, 5), "5.00");
  EXPECT_EQ(BoundaryPointLine("0001", 200, 100, std::string("***")), "0001,200.000,100.000,***");
  // Without a side the comma before it goes too, leaving three fields; "***" still counts as a
  // side.
  EXPECT_EQ(BoundaryPointLine("0002", 204, 103, std::nullopt), "0002,204.000,103.000");
  EXPECT_EQ(BoundaryPointLine("J0001", 2530.457, 8512.679, std::string("***")), "J0001,2530.457,8512.679,***");
  EXPECT_EQ(SideListRow("J0002", 2540.457, 8512.679, "10.00"), "J0002,2540.457,8512.679, S:10.00");
}

TEST(NumberTexts, ScratchLinesAsTheListOutputPrintsThem) {
  EXPECT_EQ(ScratchNumberLine(200), " 200 ");
  EXPECT_EQ(ScratchNumberLine(-5.25), "-5.25 ");
  EXPECT_EQ(ScratchNumberLine(0.5), " .5 ");
  // Fifteen significant digits leave eight decimals after the seven whole digits, so the last 9 is
  // rounded away.
  EXPECT_EQ(ScratchNumberLine(2500000.123456789), " 2500000.12345679 ");
}

TEST(RingLabelPoints, SquareLabelsStandOutsideAlongTheDiagonals) {
  const std::vector<double> xs = {0, 0, 10, 10}, ys = {0, 10, 10, 0};
  const auto at = RingLabelPoints(xs, ys, 6);
  ASSERT_EQ(at.size(), 4u);
  // The label moves 6 along the diagonal, which is 6 / √2, about 4.243, on each axis.
  const double r = 6 / std::sqrt(2.0);
  const double expected[4][2] = {{-r, -r}, {-r, 10 + r}, {10 + r, 10 + r}, {10 + r, -r}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(at[i].x, expected[i][0], 1e-9);
    EXPECT_NEAR(at[i].y, expected[i][1], 1e-9);
  }
}

TEST(RingLabelPoints, StraightStretchAndZeroDistance) {
  // Vertex 1 lies on the straight bottom edge of a triangle-like ring.
  const std::vector<double> xs = {0, 10, 20, 10}, ys = {0, 0, 0, 10};
  // Both edges at vertex 1 run along x, so the label stands straight below it, at y = 0 - 6.
  const auto at = RingLabelPoints(xs, ys, 6);
  EXPECT_NEAR(at[1].x, 10, 1e-9);
  EXPECT_NEAR(at[1].y, -6, 1e-9);
  // At distance 0 the half turn changes nothing: the label stays on its vertex whichever way the
  // inside test goes.
  for (const LabelPoint& p : RingLabelPoints(xs, ys, 0)) EXPECT_TRUE(p.y == 0 || p.y == 10);
  const auto centred = RingLabelPoints(xs, ys, 0);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    EXPECT_DOUBLE_EQ(centred[i].x, xs[i]);
    EXPECT_DOUBLE_EQ(centred[i].y, ys[i]);
  }
}

}  // namespace
}  // namespace dravik::parcel_data
