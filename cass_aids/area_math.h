// Areas of closed lines from their vertex coordinates, in square metres
// (drawing units are metres), and the centroid about which a closed line
// is enlarged to a given area.
//
// Vertices are the flat x, y list of a lightweight polyline.  The closing
// segment from the last vertex back to the first is implied; a last vertex
// that repeats the first adds nothing.  Segments are straight chords: arc
// segments (bulges) are not read.
#pragma once

#include <string>
#include <vector>

#include "survey/polygon_centroid.h"

namespace dravik::cass_aids {

// Square metres to mu (亩).
inline constexpr double kMuPerSquareMetre = 0.0015;

// The surveyor's coordinate formula: with x_0 = x_n and x_(n+1) = x_1,
// S = Σ_(i=1..n) y_i · (x_(i+1) − x_(i−1)), area = |S| / 2 (in survey axes,
// Σ X_i (Y_(i+1) − Y_(i−1)) / 2).  Independent of the line's direction;
// 0 for fewer than three vertices.
double CoordinateArea(const std::vector<double>& xy);

// Signed area and centroid of the closed vertex list (positive for a
// clockwise line; NaN centroid for a line of no area): the survey core's.
using survey::AreaCentroid;
using survey::SignedAreaCentroid;

// One line of the formula listing: k with a leading blank, then
// `separator` (":" in the box, "." in the report), "面积:", the area with
// "0.00", "平方米(合", the mu with "0.00", "亩)".
std::string FormulaAreaLine(int k, const std::string& separator, double area);
// " 总面积:", the total with "0.00", "平方米(合", the mu with "0.00", "亩)".
std::string FormulaTotalLine(double total);

}  // namespace dravik::cass_aids
