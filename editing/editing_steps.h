// The editing and selection commands take their steps from the shell's
// command steps; this header names the ones they use.
#pragma once

#include "shell/command_steps.h"

namespace dravik::editing {

using shell::ActiveDocument;
using shell::AllXData;
using shell::BoundingBox;
using shell::Box;
using shell::ConnectedDocument;
using shell::ConnectedDocumentOrNotice;
using shell::Filter;
using shell::Items;
using shell::kFullConnect;
using shell::kNoVisibleConnect;
using shell::kQuietConnect;
using shell::kReportFile;
using shell::PickedLayer;
using shell::PickEntity;
using shell::Prompt;
using shell::SelectAllSet;
using shell::SelectOnScreenSet;
using shell::Send;
using shell::ShowReport;
using shell::WriteReport;

}  // namespace dravik::editing
