// The two small line commands of the boundary-point dialog: thinning a
// boundary line by distance (多段线滤点) and listing picked elevation texts
// (高程输出).
#pragma once

namespace dravik::parcel_data {

void ThinPolyline();
void ListElevations();

}  // namespace dravik::parcel_data
