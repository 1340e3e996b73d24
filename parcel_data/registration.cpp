#include "parcel_data/registration.h"

#include "shell/commands.h"

namespace dravik::parcel_data {

void RegisterParcelDataCommands() {
}

}  // namespace dravik::parcel_data
