// The menu host FCK: one invisible owner of the program's nine popup menus.
// Every item runs the command registered under its control name (the two
// control arrays pass the item's index); an item whose command is not built
// yet is shown disabled.  The toolbar and two dialogs pop the menus up at
// the mouse (MenuHostPopup); the chosen item's command has run to its end
// when the popup call returns.
//
// The host is made the first time anything refers to it and lives until
// the program ends.  Its only state is the captions of the three recent
// image folders; the menus themselves are built on first use, so commands
// that only touch those captions run without any window.
#pragma once

#include <QObject>
#include <QPoint>
#include <array>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace dravik::shell {

class FCK : public QObject {
  Q_OBJECT

 public:
  static FCK& Instance();

  // The nine top-level menus in their order ("FCK_STSZ", ...).
  static const std::vector<std::string>& MenuNames();
  // A top-level menu, built on first use; nullptr for an unknown name.
  QMenu* Menu(const std::string& name);

  // MenuHostPopup: pops the menu up at the given screen position and waits
  // until it closes; the chosen item's command has run before it returns.
  // An item can be chosen with either mouse button.  Choosing nothing does
  // nothing.
  void Popup(const std::string& menuName, const QPoint& globalPos);
  // Runs the command of a menu item (its control name, with its index for
  // an array item).
  void Activate(QAction* item);

  // The settings store through the host itself, as its image-folder items
  // and the image-insertion commands call it.
  std::string load_ini(const std::string& key) const;
  void save_ini(const std::string& key, const std::string& value) const;

  // Captions of the recent-folder items FCK_GetfoldernameAt1..3 (k = 1..3).
  std::string RecentFolderCaption(int k) const;
  void SetRecentFolderCaption(int k, const std::string& caption);

  // The host's tag text: the handle of an outer line for the second
  // clipping entry.  Nothing in the program writes it.
  const std::string& Tag() const { return tag_; }
  void SetTag(const std::string& tag) { tag_ = tag; }

 private:
  FCK() = default;
  void BuildMenus();
  void RefreshEnabled(QMenu* menu);

  std::array<std::string, 3> recent_;
  std::string tag_;
  std::map<std::string, QMenu*> menus_;
  std::vector<QMenu*> allMenus_;  // every menu and sub-menu, owned by the host
  std::array<QAction*, 3> recentItems_{};
};

// MenuHostPopup at the mouse position.
void MenuHostPopup(const std::string& menuName);

// Registers the menu host's own commands: the image-folder items, the
// command alias file, "设定CAD对话框", the eleven dialog launchers (enabled
// once their dialog is registered) and the settings dialog "Seting".
// Running it again does nothing.
void RegisterShellCommands();

}  // namespace dravik::shell
