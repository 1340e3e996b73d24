// Work records on boundary work points (POINT entities on "工作记录" or
// "今后界址点"): the boundary pointer (指界人, item 4) or the surveyor
// (调查人, item 3) typed once and written into every selected point, and
// picked entities moved onto the switched-off work-record layer.
#pragma once

namespace dravik::parcel_geometry {

// "指界人：" into item 4 of the selected work points.
void BoundaryPointerRecord();
// "调查人：" into item 3 of the selected work points.
void SurveyorRecord();
// Picked entities onto "工作记录" (switched off), colour 7, until a pick
// gives no entity.
void WorkRecordPoints();

}  // namespace dravik::parcel_geometry
