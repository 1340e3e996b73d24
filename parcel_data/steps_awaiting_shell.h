// Drawing and report steps the boundary-point and approval commands need
// that the shell does not offer yet.  Each skips what fails (the commands'
// convention) and shows nothing of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_steps.h"
#include "shell/host/automation.h"

namespace dravik::parcel_data {

using shell::ActiveDocument;
using shell::Items;

// Writes to the CAD's command line.
void Prompt(const host::DocumentPtr& doc, std::string_view text);
// The view window through AutoAcadApp.
void ZoomWindow(const host::Point3& lower, const host::Point3& upper);
// The entity's kind ("AcDbPolyline" ...), "" when it cannot be read.
std::string KindOf(const host::EntityPtr& entity);

// One entity picked at the prompt; nothing for Esc, Enter, a miss or no drawing.
struct Picked {
  host::EntityPtr entity;
  host::Point3 at;
};
std::optional<Picked> PickEntity(const host::DocumentPtr& doc, const std::string& prompt);

// The layer of that name, added when the drawing lacks it.
void EnsureLayer(const host::DocumentPtr& doc, const std::string& name);

// NotepadReport: replaces the file (a Windows path) with the lines in one
// step and shows it in the text viewer.  False, with nothing shown, when it
// cannot be written.
bool WriteLines(const std::string& windowsPath, const std::vector<std::string>& lines);
void ShowInNotepad(const std::string& windowsPath);

}  // namespace dravik::parcel_data
