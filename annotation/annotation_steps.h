// Steps the annotation commands share on the drawing: the active drawing
// after the connect step, a fresh named set filled on screen, the class
// record a text carries, and a line on the command line.
//
// Every step here skips what fails, the commands' usual convention: a step
// that cannot be done gives an empty result and shows nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/command_steps.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::annotation {

// The extended-data application of annotation class codes.
inline constexpr const char* kClassApp = "GISID";
// The name of the selection set every annotation command recreates.
inline constexpr const char* kTextSet = "text";

// The active drawing of AcadApp; nullptr when no CAD is connected or no
// drawing is open.
using shell::ActiveDocument;

// The connect step at the head of a command, then the active drawing.
// nullptr ends the command: no CAD runs (the connect step has shown its
// box), or no drawing is open (every drawing step would fail).
host::DocumentPtr ConnectedDocument(const host::ConnectForm& form = {});

// Recreates the named set and lets the user select on screen with the
// filter.  The set is returned even when the selection failed or was
// cancelled (it then holds what the host left in it); nullptr when no set
// could be made.
host::SelectionSetPtr SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter);

// The entities of a set in its order; an item that cannot be read is left
// out, and a missing set has none.
host::Entities Items(const host::SelectionSetPtr& set);
// The set's count; 0 when it cannot be read.
int CountOf(const host::SelectionSetPtr& set);

// A filter of one pair, or of two pairs (ANDed).
host::SelectionFilter Filter(std::int16_t code, host::Variant value);
host::SelectionFilter Filter(std::int16_t code1, host::Variant value1, std::int16_t code2, host::Variant value2);

// The record that gives an entity a code under an application: 1001 app,
// 1000 code.  Setting it replaces what the entity held under that
// application and keeps the records of the others.
host::XDataArrays CodeRecord(const std::string& app, const std::string& code);

// Writes to the CAD's command line as it stands (no line break added);
// skipped when it fails.
void Prompt(const host::DocumentPtr& doc, std::string_view text);

}  // namespace dravik::annotation
