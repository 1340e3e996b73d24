// The command registry: every command is found by the control name that
// runs it (a toolbar button, a menu item, a dialog control), so menus and
// the headless runner never need editing when a subsystem adds commands.
// Each subsystem registers its own commands from its registration function.
//
// Names (one convention for every window, so that the menus, the toolbar
// and the headless runner reach every procedure):
//   - an item of the menu host is registered under its control name as it
//     stands ("FCK_STSZ_bianmia", "fck_DWG合并_直接选择"); the items of a
//     control array share one name and get the item's index;
//   - the click of a control of any other window under "<window>_<control>"
//     ("MaiFrm_Picture2", "MAPcheck_Command3"); the items of a control
//     array again share the name and get the index ("HDcal_Option2");
//   - any other event under "<window>_<control>_<event>", getting the
//     event's own value as its index: the mouse button of a MouseDown (1
//     left, 2 right, 4 middle; "MaiFrm_Picture5_MouseDown"), the character
//     code of a KeyPress (13 for Enter; "ZLJC_Text1_KeyPress"), nothing (-1)
//     for a DblClick ("CASSDM_Combo1_DblClick"); an event of the window
//     itself under "<window>_Form_<event>" ("tool_Form_MouseDown");
//   - an event of an item of a control array that has a value of its own
//     under the item's object name "<control>_<item>" ("tool_Text15_1_KeyPress");
//   - a procedure that no shown control runs: a button the window places
//     out of sight under the name its control has ("MaiFrm_Command29"); a
//     procedure no control runs at all (a public method of the menu host or
//     of the toolbar) under "<window>_<procedure>"
//     ("FCK_JingJiSheMianJiTongJi"), so that it can still be run by name.
// Every window names its controls (QObject::objectName) by their control
// names, item i of a control array "<control>_<i>" ("Option2_2"), so that
// the runner's `set`/`show` lines and tests find them; a button of a
// registered dialog whose click is not registered is clicked by the runner,
// and a label is pressed with the left mouse button.
//
// Dialogs are found the same way, by their window name ("HDcal", "MAPcheck"):
// a subsystem registers how its dialog is made, and the launchers of the
// toolbar and the menu host show it.  A launcher whose dialog is not
// registered is shown disabled.
//
//   // in a subsystem's registration function:
//   auto& commands = shell::CommandRegistry::Instance();
//   commands.Register("FCK_STSZ_tucheng", [](int) { SelectByLayer(); });
//   shell::DialogRegistry::Instance().Register("HDcal", [] { return new HDcal; });
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dravik::shell {

// A command gets the index of the control array item that ran it (or the
// mouse button of a mouse-down handler), or -1.
using CommandFn = std::function<void(int index)>;
// Whether a registered command can run now (a launcher whose dialog exists).
using EnabledFn = std::function<bool()>;
// A handler of files dropped onto a window: their full paths, in the order
// the platform gives them.
using FilesFn = std::function<void(const std::vector<std::string>& files)>;

class CommandRegistry {
 public:
  static CommandRegistry& Instance();

  // Registering a name twice is a programming error and throws.
  void Register(const std::string& controlName, CommandFn fn);
  // The same, with a test of whether the command can run at the moment:
  // a control whose test says no is shown disabled.
  void Register(const std::string& controlName, CommandFn fn, EnabledFn enabled);
  // Takes a command away again (tests, and a subsystem replacing a stand-in).
  void Unregister(const std::string& controlName);
  bool Has(const std::string& controlName) const;
  // Registered, and its test (if any) says it can run: how a menu item or
  // button decides whether it is enabled.
  bool Enabled(const std::string& controlName) const;
  std::vector<std::string> Names() const;

  // Runs the command.  A host failure that leaves the command ends it there
  // (the "end at the first failure" convention) and is not an error of the
  // program; Run returns false when the name is unknown.
  bool Run(const std::string& controlName, int index = -1) const;
  // True while a command runs (it may be waiting in a pick or a box): the
  // toolbar and the menus start nothing else then, one command at a time.
  // A command may still run others itself.
  bool Busy() const { return running_ > 0; }

  // Files dropped onto a window ("MaiFrm_Form_OLEDragDrop").
  void RegisterFiles(const std::string& handlerName, FilesFn fn);
  void UnregisterFiles(const std::string& handlerName);
  bool HasFiles(const std::string& handlerName) const;
  bool RunFiles(const std::string& handlerName, const std::vector<std::string>& files) const;

 private:
  struct Entry {
    CommandFn fn;
    EnabledFn enabled;
  };
  std::map<std::string, Entry> commands_;
  std::map<std::string, FilesFn> fileHandlers_;
  mutable int running_ = 0;
};

// The frame of every subsystem's registration function.  The program, the
// headless runner and tests may each call it, and a name registered twice
// throws, so it registers only at its first call; most of what it registers
// are procedures run under a control name:
//
//   void RegisterEditingCommands() {
//     if (!shell::FirstRegistration<RegisterEditingCommands>()) return;
//     const shell::Registrar add;   // or add("MAPcheck_"): every name prefixed
//     add("FCK_STSZ_tucheng", SelectByLayer);            // void(): a click
//     add("MaiFrm_Picture8_MouseDown", LayersMouseDown);  // void(int): the index
//   }
template <auto RegistrationFunction>
bool FirstRegistration() {
  static bool done = false;
  if (done) return false;
  done = true;
  return true;
}

class Registrar {
 public:
  explicit Registrar(std::string prefix = {}) : prefix_(std::move(prefix)) {}
  // A procedure that takes nothing, registered under prefix + control.
  void operator()(const std::string& control, void (*command)()) const;
  // A procedure that takes the index the command gets (the control array's
  // item, the mouse button, the key).
  void operator()(const std::string& control, void (*command)(int index)) const;

 private:
  std::string prefix_;
};

// Each dialog exists at most once (its DefaultFormInstance): made and loaded
// at its first launch (its constructor is its load step: topmost, placed
// against the toolbar), kept while it is open, unloaded when it is closed
// (closing deletes it), and made afresh by the next launch.
enum class ShowMode { Modeless, Modal };
using DialogFactory = std::function<QWidget*()>;
// What a modal show does instead of waiting for the user: the headless
// runner drives the dialog from its session and returns; the dialog is
// closed then if it is still open.
using ModalDriver = std::function<void(const std::string& formName, QWidget* dialog)>;

class DialogRegistry {
 public:
  static DialogRegistry& Instance();

  // Registering a window name twice is a programming error and throws.
  void Register(const std::string& formName, DialogFactory make);
  // Takes the dialog away; an open instance is closed.
  void Unregister(const std::string& formName);
  bool Has(const std::string& formName) const;

  // The loaded dialog, loading it first when it is not (nullptr when no
  // dialog of that name is registered): what referring to the form by its
  // name does.
  QWidget* Form(const std::string& formName);
  // The loaded dialog, or nullptr; never loads.
  QWidget* Loaded(const std::string& formName) const;

  // Shows the dialog, loading it first when needed.  Modeless returns at
  // once (a dialog already shown comes to the front, back onto the screen
  // where it was dragged off it); modal returns when the dialog is closed
  // or hidden.  False when no such dialog is registered.
  bool Show(const std::string& formName, ShowMode mode);

  // Every registered window name.
  std::vector<std::string> Names() const;
  // Replaces waiting in modal shows (empty: wait again); returns the
  // previous driver.
  ModalDriver SetModalDriver(ModalDriver driver);

  // The window the dialogs belong to: the toolbar while it lives (nullptr:
  // none).  Dialogs loaded while it is set are its own windows, so that a
  // modal dialog blocks the toolbar and the other dialogs, and never the
  // drawing window, where its commands let the user pick.
  void SetOwner(QWidget* owner);

 private:
  std::map<std::string, DialogFactory> factories_;
  std::map<std::string, QPointer<QWidget>> loaded_;
  ModalDriver modalDriver_;
  QPointer<QWidget> owner_;
};

}  // namespace dravik::shell
