#include "parcel_geometry/registration.h"

#include "shell/commands.h"

namespace dravik::parcel_geometry {

void RegisterParcelGeometryCommands() {
}

}  // namespace dravik::parcel_geometry
