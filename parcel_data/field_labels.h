// Labelling parcels by a field: the user picks parcel polylines and types an
// item number; each parcel gets a text of that item of its record, centred
// on its centroid, or at a point the user picks when the centroid falls
// outside the parcel.  Any record read by item number works: the editor's
// attribute record as well as the cadastral items.
#pragma once

namespace dravik::parcel_data {

inline constexpr const char* kFieldNumberPrompt = "输入标记字段序号:";
inline constexpr const char* kLabelPointPrompt = "请输入注记位置：";
inline constexpr double kFieldLabelHeight = 2.0;
// An outside parcel is shown so while its label point is asked for.
inline constexpr int kAskingColor = 7;
inline constexpr double kAskingWidth = 0.5;

// "标注": pick parcels, ask for the item number, label each parcel.  Esc or
// Enter at the item number ends the command; Esc at a label point skips
// that parcel.  The parcels' widths and colours are as before afterwards.
void LabelParcelsByField();

}  // namespace dravik::parcel_data
