// Registers the boundary-point dialog frmzb, the land-approval dialog YDBP,
// their controls and event procedures, and the sheet-drawing menu items.
#pragma once

namespace dravik::parcel_data {

void RegisterParcelPointCommands();

}  // namespace dravik::parcel_data
