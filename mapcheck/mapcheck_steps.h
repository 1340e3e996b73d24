// The map checking commands take their steps from the shell's command
// steps; this header names the ones they use.
#pragma once

#include "shell/command_steps.h"

namespace dravik::mapcheck {

using shell::ActiveDocument;
using shell::Cancelled;
using shell::CodeRecord;
using shell::ConnectedDocument;
using shell::FeatureCode;
using shell::Filter;
using shell::Items;
using shell::PickEntity;
using shell::Prompt;
using shell::SelectAll;
using shell::SelectOnScreen;
using shell::SetFeatureCode;

}  // namespace dravik::mapcheck
