#include "terrain/registration.h"

#include <string>

#include "shell/commands.h"
#include "terrain/contour_interpolation.h"
#include "terrain/control_points.h"
#include "terrain/declutter.h"
#include "terrain/elevation_offset.h"
#include "terrain/restore_heights.h"
#include "terrain/single_annotations.h"
#include "terrain/vegetation_coding.h"
#include "terrain/vegetation_thinning.h"

namespace dravik::terrain {

namespace {

// The map checking dialog's controls run the commands registered under
// "MAPcheck_" and the control name.
std::string MapcheckControl(const char* control) { return std::string("MAPcheck_") + control; }

}  // namespace

void RegisterTerrainCommands() {
  if (!shell::FirstRegistration<RegisterTerrainCommands>()) return;
  auto& commands = shell::CommandRegistry::Instance();
  const shell::Registrar add;
  // The menu host's "CASS" menu.
  add("FCK_STSZ_植被抽稀", ThinVegetation);
  add("FCK_STSZ_等高线内插高程", InterpolateBetweenContours);
  add("FCK_STSZ_高程加一常数", OffsetElevations);
  add("FCK_STSZ_恢复高程点位_自动", RestoreHeightsAutomatic);
  add("FCK_STSZ_恢复高程点位_手工", RestoreHeightsManual);
  add("FCK_STSZ_piliangyigaocheng", DeclutterElevationAnnotations);
  add("FCK_STSZ_piliangyizhibeifuhao", DeclutterVegetationSymbols);

  // "编辑" > "转换类" > "CASS控制点": one item array, the index is the point kind.
  commands.Register("FCK_STSZ_转换类_CASS控制点_展点", [](int index) { WritePlottingScript(index); });

  // The map checking dialog's menus "等高线" and "高程".
  add(MapcheckControl("Autocad_dgx_dgxgccl"), ColourContoursInBand);
  add(MapcheckControl("autocad_gcd_gcdcl"), SetApartLoneAnnotations);
  commands.Register(MapcheckControl("autocad_gcd_mzgcyge"),
                    [](int) { PointHeightsFromAnnotations(SettleRule::WriteHeight); });
  commands.Register(MapcheckControl("autocad_gcd_mzgdgd"),
                    [](int) { PointHeightsFromAnnotations(SettleRule::ConfirmHeight); });

  // Its menus "控制点" and "植被".
  add(MapcheckControl("autocad_kzd_ZDCL"), ListControlPointsAutomatically);
  add(MapcheckControl("autocad_kzd_sgcl"), ListControlPointsByPicks);
  add(MapcheckControl("autocad_zbtz_gyfhcl"), RepairOrchardSymbols);
  add(MapcheckControl("autocad_zbtz_zbcpgeongsx"), CodeVegetationBoundaries);
}

}  // namespace dravik::terrain
