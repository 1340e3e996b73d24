#include "parcel_geometry/registration.h"

#include "parcel_geometry/region_commands.h"
#include "shell/commands.h"

namespace dravik::parcel_geometry {

void RegisterParcelGeometryCommands() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& commands = shell::CommandRegistry::Instance();
  auto add = [&](const char* control, void (*command)()) {
    commands.Register(control, [command](int) { command(); });
  };
  // 编辑: the region commands on parcels
  add("FCK_STSZ_hebingzhongdi", MergeParcels);
  add("FCK_STSZ_qiumianxiangjiao", ClipParcelsToOuterLine);
  add("FCK_STSZ_chaiqiezhongdi", CutParcels);
  // The menu host's second clipping entry, which no control runs.
  add("FCK_DianBaimianxianjiao", DianBaimianxianjiao);
}

}  // namespace dravik::parcel_geometry
