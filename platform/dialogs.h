// Message boxes, input boxes and file dialogs: what a command shows the
// user and what it gets back.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dravik::platform {

// A box without a title of its own is titled with the program's name.
inline constexpr const char* kProgramTitle = "Dravik";

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageBox {
  std::string text;
  std::string title;  // "" shows kProgramTitle
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  // The second button (No, Cancel) is the default one, for questions whose
  // Yes cannot be undone.
  bool defaultSecond = false;
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows the box and waits for the answer.  Closing the box with its close
  // box or Esc answers Cancel where there is one (OK for a lone OK, No for
  // Yes/No).
  virtual Answer Show(const MessageBox& box) = 0;
};

struct InputRequest {
  std::string prompt;
  std::string title;  // "" shows kProgramTitle
  std::string defaultText;
};

class InputBoxes {
 public:
  virtual ~InputBoxes() = default;
  // The text typed (possibly ""), or nothing when the user cancels.
  virtual std::optional<std::string> Ask(const InputRequest& request) = 0;
};

// One entry of a file dialog's type list: a name shown to the user and its
// patterns, separated by ";" ("*.TXT", "*.dwg;*.dxf").  Patterns match
// without regard to case.
struct FileFilter {
  std::string name;
  std::string patterns;
};

struct OpenRequest {
  std::string title;
  std::vector<FileFilter> filters;
  bool multiple = false;
  std::string startFolder;  // "" for the dialog's own choice
};

struct SaveRequest {
  std::string title;
  std::vector<FileFilter> filters;
  std::string startFolder;
  // Only the name of a file that exists is accepted (the dialog is used to
  // choose an input file); otherwise any name in an existing folder.
  bool fileMustExist = false;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Full paths of the chosen existing files, in the dialog's order; empty
  // when the user cancels.
  virtual std::vector<std::string> OpenFiles(const OpenRequest& request) = 0;
  // The chosen file's full path, or nothing on cancel.
  virtual std::optional<std::string> SaveFile(const SaveRequest& request) = 0;
  // The chosen folder (no trailing separator except at a root), or nothing
  // on cancel.  prompt is shown as the browser's caption.
  virtual std::optional<std::string> BrowseFolder(const std::string& prompt) = 0;
};

}  // namespace dravik::platform
