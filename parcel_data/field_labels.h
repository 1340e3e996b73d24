// Labelling parcels by a field: the user picks parcel polylines and types an
// item number; each parcel gets a text of that item of its record, centred
// on its centroid, or at a point the user picks when the centroid falls
// outside the parcel.  Any record read by item number works: the editor's
// attribute record as well as the cadastral items.
#pragma once

#include <optional>
#include <vector>

#include "shell/host/types.h"

namespace dravik::parcel_data {

inline constexpr const char* kFieldNumberPrompt = "输入标记字段序号:";
inline constexpr const char* kLabelPointPrompt = "请输入注记位置：";
inline constexpr double kFieldLabelHeight = 2.0;
// An outside parcel is shown so while its label point is asked for.
inline constexpr int kAskingColor = 7;
inline constexpr double kAskingWidth = 0.5;

// The centroid of the polygon through the vertices (x, y pairs; the outline
// closed back to the first vertex, arcs taken as straight sides), by the
// shoelace sums:
//   c_j = y_j x_(j+1) - y_(j+1) x_j,  A = sum(c_j) / 2,
//   cx = sum((x_j + x_(j+1)) c_j) / 6A,  cy = sum((y_j + y_(j+1)) c_j) / 6A.
// The sign of A cancels, so the vertex order does not matter.  nullopt for
// a polygon of no area (fewer than three vertices, collinear vertices).
std::optional<host::Point3> PolygonCentroid(const std::vector<double>& xy);

// Whether the point lies inside the polygon of the vertices or on its
// outline.
bool InsideParcel(const std::vector<double>& xy, const host::Point3& p);

// "标注": pick parcels, ask for the item number, label each parcel.  Esc or
// Enter at the item number ends the command; Esc at a label point skips
// that parcel.  The parcels' widths and colours are as before afterwards.
void LabelParcelsByField();

}  // namespace dravik::parcel_data
