// Map sheet numbers of the national topographic series and their corners.
//
// Method: the graticule subdivision of the national standard for the
// subdivision and numbering of topographic map sheets (GB/T 13989).  A
// 1:1,000,000 sheet spans 4° of latitude and 6° of longitude; its number is
// the row letter (A for 0°–4° N, B for 4°–8°, …) and the column (31 for
// 0°–6° E, 32 for 6°–12°, …), e.g. J50.  A larger scale divides it into
// equal rows and columns and appends the scale letter, the row (001 the
// northernmost) and the column (001 the westernmost):
//
//   scale       letter  ΔB        ΔL         rows = columns  digits
//   1:500,000   B       2°        3°         2               3
//   1:250,000   C       1°        1°30′      4               3
//   1:100,000   D       20′       30′        12              3
//   1:50,000    E       10′       15′        24              3
//   1:25,000    F       5′        7′30″      48              3
//   1:10,000    G       2′30″     3′45″      96              3
//   1:5,000     H       1′15″     1′52.5″    192             3
//   1:2,000     I       25″       37.5″      576             3
//   1:1,000     J       12.5″     18.75″     1152            4
//   1:500       K       6.25″     9.375″     2304            4
//
// so J50D001005 is a 1:100,000 sheet and J50K00530950 a 1:500 sheet.  The
// projection dialog shows the seven scales 1:500,000 to 1:5,000.
//
// The old-style number, built on the 1:100,000 sheet (144 to a 1:1,000,000
// sheet), exists for 1:100,000 to 1:10,000: J-50-5, J-50-5-B, J-50-5-B-4,
// J-50-5-(24).
//
// Domain: northern latitudes from 0° up to (not including) 90°, eastern
// longitudes from 0° up to 180°, as dd.mmss values: a point on the pole or
// on the 180° meridian would belong to a sheet beyond it, which does not
// exist (columns run from 31 to 60).  Sheets are the plain 4° × 6° graticule everywhere (the
// standard's wider sheets beyond 60° N are not modelled; the program never
// did).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dravik::survey {

/// One scale of the series.
struct SheetScale {
  int denominator;  ///< 1000000, 500000, …, 500
  char letter;      ///< scale letter; 'A' for 1:1,000,000 (not written)
  double dB;        ///< sheet height, decimal degrees of latitude
  double dL;        ///< sheet width, decimal degrees of longitude
  int count;        ///< rows (and columns) in a 1:1,000,000 sheet
  int digits;       ///< digits of the row and of the column in the number
  int oldDivisor;   ///< rows of this scale in a 1:100,000 sheet (old-style
                    ///< numbers); 0 where there is no old-style number
};

/// All scales, 1:1,000,000 first.
std::span<const SheetScale> SheetScales();

/// The scale of a denominator or of a scale letter (either case); nullptr
/// when there is none.
const SheetScale* FindSheetScale(int denominator);
const SheetScale* FindSheetScaleByLetter(char letter);

/// New-style number of the sheet that holds a point.
///   in  jingdu   longitude L, DmsAngle, 0 ≤ L < 180 (east)
///   in  weidu    latitude B, DmsAngle, 0 ≤ B < 90 (north)
///   in  biliche  scale denominator, one of SheetScales()
///   returns the number: 3 characters at 1:1,000,000, 12 at 1:1,000 and
///   1:500, 10 otherwise, upper case.
/// A point on a sheet's south or west edge, or less than 1/10000 of the
/// sheet's height (width) south (west) of it, belongs to that sheet.  The
/// row letter and 1:1,000,000 column take no such allowance (a point at
/// exactly 24° has row letter G); a point within the allowance south of a
/// 4° parallel or west of a 6° meridian keeps its own 1:1,000,000 sheet and
/// gets its northernmost row or easternmost column, so every number is a
/// valid sheet that holds the point.
/// B 39.5430, L 116.2825 gives J50D001005 at 1:100,000.
/// Throws SurveyError for an unknown scale, or for a latitude or longitude
/// outside its range or not a number.
std::string MAPname(double jingdu, double weidu, int biliche);

/// Old-style number of a new-style number of the scales 1:100,000 to
/// 1:10,000 (scale letters D to G, either case): J50G003040 → J-50-5-(24).
/// nullopt for any other scale letter and for a number that cannot be read
/// (the caller shows "图号可能有错误！").
std::optional<std::string> NewToOldSheetNo(std::string_view number);

/// A new-style number taken apart.
struct SheetNumber {
  char rowLetter = 'A';               ///< 'A' (0°–4° N) to 'W'
  int column = 31;                    ///< 1:1,000,000 column, 31 = 0°–6° E
  const SheetScale* scale = nullptr;  ///< never null after parsing
  int row = 0;                        ///< 1 = northernmost (0 at 1:1,000,000)
  int col = 0;                        ///< 1 = westernmost (0 at 1:1,000,000)
};

/// Reads a new-style number (either case).  Throws SurveyError naming the
/// text when its length, letters or digits do not form a sheet number, or
/// its row or column lies outside 1 to the scale's count.
SheetNumber ParseSheetNumber(std::string_view number);

/// The graticule lines that bound a sheet, decimal degrees.
struct SheetBounds {
  double south = 0, west = 0, north = 0, east = 0;
};

/// Corners of a sheet: west = 6·(column − 31) + ΔL·(col − 1),
/// south = 4·(row letter − 1) + ΔB·(count − row), north = south + ΔB,
/// east = west + ΔL.  The sizes are exact binary fractions of a degree or
/// thirds of one, so corners fall on the standard's graticule to the last
/// place.  Throws SurveyError as ParseSheetNumber does.
SheetBounds SheetCorners(std::string_view number);

}  // namespace dravik::survey
