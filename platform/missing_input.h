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

// The same for a file or folder the command looked for at a Windows path
// and did not find, or could not read: "文件 D:\a.ini（本机路径：/…/D/a.ini）",
// "文件夹 D:\tiles（本机路径：…）", so that the
// user sees where on this machine to put it.  `why`, when given, takes the
// place of the path of this machine (the reader's cause, which names it).
void NoteMissingFile(const std::string& windowsPath, const std::string& why = {});
void NoteMissingFolder(const std::string& windowsPath);

}  // namespace dravik::platform
