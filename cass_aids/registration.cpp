#include "cass_aids/registration.h"

#include "cass_aids/area_commands.h"
#include "cass_aids/coordinate_notes.h"
#include "cass_aids/feature_search_dialog.h"
#include "cass_aids/frame_commands.h"
#include "cass_aids/symbol_commands.h"
#include "shell/commands.h"

namespace dravik::cass_aids {

void RegisterCassAidsCommands() {
  if (!shell::FirstRegistration<RegisterCassAidsCommands>()) return;
  auto& commands = shell::CommandRegistry::Instance();
  const shell::Registrar add;
  // The menu "CASS".
  add("FCK_CASS编图_注记水面高程", NoteWaterSurfaceElevation);
  add("FCK_CASS编图_鱼字加括号", BracketFishTexts);
  add("FCK_CASS编图_添加围墙门", AddWallGates);
  add("FCK_CASS_编图_地物反向", CircleToOutline);
  add("FCK_CASS编图_坐标注记纵横式", CrossCoordinateNotes);
  add("FCK_CASS编图_坐标注记引线式", LeaderCoordinateNotes);
  add("FCK_CASS编图_面积统计_系统", AreaStatisticsSystem);
  add("FCK_CASS编图_面积统计_公式", AreaStatisticsFormula);
  add("FCK_CASS编图_面积核对", AreaCheck);
  add("FCK_CASS编图_suofangdaozhiding", ScaleToGivenArea);
  // The menu "编辑".
  add("FCK_CASS编图_注记图号", LabelSheetNumbers);
  add("FCK_CASS编图_注记序号", LabelSerialNumbers);
  add("FCK_CASS编图_加入图幅外框", AddSheetFrames);
  add("FCK_CASS编图_生成打印图框", MakePrintFrames);
  add("FCK_shujuchuli_duobianxing", DrawRectangle);

  shell::DialogRegistry::Instance().Register(kCassdmForm, [] { return new CASSDM; });
  // Double-clicking a row of the code list draws by its code (shell/commands.h
  // names events other than a click).
  commands.Register(std::string(kCassdmForm) + "_Combo1_DblClick", [](int) {
    if (auto* w = qobject_cast<CASSDM*>(shell::DialogRegistry::Instance().Form(kCassdmForm))) w->Combo1_DblClick();
  });
}

}  // namespace dravik::cass_aids
