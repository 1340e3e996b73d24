// 选择界线 of the land-approval dialog YDBP: the user picks the outer
// boundaries of a project's parcels; the islands inside each are found in
// the drawing, and the full land-approval file "d:\<project name>.txt" is
// written and shown.
#pragma once

#include "parcel_data/approval_file.h"

namespace dravik::parcel_data {

// The layers the dialog keeps ready for boundaries and deducted lines.
inline constexpr const char* kOuterBoundaryLayer = "外围界线";
inline constexpr const char* kDeductedBoundaryLayer = "扣除界线";

void WriteLandApprovalFile(const ProjectBoxes& boxes);

}  // namespace dravik::parcel_data
