// Helpers of the toolbar and menu tests: a clean start for the program-wide
// registries, and choosing from a popup menu as the user would while the
// menu's own event loop runs.  The application object and waiting for the
// event loop come from testsupport/qt_app.h.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace dravik::shell::testing {

// Commands and dialogs registered by a test, taken away again at its end;
// the shell's own commands are registered at the start.
class ScopedRegistrations {
 public:
  ScopedRegistrations();
  ~ScopedRegistrations();
  // Registers a command that records its runs ("name" or "name#index").
  void Command(const std::string& name);
  void Dialog(const std::string& form, std::function<QWidget*()> make);
  std::vector<std::string> runs;

 private:
  std::vector<std::string> commands_;
  std::vector<std::string> dialogs_;
};

// Arms a choice in the next popup menu: the item reached by the captions of
// path (sub-menus first), taken with the given mouse button (Qt::LeftButton
// or Qt::RightButton) or with Enter when button is 0.  An empty path closes
// the menu without a choice.  What the menu showed is written to *seen
// (its items' captions, sub-menus too, in order).
void ChooseInNextPopup(QStringList path, int button = 0, QStringList* seen = nullptr);

}  // namespace dravik::shell::testing
