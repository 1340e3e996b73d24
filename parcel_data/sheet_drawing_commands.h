// Map sheets fetched into the CAD through the sheet-folder configuration
// file "d:\vu数据整理配置文件.ini": planning sheets inserted by points picked
// in them (插入规划地形图[点选]), land-survey sheets opened by their name text
// (打开国土地形图[注记]).
#pragma once

namespace dravik::parcel_data {

void InsertPlanningSheets();
void OpenLandSurveySheet();

}  // namespace dravik::parcel_data
