// How dialogs place themselves against the toolbar.  All three read the
// toolbar's place at the moment they run; a dialog docked when it loads
// keeps the place the user gives it afterwards.
//
//   DockUnderToolbar:   Top = toolbar Top + Height, Left = toolbar Left
//   DockRightOfToolbar: Left = toolbar Left + Width, Top = toolbar Top
//   DockScreenRight:    Top = toolbar Top, Left = screen width - dialog Width
//
// The first two also make the dialog topmost (the load step of the docked
// dialogs does both); DockScreenRight only moves it.
#pragma once

#include <QSize>

class QWidget;

namespace dravik::shell {

// Keeps the window above all others, without moving or sizing it.
void MakeTopmost(QWidget* window);

void DockUnderToolbar(QWidget* dialog);
void DockRightOfToolbar(QWidget* dialog);
void DockScreenRight(QWidget* dialog);

// The frame of a fixed dialog: a title bar with the close box only (no
// minimise or maximise box), not resizable.  Its size is the one its
// controls are laid out in.
void FixedDialogFrame(QWidget* dialog);
// The width in pixels a window's frame needs for its title to be read
// whole beside the window icon and the title bar's boxes.
int TitleBarWidth(const QWidget* window);

// The screen's size in twips (the primary screen, where the toolbar starts).
QSize ScreenTwips();

}  // namespace dravik::shell
