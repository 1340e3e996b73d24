// Coordinate lists between files and the drawing: the point-number texts
// along a boundary read out into a list (输出图面注记及坐标), and a list drawn
// back as a polyline with names and symbols (坐标连线).
#pragma once

namespace dravik::parcel_data {

// The block the list joining inserts at every point.
inline constexpr const char* kPointSymbolBlock = "点位符号";

// 输出图面注记及坐标: name, east, north of every vertex of a picked boundary,
// the name from the one text near the vertex, or "无法确认" with a square
// drawn around the vertex.
void AnnotationToCoordinates();

// 坐标连线: a chosen list (name, north, east by comma, blank or Tab) drawn
// as one open polyline, names and symbols on request.  A list with a line
// that is no point is refused whole, naming the bad lines.
void JoinCoordinateList();

}  // namespace dravik::parcel_data
