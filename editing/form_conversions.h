// Entity form conversions: polylines reversed, points and block references
// and circles turned into one another, polylines decurved or spline-fitted
// through the CAD's polyline editor, and one constant width given to
// polylines.
#pragma once

#include <string>
#include <vector>

namespace dravik::editing {

// "线型换向": the vertex order of selected polylines reversed, every arc kept.
void ReversePolylines();
// "点<->块": points to references of a named block, or references to points.
void PointsAndBlocks();
// "圆<->点": circles to points at their centres, or points to circles.
void CirclesAndPoints();
// "曲线->直线" (index 0, decurve) and "直线->曲线" (index 1, spline fit).
void CurveLineConversion(int index);
// "修改线宽度": one constant width on selected polylines.
void SetPolylineWidth();

// A polyline's vertices and bulges reversed so that it draws the same:
// vertex k becomes vertex n - 1 - k (each vertex `stride` numbers: 2 for
// lightweight, 3 for old-style polylines); bulge i becomes -b(n - 2 - i)
// for i < n - 1, and the closing segment's bulge n - 1 becomes -b(n - 1).
std::vector<double> ReversedVertices(const std::vector<double>& coords, int stride);
std::vector<double> ReversedBulges(const std::vector<double>& bulges);

// The default width of "修改线宽度": USERR1 / 500 × 0.2, in that order.
double DefaultWidth(double userr1);

}  // namespace dravik::editing
