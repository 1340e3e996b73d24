/*
 * Finds a point's sheet corner with floor, since truncating would misplace negative coordinates.
 */
#include "survey/map_sheet.h"

#include <cmath>

namespace dravik::survey {

MapSheetCorner MapSheetOf(double north, double east) {
  return {std::floor(north / kMapSheetNorth) * kMapSheetNorth, std::floor(east / kMapSheetEast) * kMapSheetEast};
}

}  // namespace dravik::survey
