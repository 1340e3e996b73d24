// A command that stops before its work because an input it needs is not
// there (a file of the surveying add-on, a code list, a table) tells it
// here, besides the box it shows the user.  The headless runner listens and
// fails the step that ran the command, naming what was missing, so that a
// batch never takes a check that could not run for one that found nothing;
// it decides this from the command's own word, never from a box's text.
#pragma once

#include <functional>
#include <string>

namespace dravik::platform {

// Told what was missing, in the users' words ("文件 D:\CASS70\system\work.def").
using MissingInputListener = std::function<void(const std::string& what)>;

// Installs the one listener; returns the one it replaces.
MissingInputListener ListenForMissingInputs(MissingInputListener listener);

// Called by a command as it stops for want of the input; without a listener
// (the program with a window) nothing more happens than the command's box.
void NoteMissingInput(const std::string& what);

}  // namespace dravik::platform
