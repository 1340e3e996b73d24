/*
 * Pins the row format, the exchange order and the pairing rules with tables of cases, without a
 * drawing or a dialog. The rows are built or written as text, since text is what the functions
 * exchange. Where the outcome depends on the exact steps, as with equal areas, the tables hold the
 * result of those steps.
 */
#include "parcel_geometry/area_rows.h"

#include <gtest/gtest.h>

#include "shell/maimod_text.h"

namespace dravik::parcel_geometry {
namespace {

struct AreaTextCase {
  double area;
  const char* text;  // padded to 8 characters
};

TEST(AreaRows, AreaTextsAreSinglePrecisionSevenDigitsPaddedToEight) {
  // The cases sit at the edges: 0.004 and 0.005 fall on either side of rounding up to 0.01, and
  // 9999999.994 becomes 10,000,000 as a single and so switches to exponent form.
  const AreaTextCase cases[] = {
      {123.456, "123.46  "}, {12.5, "12.5    "},        {12345678.9, "1.234568E+07"}, {100.10, "100.1   "},
      {200, "200     "},     {123456.78, "123456.8"},   {2.675, "2.68    "},          {0.004, "0       "},
      {0.005, "0.01    "},   {9999999.994, "1E+07   "}, {99999999.5, "1E+08   "},     {1234567.891, "1234568 "},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::MaiMod::PadRight(AreaText(c.area), 8), c.text) << c.area;
}

TEST(AreaRows, ARowJoinsTheAreaAndTheBoxRoundedHalvesAwayFromZero) {
  EXPECT_EQ(AreaRow(123.456, 10.5, -0.5, 20.4, 30.5), "123.46  , 11, -1, 20, 31");
  EXPECT_EQ(AreaRow(12345678.9, 500000.2, 2500000.7, 503000, 2504000),
            "1.234568E+07, 500000, 2500001, 503000, 2504000");
  // Reading back gives the shown seven digits, 12345680, and not the 12345678.9 that went in.
  EXPECT_DOUBLE_EQ(RowArea("1.234568E+07, 1, 2, 3, 4"), 12345680);
  EXPECT_DOUBLE_EQ(RowArea("12.5    , 1, 2, 3, 4 ,*,*"), 12.5);
}

// Stores the tag as min x, so that rows of equal area can still be told apart after the sort.
std::vector<std::string> Rows(const std::vector<std::pair<double, int>>& areasAndTags) {
  std::vector<std::string> out;
  for (const auto& [a, tag] : areasAndTags) out.push_back(AreaRow(a, tag, 0, tag + 1, 1));
  return out;
}

struct SortCase {
  const char* name;
  std::vector<std::pair<double, int>> in;  // area, tag (min x) in selection order
  std::vector<int> tags;                   // tags after the sort
};

// For areas 1, 3, 2, 3 tagged 1 to 4, the first position takes tag 2. The second takes tag 3 and
// then gives it up for tag 4, and the third exchanges tag 1 for tag 3, leaving 2, 4, 3, 1.
TEST(AreaRows, TheExchangeSortPutsEqualAreasInItsOwnOrder) {
  const SortCase cases[] = {
      {"equal ones reverse behind a larger", {{1, 1}, {1, 2}, {2, 3}}, {3, 2, 1}},
      {"two threes keep their order", {{1, 1}, {3, 2}, {2, 3}, {3, 4}}, {2, 4, 3, 1}},
      {"already sorted", {{5, 1}, {4, 2}, {3, 3}}, {1, 2, 3}},
      {"ascending", {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, {4, 3, 2, 1}},
      {"all equal", {{7, 1}, {7, 2}, {7, 3}}, {1, 2, 3}},
      {"one row", {{7, 1}}, {1}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    auto rows = Rows(c.in);
    SortRows(rows);
    std::vector<int> tags;
    // Field 2 is min x, where the tag was put; stoi skips the blank before it.
    for (const auto& r : rows) tags.push_back(std::stoi(shell::MaiMod::GetCommaField(r, 2)));
    EXPECT_EQ(tags, c.tags) << c.name;
  }
}

struct PairCase {
  const char* name;
  std::vector<std::string> sorted;
  const char* limit;
  std::vector<std::string> all;
  std::vector<std::string> similar;
};

TEST(AreaRows, SimilarPairsAreNeighboursCloserThanTheLimitWithTheirMarks) {
  const std::string sep = kPairSeparator;
  const std::string r100 = "100     , 0, 0, 10, 10", r98 = "98      , 5, 0, 15, 10";
  const std::string r50 = "50      , 0, 0, 10, 5", r495 = "49.5    , 20, 0, 30, 5", r49 = "49      , 40, 0, 50, 5";
  const std::string twin = "100     , 3, 4, 13, 14";
  // In the chain, 50 and 49.5 pair up and so do 49.5 and 49, while 50 and 49 are never compared.
  // The single mark comes from the shared min y of 0. The text "abc" gives a limit of 0, and "3平方"
  // gives 3, which is above the difference of 2.
  const PairCase cases[] = {
      {"difference equal to the limit", {r100, r98}, "2", {r100, r98}, {}},
      {"difference below the limit", {r100, r98}, "2.5", {r100 + ",*", r98}, {r100 + ",*", r98, sep}},
      {"drawn on top of each other", {twin, twin}, "2", {twin + " ,*,*,*", twin}, {twin + " ,*,*,*", twin, sep}},
      {"a chain of three",
       {r50, r495, r49},
       "1",
       {r50 + ",*", r495 + ",*", r49},
       {r50 + ",*", r495, sep, r495 + ",*", r49, sep}},
      {"one row", {r100}, "2", {r100}, {}},
      {"no number in the box", {r100, r98}, "abc", {r100, r98}, {}},
      {"a negative limit", {r100, r98}, "-5", {r100, r98}, {}},
      {"number at the start of the box", {r100, r98}, "3平方", {r100 + ",*", r98}, {r100 + ",*", r98, sep}},
  };
  for (const auto& c : cases) {
    const AreaListing l = SimilarPairs(c.sorted, LimitOf(c.limit));
    EXPECT_EQ(l.all, c.all) << c.name;
    EXPECT_EQ(l.similar, c.similar) << c.name;
  }
  EXPECT_EQ(sep.size(), 49u);
}

}  // namespace
}  // namespace dravik::parcel_geometry
