// The rectangular map sheets of large-scale survey work: 200 m north by
// 250 m east (a 40 × 50 cm sheet at 1:500), on a fixed grid from the
// coordinate origin.  A sheet is named after its south-west corner
// ("2500.20-500.25" for the sheet from N 2500200, E 500250); the name is
// written by shell::MapSheetName, as it needs the program's number format.
#pragma once

namespace dravik::survey {

/// The size of a sheet, metres.
inline constexpr double kMapSheetNorth = 200;
inline constexpr double kMapSheetEast = 250;

/// The south-west corner of a sheet, metres.
struct MapSheetCorner {
  double north = 0;
  double east = 0;
};

/// The sheet that holds the point (north, east), metres: each coordinate
/// rounded down to a whole sheet, floor(north / 200) · 200 and
/// floor(east / 250) · 250.  A point on a sheet line belongs to the sheet
/// north or east of it; a point south or west of the origin to the sheet
/// towards minus infinity (N −10 lies in the sheet from N −200).
MapSheetCorner MapSheetOf(double north, double east);

}  // namespace dravik::survey
