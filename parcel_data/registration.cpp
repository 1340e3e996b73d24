#include "parcel_data/registration.h"

#include "parcel_data/parcel_points_registration.h"
#include "shell/commands.h"

namespace dravik::parcel_data {

void RegisterParcelDataCommands() {
  static bool done = false;
  if (done) return;
  done = true;
  // Boundary points, coordinate lists, land-approval files and sheet drawings.
  RegisterParcelPointCommands();
}

}  // namespace dravik::parcel_data
