// Steps the map checking commands share on the drawing: the active
// drawing, a fresh named set filled from the whole drawing or on screen,
// the feature code an entity carries and the record that writes one.
//
// Every step here skips what fails (the commands' convention): a step that
// cannot be done gives an empty result and shows nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/command_steps.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::mapcheck {

// The active drawing of AcadApp; nullptr when no CAD is connected or no
// drawing is open.
using shell::ActiveDocument;

// The connect step at the head of a command, then the active drawing.
// nullptr ends the command: no CAD runs (the connect step has shown its
// box), or no drawing is open (every drawing step would fail).
host::DocumentPtr ConnectedDocument(const host::ConnectForm& form = {});

// The entities of a set in its order; an item that cannot be read is left
// out.
using shell::Items;

// Recreates the named set and fills it with every entity of the drawing
// that passes the filter (selection mode "all").  The set stays in the
// drawing; its entities are returned (none when any step failed).
host::Entities SelectAll(const std::string& setName, const host::SelectionFilter& filter);

// Recreates the named set and lets the user select on screen with the
// filter; Esc or a failing step leaves it empty.
host::Entities SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter = {});

// A filter of one pair (code, value).
host::SelectionFilter Filter(std::int16_t code, host::Variant value);
// A filter of two pairs.
host::SelectionFilter Filter(std::int16_t code1, host::Variant value1, std::int16_t code2, host::Variant value2);

// The feature code of an entity (`CassCodeXData`): the second value of its
// extended data read for all applications, as text.  nullopt when it has
// no extended data, fewer than two values, or cannot be read.
std::optional<std::string> FeatureCode(const host::EntityPtr& entity);

// The record that gives an entity a feature code under an application:
// 1001 app, 1000 code.  Setting it replaces what the entity held under that
// application and keeps the others.
host::XDataArrays CodeRecord(const std::string& app, const std::string& code);

// Writes to the CAD's command line; skipped when it fails.
void Prompt(const host::DocumentPtr& doc, std::string_view text);

// Whether a failing host step was the user's Esc at a prompt.
bool Cancelled(std::int32_t err);

}  // namespace dravik::mapcheck
