// Sheet frames, print frames and labels of the edit menu: 250 × 200 sheet
// frames on a fixed grid around picked points, print frames tiling a
// picked range, each frame's sheet number written into it, running serial
// numbers at picked positions, and the CAD's own rectangle command.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/host/value_types.h"

namespace dravik::cass_aids {

// A frame's four vertices with z = 0 from the lower-left corner counter-
// clockwise: (x, y), (x + w, y), (x + w, y + h), (x, y + h), as x, y, z
// triples.
std::vector<double> FrameVertices(double x, double y, double w, double h);

// The lower-left corner of the 250 × 200 grid cell that holds a point, in
// drawing axes (x east): the map sheet of survey::MapSheetOf.  A point on a
// grid line belongs to the cell right of or above it.
host::Point3 SheetCellCorner(double x, double y);

// Paper sizes of the print frames before the scale is applied, paper
// millimetres: answer 1 A3 400 × 285, 2 A4 279 × 201; "Y" or "y" to the
// orientation question swaps them.  nullopt for any other answer.
struct FrameSize {
  double w = 0;
  double h = 0;
};
std::optional<FrameSize> PaperSize(double paper, const std::string& reverse);

// Columns and rows of print frames W × H tiling the range from p1 to p2:
// floor(d / size) + 1 each (one more than needed when the range is an
// exact multiple), none when p2 lies left of or below p1 by more than
// one frame.  {0, 0} for a frame size that is not positive.
struct FrameGrid {
  long columns = 0;
  long rows = 0;
};
FrameGrid PrintFrameGrid(const host::Point3& p1, const host::Point3& p2, double w, double h);

// The sheet-number label of a frame from its lower-left corner, drawing
// axes: shell::MapSheetName of (ymin, xmin), ymin / 1000 with "0.00", "-",
// xmin / 1000 with "0.00" (northing first).
std::string SheetLabel(double xmin, double ymin);

// A serial number as written: without blanks, a fraction below 1 without
// its leading 0.
std::string SerialText(double v);

// "加250*200图框": one 250 × 200 frame per picked point until the user
// cancels the point prompt.
void AddSheetFrames();
// "生成打印图框": print frames of a paper size at a print scale tiling a
// picked range, on layer "0".
void MakePrintFrames();
// "注记图号": each selected frame's sheet number written into it.
void LabelSheetNumbers();
// "注记序号": running numbers placed at picked positions.
void LabelSerialNumbers();
// "绘正四边形": starts the CAD's rectangle command.
void DrawRectangle();

// The most print frames one run draws; a paper size and range that would
// need more is refused with a box (a mistyped size would otherwise keep
// the CAD drawing for hours).
inline constexpr long kMaxPrintFrames = 10000;

}  // namespace dravik::cass_aids
