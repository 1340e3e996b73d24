// The busy cursor: the hourglass over the program's windows while a command
// works, so that a long run does not look like a program that hangs.  It
// never shows while the program waits for the user (a box, a file dialog, a
// modal dialog, a pick or an answer on the command line): the user's turn
// takes it away for as long as it lasts, and a command the user starts
// meanwhile (a button of the dialog) shows it again while it runs.
//
// Both are guards of a scope, and they nest: the innermost one decides.
// Without a GUI application (the headless runner, most tests) nothing
// shows.
#pragma once

namespace dravik::platform {

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

class UserTurn {
 public:
  UserTurn();
  ~UserTurn();
  UserTurn(const UserTurn&) = delete;
  UserTurn& operator=(const UserTurn&) = delete;
};

// Whether the busy cursor is over the program's windows now.
bool BusyCursorShown();

}  // namespace dravik::platform
