#include "parcel_geometry/registration.h"

#include "parcel_geometry/area_per_owner.h"
#include "parcel_geometry/four_boundaries.h"
#include "parcel_geometry/owner_codes.h"
#include "parcel_geometry/parcel_labels.h"
#include "parcel_geometry/work_records.h"
#include "shell/commands.h"

namespace dravik::parcel_geometry {

void RegisterParcelGeometryCommands() {
  auto& commands = shell::CommandRegistry::Instance();
  // Procedures no shown control runs, under their window and procedure
  // names: four boundaries, owner codes, area per owner, labels, work records.
  commands.Register("MaiFrm_Command29", [](int) { FourBoundaries(); });
  commands.Register("MaiFrm_Command27", [](int) { FenceFourBoundaries(); });
  commands.Register("MaiFrm_Command23", [](int) { OwnerNamesToCodes(); });
  commands.Register("MaiFrm_Command28", [](int) { OwnerNamesToCodes2(); });
  commands.Register("FCK_JingJiSheMianJiTongJi", [](int) { AreaPerOwner(); });
  commands.Register("FCK_DianBaiZhuJiZDH", [](int) { ParcelLabels(); });
  commands.Register("MaiFrm_ZhiJieRenJiLu", [](int) { BoundaryPointerRecord(); });
  commands.Register("MaiFrm_DiaoChaRenJiLu", [](int) { SurveyorRecord(); });
  commands.Register("MaiFrm_GongZuoJiLuDian", [](int) { WorkRecordPoints(); });
}

}  // namespace dravik::parcel_geometry
