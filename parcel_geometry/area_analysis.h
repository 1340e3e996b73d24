// The work behind the area analysis dialog: listing the selected polylines
// as area rows, zooming to a row's bounding box, and drawing leader lines
// under texts.  None of these shows a message when the CAD does not run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dravik::parcel_geometry {

// The user selects polylines in the drawing (set "text", filter
// "polyline,lwpolyline"); one row per polyline whose area and bounding box
// can be read, in the set's order, at most kMaxAreaRows.  Empty when the
// CAD does not run or the selection is cancelled.
std::vector<std::string> SelectedPolylineRows();

// Zooms to the box of fields 2 to 5 of a row, widened by the margins.
struct ZoomMargins {
  double left, bottom, right, top;
};
inline constexpr ZoomMargins kAllRowsMargins{50, 30, 30, 30};
inline constexpr ZoomMargins kSimilarRowsMargins{20, 20, 20, 20};
void ZoomToRow(const std::string& row, const ZoomMargins& margins);

// Leader lines: the user picks a single-line text and points at a place;
// a polyline runs from the place to the lower left of the text's box
// widened by a fifth of its height and on under the text to the lower
// right.  Repeats until the pick is empty, cancelled or not such a text.
void DrawLeaderLines();

}  // namespace dravik::parcel_geometry
