// The CAD's own commands on the command line, as the commands of the
// system send them (see docs/command-line.md for each command's prompts
// and answers).  Prompts follow the Chinese wording of the CAD.
//
// One file per family; RegisterHostCommands (command_line.h) registers
// them all.  A new command goes into the file of its family, or a new
// family file registered here.
#pragma once

#include <string>
#include <vector>

#include "cad/command_line/command_line.h"

namespace dravik::cad {

void RegisterLayerCommands(CommandRegistry& r);  // layer_commands.cpp: -LAYER
void RegisterEditCommands(CommandRegistry& r);   // edit_commands.cpp: CHANGE, MOVE, ERASE, DRAWORDER, MATCHPROP, PAN
void RegisterFileCommands(CommandRegistry& r);   // file_commands.cpp: -INSERT, -WBLOCK
void RegisterImageCommands(CommandRegistry& r);  // image_commands.cpp: -IMAGE, IMAGEFRAME, IMAGECLIP, WIPEOUT
void RegisterDrawCommands(CommandRegistry& r);   // draw_commands.cpp: LINE, RECTANG, HATCH, UNION, INTERSECT, SUBTRACT
void RegisterPeditCommand(CommandRegistry& r);   // pedit_command.cpp: PEDIT
void RegisterSessionCommands(CommandRegistry& r);  // session_commands.cpp: UNDO, U, SCRIPT, variables, REDRAW

// What several families share.
using Keywords = KeywordList;

bool LayerLocked(const Drawing& db, const Entity& e);
// The selected entities that a command may change: those on locked layers
// are left out and counted as the CAD counts them.
std::vector<Entity*> Editable(CommandContext& c, const std::vector<Handle>& sel);
// Whether a typed layer name is one the CAD accepts.
bool ValidLayerName(const std::string& name);

}  // namespace dravik::cad
