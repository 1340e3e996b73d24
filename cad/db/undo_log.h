// The undo log of an open drawing (DocState::undoLog): the steps U and
// UNDO take back, newest last.
//
// A step comes from three places: a command of the command line records
// what it adds, erases and changes itself; what automation calls added and
// erased between two strings sent is found against a snapshot of model
// space taken when the command line last finished; and within an undo
// group (the automation interface's StartUndoMark .. EndUndoMark, which
// brackets every command of the program) automation calls also keep a copy
// of each existing entity before they first change it.  When the outermost
// group ends, every step made within it becomes one, so that U takes back
// the whole command; a U sent inside the group still takes back the last
// step alone (the wipeout's "undo 1 ", a write-block's "_U").
//
// Table records (layers made, switched off, locked, frozen, coloured, given
// a linetype; text styles, linetypes, applications), block definitions
// (a drawing inserted, a block defined or grown, purged), groups (made,
// given members, deleted), image definitions (an image attached, unloaded)
// and header variables are kept in the same step as the entities: the
// drawing tells the log's watch (UndoWatch) before every change of them,
// while a command of the command line runs or an undo group is open, and
// the watch keeps each as it was before the step first changed it.  A step
// that changed only these is a step like any other, so U takes back
// exactly the last command, whatever it changed.
//
// Costs follow what changed, never the size of the drawing: the snapshot is
// the erase log's length and the next handle, and an entity is copied once
// per step, when it is first changed (only its properties, when nothing
// else of it changes).
#pragma once

#include <optional>
#include <string>

#include "cad/db/doc_state.h"

namespace dravik::cad {

// The log keeps this many steps (an open group's are all kept until it ends).
inline constexpr std::size_t kUndoSteps = 200;

// A copy of an entity for the log: the entity itself as it is now, with its
// handle and its attributes' and vertices' handles.
std::unique_ptr<Entity> UndoCopy(const Entity& e);

// The drawing of `doc` tells its UndoWatch of every change to its tables
// and header from now on (the session does this as it opens a drawing).
void WatchTables(DocState& doc);

// The tables and header variables changed since the last step was cut go
// into `step`.
void TakeTableChanges(DocState& doc, UndoStep& step);

// Keeps a step; an empty one is dropped.
void KeepUndoStep(DocState& doc, UndoStep step);

// Model space as it stands: what automation calls add and erase from here
// on is found against it.
void TakeSnapshot(DocState& doc);
// What automation calls added, erased and (in a group) changed since the
// snapshot becomes a step of the log; the snapshot stays where it was.
void NoteOutsideChanges(DocState& doc);

// An automation call is about to change `e` in place: in an undo group, the
// entity as it is now is kept (once a step, and only for an entity that was
// there before the step began: a new one goes as a whole).  An attribute is
// kept with its block reference; an entity of a block definition is not
// kept.
void NoteChanging(DocState& doc, const Entity& e);
// The same for a call that changes only the entity's layer, colour,
// linetype, lineweight or visibility: its common properties alone
// (CommonProperties) are kept, unless a copy of the whole entity is kept
// already.
void NoteChangingProperties(DocState& doc, const Entity& e);

// Opens an undo group (groups nest; `name` counts for the outermost) and
// closes one: at the end of the outermost, its steps become one.
void StartUndoGroup(DocState& doc, const std::string& name);
void EndUndoGroup(DocState& doc);

// Takes back the newest step: what it added goes, what it changed is put
// back in its place, what it erased comes back as the newest entities.
// The step's name, or nullopt when the log is empty.
std::optional<std::string> UndoLast(DocState& doc);

}  // namespace dravik::cad
