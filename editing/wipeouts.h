// Wipeouts behind texts, their removal, and the walk that starts the CAD's
// move on each note crowded by other entities.
#pragma once

#include <string>

#include "shell/host/value_types.h"

namespace dravik::editing {

// "文字遮盖[多个]": a wipeout behind each selected text, the texts in front.
void WipeoutBehindTexts();
// "删除个别消隐": frames shown, whatever the user picks erased, frames hidden.
void ErasePickedWipeouts();
// "删除全部消隐": every wipeout of the drawing erased.
void EraseAllWipeouts();
// "手工处理注记": the texts of one layer walked; each that something else
// crosses is handed to the CAD's move.
void MoveCrowdedNotes();

// The growth of a text's box for its wipeout, in drawing units.
inline constexpr double kWipeoutMargin = 0.15;
// "wipeout", CR, the four corners (x0,y0) (x1,y0) (x1,y1) (x0,y1) each
// followed by CR, then CR.
std::string WipeoutCommand(const host::Point3& lower, const host::Point3& upper);
// The scale factor k of the note walk: USERR1 / 500, 1 when that gives 0.
double NoteScale(double userr1);

}  // namespace dravik::editing
