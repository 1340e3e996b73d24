#include "survey/map_sheet.h"

#include <gtest/gtest.h>

namespace dravik::survey {
namespace {

TEST(MapSheetOf, EachCoordinateRoundedDownToAWholeSheet) {
  const struct {
    double north, east;
    double sheetNorth, sheetEast;
  } rows[] = {
      {123.456, 345.678, 0, 250},
      {2500210.08, 500260.06, 2500200, 500250},
      {2500123.4, 500399.9, 2500000, 500250},
      {2500200, 500250, 2500200, 500250},  // on a sheet's corner: the sheet north and east of it
      {2500199.999, 500249.999, 2500000, 500000},
      {2500399.9999999, 500499.9999999, 2500200, 500250},
      {0, 0, 0, 0},
      {-0.001, -0.001, -200, -250},  // south and west of the origin: towards minus infinity
      {-10, -10, -200, -250},
      {-200, -250, -200, -250},
      {2500210.08, 38500260.06, 2500200, 38500250},  // easting with its zone number
  };
  for (const auto& r : rows) {
    const MapSheetCorner sheet = MapSheetOf(r.north, r.east);
    EXPECT_EQ(sheet.north, r.sheetNorth) << r.north << " " << r.east;
    EXPECT_EQ(sheet.east, r.sheetEast) << r.north << " " << r.east;
  }
}

}  // namespace
}  // namespace dravik::survey
