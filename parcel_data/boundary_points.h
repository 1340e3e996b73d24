// The boundary-point rules the boundary-point dialog's commands share: how a
// point is numbered and labelled, how coordinates and side lengths are
// written into the coordinate list and the dialog's side-length lists, and
// where the label of a point of a parcel ring stands.
//
// Pure functions: no drawing, no files, no windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::parcel_data {

// ---- labels ------------------------------------------------------------------

// The zero-fill pattern chosen by the digit-count box's numeric value:
// 1 to 4 give "0" to "0000"; any other value (0, 5 and more, a fraction)
// gives "0000".
std::string LabelPattern(double digitCount);

// BoundaryPointLabel: the prefix (as the caller trimmed or upper-cased it)
// followed by `number` written with the pattern: at least as many digits as
// the pattern has zeros, more when the number needs them, a minus sign
// before the zeros, a fraction taken to the nearest whole number with
// halves away from zero.
std::string BoundaryPointLabel(std::string_view prefix, double number, std::string_view pattern);

// The start number as the drawing and approval commands take it: the
// whole text, blanks around it allowed, must be one number.  Nothing for
// an empty text or one such as "5a" (the command refuses it with a box).
std::optional<double> WholeStartNumber(std::string_view text);

// ---- number texts of the coordinate lists ------------------------------------

// North and east of the coordinate output, pattern ".000" (0.5 gives ".500").
std::string ListCoordinate(double v);
// North and east of the boundary-point drawing, pattern "0.000".
std::string DrawingCoordinate(double v);
// A side length, pattern "#####0.00".
std::string SideLength(double v);

// The side text of vertex k: "***" for the first vertex (k == 0) and for a
// side of exactly 0 (a repeated point), the side written otherwise.
std::string SideText(bool first, double side);

// A line of the coordinate list: label,north,east[,side].
std::string BoundaryPointLine(std::string_view label, double north, double east,
                              const std::optional<std::string>& side);
// A row of the dialog's side-length lists: label,north,east, S:side.
std::string SideListRow(std::string_view label, double north, double east, std::string_view side);

// One line of the vertex scratch file as the list-output statement prints a
// number: a blank (a minus sign for a negative value), the general form
// with at most 15 significant digits, a blank.
std::string ScratchNumberLine(double v);

// ---- labels outside a parcel ring ----------------------------------------------

struct LabelPoint {
  double x = 0, y = 0;
};

// Where the label of every vertex of a closed ring stands: at distance d
// from its vertex, square to the mean bearing of the two edges meeting
// there, on the side away from the ring (a first guess inside the ring or
// on it is turned half a turn; the new point is not tested again).
//   in  xs, ys  the ring's vertices in drawing units, without a repeated
//               closing vertex (the ring closes from the last to the first)
//   in  d       label distance, drawing units
std::vector<LabelPoint> RingLabelPoints(const std::vector<double>& xs, const std::vector<double>& ys, double d);

}  // namespace dravik::parcel_data
