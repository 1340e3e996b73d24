// Registers the parcel geometry and area analysis commands and dialogs under
// their control names.
#pragma once

namespace dravik::parcel_geometry {

void RegisterParcelGeometryCommands();

}  // namespace dravik::parcel_geometry
