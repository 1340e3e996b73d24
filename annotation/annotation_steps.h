// What the annotation commands share beyond the shell's command steps: the
// application of their class codes and the name of their selection set.
#pragma once

#include "shell/command_steps.h"

namespace dravik::annotation {

// The extended-data application of annotation class codes.
inline constexpr const char* kClassApp = "GISID";
// The name of the selection set every annotation command recreates.
inline constexpr const char* kTextSet = "text";

using shell::ActiveDocument;
using shell::CodeRecord;
using shell::ConnectedDocument;
using shell::CountOf;
using shell::Filter;
using shell::Items;
using shell::Prompt;
using shell::SelectOnScreenSet;

}  // namespace dravik::annotation
