// Sheet numbers.
//
// Transcribes the program's sheet-number procedures (the new-style number
// of a point, the new-to-old conversion, the sheet corners of a number) on
// the graticule of the national sheet-numbering standard.
//
// Deliberate deviations:
//   - The allowance of 1/10000 of a sheet that gives a point on, or a hair
//     south or west of, a sheet boundary to the sheet north or east of it
//     is not applied to the row letter and the 1:1,000,000 column.  Where
//     the two disagree (a point within the allowance south of a 4° parallel
//     or west of a 6° meridian) the old procedure produced row 000 or column
//     count + 1 (193 at 1:5,000), numbers of no sheet.  The row and column
//     are now held to 1 … count, which is the sheet that truly holds the
//     point.
//   - Sheet sizes are exact decimal degrees, not dd.mmss values read with
//     the conversion's 1e-10 guard.  The guard made ΔL at 1:5,000 about
//     2.8e-10° too wide, so the corners of eastern sheets missed the
//     graticule by up to 6 mm on the ground.
//   - The scales 1:1,000,000 and 1:2,000 to 1:500 of the current standard
//     are numbered too; the dialog uses only 1:500,000 to 1:5,000.
//   - Failure of the new-to-old conversion is a nullopt; the caller shows
//     the message.

#include "survey/sheet_number.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "survey/angle.h"
#include "survey/survey_error.h"

namespace dravik::survey {

namespace {

constexpr std::array<SheetScale, 11> kScales{{
    {1000000, 'A', 4.0, 6.0, 1, 0, 0},
    {500000, 'B', 2.0, 3.0, 2, 3, 0},
    {250000, 'C', 1.0, 1.5, 4, 3, 0},
    {100000, 'D', 1.0 / 3, 0.5, 12, 3, 1},
    {50000, 'E', 1.0 / 6, 0.25, 24, 3, 2},
    {25000, 'F', 1.0 / 12, 0.125, 48, 3, 4},
    {10000, 'G', 1.0 / 24, 0.0625, 96, 3, 8},
    {5000, 'H', 1.0 / 48, 0.03125, 192, 3, 0},
    {2000, 'I', 1.0 / 144, 0.03125 / 3, 576, 3, 0},
    {1000, 'J', 1.0 / 288, 0.03125 / 6, 1152, 4, 0},
    {500, 'K', 1.0 / 576, 0.03125 / 12, 2304, 4, 0},
}};

// The part of a sheet's height or width by which a point south or west of
// a boundary still counts as on it.
constexpr double kEdgeAllowance = 0.0001;

// Inside the 1:100,000 sheet: 1:25,000 sheet by its row rr (from the north)
// and column cc (from the west), each 1 … 4.
constexpr std::array<std::array<const char*, 4>, 4> kSuffix25000{{
    {"-A-1", "-A-2", "-B-1", "-B-2"},
    {"-A-3", "-A-4", "-B-3", "-B-4"},
    {"-C-1", "-C-2", "-D-1", "-D-2"},
    {"-C-3", "-C-4", "-D-3", "-D-4"},
}};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// ⌈p / q⌉ for positive whole numbers.
int CeilDiv(int p, int q) { return (p + q - 1) / q; }

bool ReadDigits(std::string_view text, int& value) {
  value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  return !text.empty();
}

}  // namespace

std::span<const SheetScale> SheetScales() { return kScales; }

const SheetScale* FindSheetScale(int denominator) {
  for (const SheetScale& s : kScales)
    if (s.denominator == denominator) return &s;
  return nullptr;
}

const SheetScale* FindSheetScaleByLetter(char letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const SheetScale& s : kScales)
    if (s.letter == upper) return &s;
  return nullptr;
}

std::string MAPname(double jingdu, double weidu, int biliche) {
  const SheetScale* scale = FindSheetScale(biliche);
  if (!scale)
    throw SurveyError("比例尺分母 " + std::to_string(biliche) +
                      " 不在 1000000、500000、250000、100000、50000、25000、10000、"
                      "5000、2000、1000、500 之列");
  // A point on a sheet's north or east edge belongs to the sheet beyond
  // it, and beyond 90° and 180° there is none: both limits are open.
  if (!(weidu >= 0 && DmsToDegree(weidu) < 90))
    throw SurveyError("纬度 " + std::to_string(weidu) + " 不在 0 至 90 度之间（不含90度）");
  if (!(jingdu >= 0 && DmsToDegree(jingdu) < 180))
    throw SurveyError("经度 " + std::to_string(jingdu) + " 不在 0 至 180 度之间（不含180度）");

  // The 1:1,000,000 sheet, taken on the dd.mmss values: their whole parts
  // are the whole degrees, so ⌊B / 4⌋ and ⌊L / 6⌋ are those of the degrees.
  const double zoneB = std::floor(weidu / 4);
  const double zoneL = std::floor(jingdu / 6);
  const char rowLetter = static_cast<char>('A' + static_cast<int>(zoneB));
  const int column = static_cast<int>(zoneL) + 31;
  char text[16];
  if (scale->count == 1) {
    std::snprintf(text, sizeof text, "%c%02d", rowLetter, column);
    return text;
  }

  // Position inside it: only whole degrees are removed on the dd.mmss
  // values, then the remainders are read as degrees.
  //   row = count − ⌊rB / ΔB + allowance⌋,  col = ⌊rL / ΔL + allowance⌋ + 1
  const double rB = DmsToDegree(weidu - 4 * zoneB);
  const double rL = DmsToDegree(jingdu - 6 * zoneL);
  // In the row of 1:1,000,000 sheets that holds the pole (88° to 92°) only
  // the southern half exists: a point within the allowance of 90° keeps
  // the northernmost sheet south of the pole.
  const double northEdge = std::fmin(4 * zoneB + 4, 90);
  const int northernmostRow = scale->count - static_cast<int>(std::lround((northEdge - 4 * zoneB) / scale->dB)) + 1;
  const int row = Clamp(scale->count - static_cast<int>(std::floor(rB / scale->dB + kEdgeAllowance)), northernmostRow,
                        scale->count);
  const int col = Clamp(static_cast<int>(std::floor(rL / scale->dL + kEdgeAllowance)) + 1, 1, scale->count);
  std::snprintf(text, sizeof text, "%c%02d%c%0*d%0*d", rowLetter, column, scale->letter, scale->digits, row,
                scale->digits, col);
  return text;
}

SheetNumber ParseSheetNumber(std::string_view number) {
  auto fail = [&]() -> SurveyError {
    return SurveyError("图号“" + std::string(number) + "”不是新图号（例如 J50D001005）");
  };
  if (number.size() < 3) throw fail();
  SheetNumber n;
  n.rowLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(number[0])));
  if (n.rowLetter < 'A' || n.rowLetter > 'W') throw fail();
  if (!ReadDigits(number.substr(1, 2), n.column) || n.column < 31 || n.column > 60) throw fail();
  if (number.size() == 3) {
    n.scale = &kScales[0];
    return n;
  }
  n.scale = FindSheetScaleByLetter(number[3]);
  if (!n.scale || n.scale->count == 1 || number.size() != 4 + 2 * static_cast<std::size_t>(n.scale->digits))
    throw fail();
  const std::size_t d = static_cast<std::size_t>(n.scale->digits);
  if (!ReadDigits(number.substr(4, d), n.row) || !ReadDigits(number.substr(4 + d, d), n.col)) throw fail();
  if (n.row < 1 || n.row > n.scale->count || n.col < 1 || n.col > n.scale->count) throw fail();
  return n;
}

std::optional<std::string> NewToOldSheetNo(std::string_view number) {
  SheetNumber n;
  try {
    n = ParseSheetNumber(number);
  } catch (const SurveyError&) {
    return std::nullopt;
  }
  const int a = n.scale->oldDivisor;
  if (a == 0) return std::nullopt;

  // The 1:100,000 sheet that holds this one, row by row from the north-west
  // corner, 12 to a row; then the position (rr, cc) inside it, 1 … a.
  const int sheet100k = (CeilDiv(n.row, a) - 1) * 12 + CeilDiv(n.col, a);
  const int rr = n.row % a == 0 ? a : n.row % a;
  const int cc = n.col % a == 0 ? a : n.col % a;
  const int k = (rr - 1) * a + cc;

  std::string old;
  old += n.rowLetter;
  old += '-';
  old += std::string(number.substr(1, 2));
  old += '-';
  old += std::to_string(sheet100k);
  switch (n.scale->letter) {
    case 'E':
      old += '-';
      old += static_cast<char>('A' + k - 1);
      break;
    case 'F':
      old += kSuffix25000[rr - 1][cc - 1];
      break;
    case 'G':
      old += "-(" + std::to_string(k) + ")";
      break;
    default:
      break;
  }
  return old;
}

SheetBounds SheetCorners(std::string_view number) {
  const SheetNumber n = ParseSheetNumber(number);
  const SheetScale& s = *n.scale;
  SheetBounds b;
  b.west = 6.0 * (n.column - 31);
  b.south = 4.0 * (n.rowLetter - 'A');
  if (s.count > 1) {
    b.west += s.dL * (n.col - 1);
    b.south += s.dB * (s.count - n.row);
  }
  b.north = b.south + s.dB;
  b.east = b.west + s.dL;
  return b;
}

}  // namespace dravik::survey
