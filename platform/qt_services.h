// The real services a person works with: Qt 6 windows and the desktop's
// programs.  Built by Services::Real(); a QApplication must exist before any
// of them is used.
#pragma once

#include <QApplication>
#include <QObject>
#include <memory>

#include "platform/dialogs.h"
#include "platform/key_state.h"
#include "platform/launcher.h"

namespace dravik::platform {

class QtMessageBoxes : public MessageBoxes {
 public:
  Answer Show(const MessageBox& box) override;
};

class QtInputBoxes : public InputBoxes {
 public:
  std::optional<std::string> Ask(const InputRequest& request) override;
};

class QtFileDialogs : public FileDialogs {
 public:
  std::vector<std::string> OpenFiles(const OpenRequest& request) override;
  std::optional<std::string> SaveFile(const SaveRequest& request) override;
  std::optional<std::string> BrowseFolder(const std::string& prompt) override;
};

// An application that never frees a window under one of its own handlers.
// A handler may wait for the user (a pick on the drawing runs an event loop
// of its own); a window closed meanwhile with Qt::WA_DeleteOnClose would be
// deleted inside that loop and the handler would go on in freed memory.
// Here the deletion of a window, or of a widget in it, waits until no event
// to that window is being handled any more.  Tests and the headless runner
// use it as the program does.
class KeepingApplication : public QApplication {
 public:
  KeepingApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;

  // How many events to the window (or a widget in it) are being handled at
  // this moment, one inside another.
  static int EventsInHand(const QWidget* window);

 protected:
  bool Deliver(QObject* receiver, QEvent* event) { return QApplication::notify(receiver, event); }
};

// The program's application object.  An error that escapes a window's event
// handler (a host failure, a file that cannot be written) would end the
// program inside Qt; here it is shown in a box and the program goes on, so
// the user loses nothing that is open.
class GuardedApplication : public KeepingApplication {
 public:
  GuardedApplication(int& argc, char** argv) : KeepingApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's own Simplified Chinese texts (Debian's qt6-translations-l10n),
// so that Qt's standard windows speak the users' language: file and folder
// dialogs, the Undo/Cut/Copy/Paste menu of every text box, standard
// buttons.  False when the translations are not installed; the program
// then goes on with Qt's English texts.
bool InstallChineseTranslations();

// The Qt name filter of a file dialog for our filters: each pattern also in
// upper and lower case, so that "*.DWG" finds x.dwg on a case-sensitive
// file system ("All Surported Files (*.DWG *.dwg)").
QString QtNameFilter(const FileFilter& filter);

// Watches every key event of the program (an event filter on the
// application).  A poll lets pending window events through first, at most
// every 30 ms, so that an Esc pressed during a long command is seen; while
// it does so, mouse clicks and other keys are held back from the windows, so
// that nothing else starts in the middle of the command.
class QtKeyState : public QObject, public KeyState {
  Q_OBJECT
 public:
  QtKeyState();
  bool IsDown(int virtualKey) override;
  void NotePress(int virtualKey) override { latch_.NotePress(virtualKey); }
  void NoteRelease(int virtualKey) override { latch_.NoteRelease(virtualKey); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EnsureInstalled();
  KeyLatch latch_;
  bool installed_ = false;
  bool polling_ = false;
  qint64 lastPumpMs_ = -1;
};

// Starts the configured programs, or the built-in text viewer and the
// desktop's default programs where none is configured.  A configured
// command line takes %f (a file) or %u (an address); without either the
// argument is appended.
class DesktopLauncher : public Launcher {
 public:
  DesktopLauncher(std::string viewer, std::string browser, std::string documents);
  bool OpenTextFile(const std::filesystem::path& file) override;
  bool OpenUrl(const std::string& url) override;
  bool OpenDocument(const std::filesystem::path& file) override;

 private:
  std::string viewer_, browser_, documents_;
};

// The built-in text viewer: a plain window showing the file as the text
// files are read (GBK or UTF-8), titled "<name> - 记事本".
void ShowTextViewer(const std::filesystem::path& file);

}  // namespace dravik::platform
