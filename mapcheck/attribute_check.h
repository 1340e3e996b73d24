// The two checks of feature codes against the code tables of the CASS
// installation (the folder under the settings key "casspath=").
#pragma once

#include "shell/command_steps.h"

namespace dravik::mapcheck {

// "属性数据检查" (MAPcheck_Command1): every entity on the eight standard
// layers DLDW, DLSS, DMTZ, GXYZ, JMD, KZD, SXSS and ZBTZ whose feature code
// work.def gives only other layers is moved to a marker layer, its own
// layer's name with "_1" appended, for the user to review.  Esc stops it.
void AttributeDataCheck();

// "骨架层异常处理" (MAPcheck_Command7): the entities the user picks on the
// assist layer "ASSIST" are checked against index.ini; those whose code it
// lists stay and are summarised by class, the others go to layer "0".  The
// report goes to "d:\watch.txt", shown in Notepad.
void SkeletonLayerCheck();

using shell::kReportFile;

}  // namespace dravik::mapcheck
