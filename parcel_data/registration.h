// Registers the parcel coordinate and attribute commands and dialogs under
// their control names.
#pragma once

namespace dravik::parcel_data {

void RegisterParcelDataCommands();

}  // namespace dravik::parcel_data
