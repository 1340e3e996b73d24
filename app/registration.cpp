#include "app/registration.h"

#include "annotation/registration.h"
#include "cass_aids/registration.h"
#include "drawing_tools/registration.h"
#include "editing/registration.h"
#include "inspection/registration.h"
#include "mapcheck/registration.h"
#include "parcel_data/registration.h"
#include "parcel_geometry/registration.h"
#include "settlement/registration.h"
#include "shell/commands.h"
#include "shell/menu_host.h"
#include "survey_ui/registration.h"
#include "terrain/registration.h"

namespace dravik::app {

void RegisterAllCommands() {
  if (!shell::FirstRegistration<RegisterAllCommands>()) return;
  shell::RegisterShellCommands();
  mapcheck::RegisterMapcheckCommands();
  survey::RegisterSurveyCommands();
  parcel_data::RegisterParcelDataCommands();
  parcel_geometry::RegisterParcelGeometryCommands();
  annotation::RegisterAnnotationCommands();
  settlement::RegisterSettlementCommands();
  terrain::RegisterTerrainCommands();
  drawing_tools::RegisterDrawingToolsCommands();
  cass_aids::RegisterCassAidsCommands();
  editing::RegisterEditingCommands();
  inspection::RegisterInspectionCommands();
}

}  // namespace dravik::app
