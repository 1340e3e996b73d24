#include "settlement/registration.h"

#include <string>

#include "settlement/balcony_notes.h"
#include "settlement/house_tools.h"
#include "settlement/house_walk.h"
#include "settlement/pillar_symbols.h"
#include "settlement/structure_check.h"
#include "settlement/structure_texts.h"
#include "shell/commands.h"

namespace dravik::settlement {

void RegisterSettlementCommands() {
  if (!shell::FirstRegistration<RegisterSettlementCommands>()) return;
  auto& commands = shell::CommandRegistry::Instance();
  const shell::Registrar add("MAPcheck_");
  add("Command2", SettlementDataReview);
  add("Command3", HouseStructureCheck);
  add("Command5", CodeDivisionLines);
  add("Command6", CheckShortHouseLines);
  add("Autocad_jmd_fbxrzjmd", ClosedOutlinesToFinishedLayer);
  add("Autocad_jmd_zgcl", HouseByHouse);
  add("Autocad_jmd_jgzzjmd", ConfirmStructureTexts);
  add("Autocad_jmd_cjz", FindBuildingCharacter);
  add("Autocad_jmd_ytzjcl", SortBalconyNumbers);
  add("Autocad_jmd_mdzzcl", SolidsToPillars);
  add("Autocad_jmd_xzzz", PolylinesToPillars);
  add("Autocad_jmd_yzzz", CirclesToPillars);
  add("Autocad_jmd_scjmdzj", MarkSettlementTexts);
  add("Autocad_jmd_pjjpbs", HouseTypeLabels);
}

}  // namespace dravik::settlement
