#include "parcel_geometry/registration.h"

#include <QListWidget>

#include "parcel_geometry/area_check.h"
#include "parcel_geometry/area_per_owner.h"
#include "parcel_geometry/four_boundaries.h"
#include "parcel_geometry/owner_codes.h"
#include "parcel_geometry/parcel_labels.h"
#include "parcel_geometry/region_commands.h"
#include "parcel_geometry/work_records.h"
#include "shell/commands.h"

namespace dravik::parcel_geometry {

void RegisterParcelGeometryCommands() {
  if (!shell::FirstRegistration<RegisterParcelGeometryCommands>()) return;
  auto& commands = shell::CommandRegistry::Instance();
  const shell::Registrar add;
  // 编辑: the region commands on parcels
  add("FCK_STSZ_hebingzhongdi", MergeParcels);
  add("FCK_STSZ_qiumianxiangjiao", ClipParcelsToOuterLine);
  add("FCK_STSZ_chaiqiezhongdi", CutParcels);
  // The menu host's second clipping entry, which no control runs.
  add("FCK_DianBaimianxianjiao", DianBaimianxianjiao);

  // Procedures no shown control runs, under their window and procedure
  // names: four boundaries, owner codes, area per owner, labels, work records.
  add("MaiFrm_Command29", FourBoundaries);
  add("MaiFrm_Command27", FenceFourBoundaries);
  add("MaiFrm_Command23", OwnerNamesToCodes);
  add("MaiFrm_Command28", OwnerNamesToCodes2);
  add("FCK_JingJiSheMianJiTongJi", AreaPerOwner);
  add("FCK_DianBaiZhuJiZDH", ParcelLabels);
  add("MaiFrm_ZhiJieRenJiLu", BoundaryPointerRecord);
  add("MaiFrm_DiaoChaRenJiLu", SurveyorRecord);
  add("MaiFrm_GongZuoJiLuDian", WorkRecordPoints);

  // 工具 > |面积分析工具: the dialog, and its controls acting on the dialog
  // (loaded first when needed, as naming the form does), so that a session
  // can list, zoom and draw leaders.  A double click given an index
  // double-clicks that row.
  auto& dialogs = shell::DialogRegistry::Instance();
  dialogs.Register(kAreaCheckForm, [] { return new AreaCheck; });
  auto form = [] { return qobject_cast<AreaCheck*>(shell::DialogRegistry::Instance().Form(kAreaCheckForm)); };
  commands.Register("AreaCheck_Command1", [form](int) {
    if (auto* w = form()) w->Command1_Click();
  });
  commands.Register("AreaCheck_Command3", [form](int) {
    if (auto* w = form()) w->Command3_Click();
  });
  auto dblClick = [form](QListWidget* (AreaCheck::*list)() const, void (AreaCheck::*handler)()) {
    return [form, list, handler](int index) {
      auto* w = form();
      if (!w) return;
      if (index >= 0 && index < (w->*list)()->count()) (w->*list)()->setCurrentRow(index);
      (w->*handler)();
    };
  };
  commands.Register("AreaCheck_List1_DblClick", dblClick(&AreaCheck::List1, &AreaCheck::List1_DblClick));
  commands.Register("AreaCheck_List2_DblClick", dblClick(&AreaCheck::List2, &AreaCheck::List2_DblClick));
}

}  // namespace dravik::parcel_geometry
