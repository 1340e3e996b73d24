// The annotation subsystem's commands and its dialog, registered with the
// command registry under their control names: the items of the map
// checking dialog's menu "注记" ("MAPcheck_" and the item's control name),
// and the controls of the annotation dialog MapZJ ("MapZJ_Label2" with the
// label's index, "MapZJ_Option1" with the option's index, "MapZJ_Command1").
#pragma once

namespace dravik::annotation {

// Registers the 34 class items, the merge, the settlement annotation
// review, the numeric layering, the export, the rule-file classification,
// the dialog "MapZJ" (which the CASS menu item "|地形图注记修改" shows) and its
// controls.  Running it again does nothing.
void RegisterAnnotationCommands();

}  // namespace dravik::annotation
