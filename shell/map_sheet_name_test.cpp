#include "shell/map_sheet_name.h"

#include <gtest/gtest.h>

namespace dravik::shell {
namespace {

TEST(MapSheetName, KilometresWithTwoDecimalsNorthFirst) {
  const struct {
    double north, east;
    const char* name;
  } rows[] = {
      {2500200, 500250, "2500.20-500.25"},
      {2500000, 500000, "2500.00-500.00"},
      {0, 250, "0.00-0.25"},
      {2500000, 38500250, "2500.00-38500.25"},  // easting with its zone number
      {-200, -250, "-0.20--0.25"},
      {-0.0, -0.0, "0.00-0.00"},
      {-1, 1, "0.00-0.00"},  // rounds to zero: no sign
      // Frames drawn by the user lie off the sheet grid: halves away from zero.
      {2499800, 499875, "2499.80-499.88"},
      {5, 125, "0.01-0.13"},
      {-5, -125, "-0.01--0.13"},
      {2500004.999, 500000.001, "2500.00-500.00"},
  };
  for (const auto& r : rows) EXPECT_EQ(MapSheetName(r.north, r.east), r.name) << r.north << " " << r.east;
}

}  // namespace
}  // namespace dravik::shell
