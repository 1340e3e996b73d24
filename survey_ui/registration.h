// Makes the survey dialogs known to the program: the projection dialog
// HDcal, the i-angle calculator Iangle, the stake-out calculator zbfy and
// the common calculations dialog tool, for the launchers of the menu host,
// and the controls of each dialog as commands ("HDcal_Command7",
// "zbfy_Command22" with its index, ...), which load the dialog when it is
// not loaded and run the control's handler.
#pragma once

namespace dravik::survey {

/// Registers the dialogs and their commands.  Running it again does nothing.
void RegisterSurveyCommands();

}  // namespace dravik::survey
