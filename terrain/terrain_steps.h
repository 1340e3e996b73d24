// What the terrain commands share beyond the shell's command steps: layers
// made sure to exist and the kinds of entity they tell apart.
//
// Every step here skips what fails (the commands' convention): a step that
// cannot be done gives an empty result and shows nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/command_steps.h"
#include "shell/host/automation.h"

namespace dravik::terrain {

using shell::ActiveDocument;
using shell::AddFlagLine;
using shell::BoundingBox;
using shell::Box;
using shell::BringToolbarForward;
using shell::CodeRecord;
using shell::CountOf;
using shell::FilediaGuard;
using shell::Filter;
using shell::Items;
using shell::ProbePolygon;
using shell::Prompt;
using shell::SelectAll;
using shell::SelectAllSet;
using shell::SelectOnScreen;
using shell::Send;
using shell::SetFeatureCode;
using shell::ZoomToEntity;
using shell::ZoomWindow;

using shell::EnsureLayer;

// The single-line text kind, as the host names it.
inline constexpr const char* kTextObject = "AcDbText";
inline constexpr const char* kBlockReferenceObject = "AcDbBlockReference";
inline constexpr const char* kPointObject = "AcDbPoint";

using shell::KindOf;

}  // namespace dravik::terrain
