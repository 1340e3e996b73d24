#include "survey/sheet_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "survey/angle.h"
#include "survey/survey_error.h"

namespace dravik::survey {
namespace {

struct NumberRow {
  double B, L;  // dd.mmss
  int scale;
  const char* number;
};

template <size_t N>
void ExpectNumbers(const NumberRow (&rows)[N]) {
  for (const NumberRow& r : rows)
    EXPECT_EQ(MAPname(r.L, r.B, r.scale), r.number) << "B " << r.B << " L " << r.L << " 1:" << r.scale;
}

// Numbers worked by hand from the standard's formulas:
//   row = count − ⌊(B mod 4°) / ΔB⌋,  col = ⌊(L mod 6°) / ΔL⌋ + 1,
// including points on sheet corners and edges (they belong to the sheet
// north and east of the edge).
TEST(SheetNumber, NewStyleNumbers) {
  const NumberRow rows[] = {
      // 39°54′30″ N, 116°28′25″ E at every scale.
      {39.5430, 116.2825, 1000000, "J50"},
      {39.5430, 116.2825, 500000, "J50B001001"},
      {39.5430, 116.2825, 250000, "J50C001002"},
      {39.5430, 116.2825, 100000, "J50D001005"},
      {39.5430, 116.2825, 50000, "J50E001010"},
      {39.5430, 116.2825, 25000, "J50F002020"},
      {39.5430, 116.2825, 10000, "J50G003040"},
      {39.5430, 116.2825, 5000, "J50H005080"},
      {39.5430, 116.2825, 2000, "J50I014238"},
      {39.5430, 116.2825, 1000, "J50J00270475"},
      {39.5430, 116.2825, 500, "J50K00530950"},
      // A corner of 1:10,000 sheets: 39°22′30″ N, 114°33′45″ E.
      {39.2230, 114.3345, 10000, "J50G015010"},
      // Corner shared by four 1:5,000 sheets: the one to its north-east.
      {23.3, 114.15, 5000, "F50H024009"},
      {23.3, 114.15, 100000, "F50D002001"},
      // South-west corner of the 1:1,000,000 sheet G50.
      {24, 114, 5000, "G50H192001"},
      {24, 114, 100000, "G50D012001"},
      {24, 114, 1000000, "G50"},
      {24, 114, 500, "G50K23040001"},
      // Edges: on the south edge of a 1:100,000 sheet, on its west edge.
      {39.40, 116.1, 100000, "J50D001005"},
      {39.3, 116.30, 100000, "J50D002006"},
      // 0.01″ south of 39°40′: within 1/10000 of a 1:100,000 sheet (0.12″),
      // so still the northern sheet; beyond it at 1:5,000 (0.0075″).
      {39.395999, 116.1, 100000, "J50D001005"},
      {39.395999, 116.1, 5000, "J50H017070"},
      {39.40, 116.1, 5000, "J50H016070"},
      // Far corners of the range.
      {0, 0, 5000, "A31H192001"},
      {0, 0, 1000000, "A31"},
      {89.5959, 179.5959, 500000, "W60B002002"},
      {89.5959, 179.5959, 1000000, "W60"},
      // Within the allowance of the pole: the sheet south of it, 89°58′45″
      // to 90° (row 97 of 192), not the one beyond the pole (row 96).
      {89.59599999, 0, 5000, "W31H097001"},
      {88, 0, 5000, "W31H192001"},
  };
  ExpectNumbers(rows);
}

// Just south of a 4° parallel or west of a 6° meridian the old numbers had
// row 000 or column 193.  They keep their 1:1,000,000 sheet and get its
// northernmost row or easternmost column.
TEST(SheetNumber, NumbersStayInRangeAtSheetBoundaries) {
  const NumberRow rows[] = {
      {23.59595, 114.15, 500000, "F50B001001"},   {23.59595, 114.15, 5000, "F50H001009"},
      {23.5959999, 114.15, 100000, "F50D001001"}, {23.3, 119.5959999, 5000, "F50H024192"},
      {23.3, 119.5959999, 500000, "F50B001002"},  {23.3, 119.5959999, 1000, "F50J01441152"},
  };
  ExpectNumbers(rows);
}

// Every number names a sheet that holds the point: its corners enclose the
// point, to the allowance of 1/10000 of the sheet on its south and west
// sides.  Random points, and points within a hair of sheet lines.
TEST(SheetNumber, EveryNumberHoldsItsPoint) {
  std::mt19937 rng(20240607);
  std::uniform_real_distribution<double> latDeg(0, 88), lonDeg(0, 178);
  std::uniform_int_distribution<int> pick(0, 3);
  const double nudges[] = {-2e-4, -1e-6, -1e-9, 0, 1e-9, 1e-6};
  for (int i = 0; i < 4000; ++i) {
    for (const SheetScale& s : SheetScales()) {
      double b = latDeg(rng), l = lonDeg(rng);
      if (pick(rng) != 0) b = std::round(b / s.dB) * s.dB + nudges[i % 6] * s.dB;
      if (pick(rng) != 0) l = std::round(l / s.dL) * s.dL + nudges[(i / 6) % 6] * s.dL;
      if (b < 0 || l < 0 || b > 89 || l > 179) continue;
      const double bDms = DegreeToDms(b), lDms = DegreeToDms(l);
      const std::string number = MAPname(lDms, bDms, s.denominator);
      const SheetBounds box = SheetCorners(number);  // throws for a number of no sheet
      const double bb = DmsToDegree(bDms), ll = DmsToDegree(lDms);
      ASSERT_GE(bb, box.south - 1.01e-4 * s.dB) << number << " " << bDms;
      ASSERT_LE(bb, box.north + 1e-9) << number << " " << bDms;
      ASSERT_GE(ll, box.west - 1.01e-4 * s.dL) << number << " " << lDms;
      ASSERT_LE(ll, box.east + 1e-9) << number << " " << lDms;
    }
  }
}

TEST(SheetNumber, BadArgumentsAreRefused) {
  EXPECT_THROW(MAPname(116, 39, 200000), SurveyError);
  EXPECT_THROW(MAPname(116, 91, 5000), SurveyError);
  // No sheet lies north of the pole or east of 180°: a point on them has
  // no sheet to belong to (89.60 is 90° written with 60 minutes).
  for (int scale : {1000000, 500000, 5000, 500}) {
    EXPECT_THROW(MAPname(116, 90, scale), SurveyError) << scale;
    EXPECT_THROW(MAPname(116, 89.60, scale), SurveyError) << scale;
    EXPECT_THROW(MAPname(180, 45, scale), SurveyError) << scale;
    EXPECT_THROW(MAPname(179.60, 45, scale), SurveyError) << scale;
  }
  EXPECT_THROW(ParseSheetNumber("J61D001001"), SurveyError);
  EXPECT_THROW(MAPname(181, 45, 5000), SurveyError);
  EXPECT_THROW(MAPname(116, -1, 5000), SurveyError);
  EXPECT_THROW(MAPname(116, std::nan(""), 5000), SurveyError);
  try {
    MAPname(116, 39, 200000);
  } catch (const SurveyError& e) {
    EXPECT_NE(std::string(e.what()).find("200000"), std::string::npos);
  }
}

TEST(SheetNumber, OldStyleNumbers) {
  const struct {
    const char* number;
    const char* old;
  } rows[] = {
      {"J50D001005", "J-50-5"},        {"J50E001010", "J-50-5-B"},    {"J50F002020", "J-50-5-B-4"},
      {"J50G003040", "J-50-5-(24)"},   {"j50g003040", "J-50-5-(24)"}, {"F50D002001", "F-50-13"},
      {"G50D012001", "G-50-133"},      {"J50D012012", "J-50-144"},    {"J50E001001", "J-50-1-A"},
      {"J50E001002", "J-50-1-B"},      {"J50E002001", "J-50-1-C"},    {"J50E002002", "J-50-1-D"},
      {"J50F001001", "J-50-1-A-1"},    {"J50F001004", "J-50-1-B-2"},  {"J50F003002", "J-50-1-C-2"},
      {"J50F004004", "J-50-1-D-4"},    {"J50F003003", "J-50-1-D-1"},  {"J50G008008", "J-50-1-(64)"},
      {"J50G096096", "J-50-144-(64)"}, {"J50G001009", "J-50-2-(1)"},
  };
  for (const auto& r : rows) {
    const std::optional<std::string> old = NewToOldSheetNo(r.number);
    ASSERT_TRUE(old.has_value()) << r.number;
    EXPECT_EQ(*old, r.old) << r.number;
  }
  for (const char* bad : {"J50H005080", "J50B001001", "J50C001002", "J50", "J50I014238", "J50K00530950", "J50D00100X",
                          "J50D000005", "J50D013001", "J50Z001001", "", "J50D0010050"})
    EXPECT_FALSE(NewToOldSheetNo(bad).has_value()) << bad;
}

// Where an old-style number puts its sheet, worked out on the old scheme
// alone: the 1:100,000 sheet n of 144, then quarters A–D, their quarters
// 1–4, or the 8 × 8 sheets (1)–(64).  The new number's corners must agree.
SheetBounds OldSheetBounds(const std::string& old, double south1M, double west1M) {
  const size_t dash = old.find('-', 5);
  const int n = std::stoi(old.substr(5, dash == std::string::npos ? std::string::npos : dash - 5));
  double north = south1M + 4 - ((n - 1) / 12) * (1.0 / 3);
  double west = west1M + ((n - 1) % 12) * 0.5;
  double h = 1.0 / 3, w = 0.5;
  if (dash != std::string::npos) {
    const std::string rest = old.substr(dash + 1);
    if (rest[0] == '(') {
      const int k = std::stoi(rest.substr(1)) - 1;
      h /= 8, w /= 8;
      north -= (k / 8) * h;
      west += (k % 8) * w;
    } else {
      const int q = rest[0] - 'A';
      h /= 2, w /= 2;
      north -= (q / 2) * h;
      west += (q % 2) * w;
      if (rest.size() > 1) {
        const int q2 = rest[2] - '1';
        h /= 2, w /= 2;
        north -= (q2 / 2) * h;
        west += (q2 % 2) * w;
      }
    }
  }
  return {north - h, west, north, west + w};
}

TEST(SheetNumber, OldAndNewNumbersNameTheSameSheet) {
  const SheetBounds sheet1M = SheetCorners("J50");
  EXPECT_EQ(sheet1M.south, 36);
  EXPECT_EQ(sheet1M.west, 114);
  for (const char letter : {'D', 'E', 'F', 'G'}) {
    const SheetScale& s = *FindSheetScaleByLetter(letter);
    for (int r = 1; r <= s.count; ++r) {
      for (int c = 1; c <= s.count; ++c) {
        char number[32];
        std::snprintf(number, sizeof number, "J50%c%03d%03d", letter, r, c);
        const std::string old = NewToOldSheetNo(number).value();
        const SheetBounds a = SheetCorners(number);
        const SheetBounds b = OldSheetBounds(old, sheet1M.south, sheet1M.west);
        ASSERT_NEAR(a.south, b.south, 1e-12) << number << " " << old;
        ASSERT_NEAR(a.north, b.north, 1e-12) << number << " " << old;
        ASSERT_NEAR(a.west, b.west, 1e-12) << number << " " << old;
        ASSERT_NEAR(a.east, b.east, 1e-12) << number << " " << old;
      }
    }
  }
}

TEST(SheetNumber, Corners) {
  const SheetBounds d = SheetCorners("J50D001005");
  EXPECT_NEAR(d.south, 39 + 40.0 / 60, 1e-12);
  EXPECT_NEAR(d.north, 40, 1e-12);
  EXPECT_EQ(d.west, 116);
  EXPECT_EQ(d.east, 116.5);
  const SheetBounds h = SheetCorners("F50H024009");
  EXPECT_EQ(h.south, 23.5);
  EXPECT_EQ(h.west, 114.25);
  const SheetBounds k = SheetCorners("j50k00530950");
  EXPECT_NEAR(k.south, 36 + (2304 - 53) * 6.25 / 3600, 1e-12);
  EXPECT_NEAR(k.west, 114 + 949 * 9.375 / 3600, 1e-12);
  for (const char* bad : {"", "J5", "J50D00100", "J50D001005X", "X50D001001", "J30D001001", "J50D000001", "J50D001013",
                          "J50Q001001", "J50J001001", "J50K0001000A"})
    EXPECT_THROW(SheetCorners(bad), SurveyError) << bad;
}

}  // namespace
}  // namespace dravik::survey
