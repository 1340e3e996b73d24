// Steps the editing and selection commands share on the drawing: the
// active drawing, fresh named sets filled on screen or from the whole
// drawing, one-pair filters, command-line prompts and strings, and the
// report file shown in Notepad.
//
// Every step here skips what fails (the commands' usual convention): a step
// that cannot be done gives an empty result and shows nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_steps.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::editing {

// The report file every listing of these commands is written to.
inline constexpr const char* kReportFile = "d:\\watch.txt";

// The active drawing of AcadApp; nullptr when no CAD is connected or no
// drawing is open.
using shell::ActiveDocument;

// The connect step at the head of a command in the given form, then the
// active drawing.  nullptr ends the command: no CAD runs (a form with the
// box has shown it), or no drawing can be reached.
host::DocumentPtr ConnectedDocument(const host::ConnectForm& form = {});

// The forms of the connect step the commands carry.
inline constexpr host::ConnectForm kFullConnect{};
// Without making the CAD visible.
inline constexpr host::ConnectForm kNoVisibleConnect{true, false, true, true};
// No box when no CAD runs; made visible and brought to the front, not maximised.
inline constexpr host::ConnectForm kQuietConnect{false, true, true, false};

// The entities of a set in its order; an item that cannot be read is left out.
using shell::Items;

// Recreates the named set (an old set of the name is deleted) and lets the
// user select on screen with the filter.  The set stays in the drawing;
// nullptr when it could not be made.  Esc leaves it empty.
host::SelectionSetPtr SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter = {});
// The same with selection mode "all": every entity of the drawing passing
// the filter, no picking.
host::SelectionSetPtr SelectAll(const std::string& setName, const host::SelectionFilter& filter);

// A filter of one pair (code, value).
host::SelectionFilter Filter(std::int16_t code, host::Variant value);

// Writes to the CAD's command line; skipped when it fails.
void Prompt(const host::DocumentPtr& doc, std::string_view text);
// Types a string on the CAD's command line; false when it failed.
bool Send(const host::DocumentPtr& doc, const std::string& text);

// An entity the user picks at the prompt; nullopt for Esc, Enter or a
// pick that hits nothing.
std::optional<host::EntityPtr> PickEntity(const host::DocumentPtr& doc, const std::string& prompt);
// The layer of an entity the user picks, "" when the pick misses.
std::string PickedLayer(const host::DocumentPtr& doc, const std::string& prompt);

// The entity's extended data of all applications (empty when it has none
// or cannot be read).
host::XDataArrays AllXData(const host::EntityPtr& entity);

// Rewrites the report file with the lines (GBK, CR LF, replaced in one
// step).  A file that cannot be written is reported in a critical box and
// gives false: nothing is shown then.
bool WriteReport(const std::vector<std::string>& lines);
// Starts the text viewer on the report file with the given command line
// ("notepad.exe d:\watch.txt" or "NOTEPAD.EXE d:\watch.txt").
void ShowReport(const std::string& program = "notepad.exe");

}  // namespace dravik::editing
