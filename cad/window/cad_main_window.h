// The CAD's main window: the open drawings as tabs over one drawing view,
// the command line under it, a menu (文件: 打开, 保存, 另存为, 关闭 Ctrl+F4,
// 退出; 编辑: 放弃 Ctrl+Z; 视图: 范围缩放; 窗口: 下一个图形 Ctrl+Tab, 上一个图形
// Ctrl+Shift+Tab; 工具: 对象捕捉 F3) and a status bar with the cursor's
// coordinates.
//
// The window shows a session (the application object of the automation
// interface): its title is the application's Caption, it is shown, hidden,
// maximised or minimised as the application's Visible and WindowState say
// (and tells the application when the user changes them), its tabs follow
// the session's documents and the active one, and its view is the active
// document's view.  Commands change the session directly; the window
// catches up before every prompt, after every command typed here, after
// the user's clicks and keys in the program's other windows, and on a
// short timer.
//
// Closing the window closes the CAD: each changed drawing is offered for
// saving first (是/否/取消), and nothing closes while a command waits for
// an answer.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "cad/host/host_session.h"
#include "cad/window/fingerprint_job.h"

class QAction;
class QLabel;
class QTabBar;
class QTimer;

namespace dravik::cad {

class CommandLineWidget;
class DrawingView;
class ScreenUser;

class CadMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit CadMainWindow(QWidget* parent = nullptr);
  ~CadMainWindow() override;

  // The input source that answers the session's prompts here.
  ScreenUser& User() const { return *user_; }
  DrawingView& View() const { return *view_; }
  CommandLineWidget& CommandLine() const { return *commandLine_; }
  QTabBar& Tabs() const { return *tabs_; }

  // Shows this session (nullptr: none; the window hides).
  void Bind(std::shared_ptr<CadSession> session);
  const std::shared_ptr<CadSession>& Session() const { return session_; }
  // Brings the window in line with the session now.
  void SyncFromSession();
  // The drawing file being read for the session ("" once it is no more):
  // while the session has no document, the window says it is opening, and
  // the open dialog starts in its folder.
  void SetOpening(const std::string& path);
  // Called once the user has closed the CAD (after the save questions).
  void SetOnClosed(std::function<void()> f) { onClosed_ = std::move(f); }

  // Remembers a document's state as saved (for the question on closing).
  // Its fingerprint is taken on a thread of its own; whatever may change
  // the drawing first waits for it (see FingerprintJob).
  void MarkSaved(const DocStatePtr& doc);
  // Whether the drawing differs from its saved state (the question on
  // closing): a fingerprint of the whole drawing, taken now.
  bool IsModified(const DocStatePtr& doc);
  // What the title and the tab say of it (a "*"): the same answer, found
  // again only when something may have changed the drawing and it has held
  // still, so that a large drawing is not fingerprinted at every poll, and
  // on a thread of its own, so that the window goes on answering: the mark
  // follows once that fingerprint is taken.
  bool ShownModified(const DocStatePtr& doc) const;
  // Whether the mark may yet change though nothing changes the drawing: a
  // fingerprint is being taken (or was stopped and is to be taken again),
  // or the active drawing's changes are yet to be looked at.
  bool FingerprintPending() const;

  // When the drawing file `path` names is open already, however the path
  // spells it, says so and brings its tab to the front: true then.  A
  // drawing is never open twice, for a second copy saved over the file
  // would lose what was saved from the first.
  bool BringForwardIfOpen(const std::string& path);

  // The menu commands.
  void OpenDrawing();
  bool SaveDrawing(const DocStatePtr& doc);
  bool SaveDrawingAs(const DocStatePtr& doc);
  // Asks about unsaved changes; false when the user cancels.
  // Takes the drawing by value: closing takes it out of the session's list
  // of drawings, where a reference would then name the next one, or none.
  bool CloseDrawing(DocStatePtr doc);
  void ZoomExtents();
  void ToggleObjectSnap();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void ShowForPrompt();
  void TabChanged(int index);
  void TabCloseRequested(int index);
  // The tab `step` places on from the current one, round the ends.
  void SwitchTab(int step);
  void UpdateStatus(double x, double y);
  void ViewChanged();
  void DrawingChanged();
  void ShowError(const std::string& text);
  void ShowNote(const std::string& text);
  // Saving `doc` into `path`, a file another tab's drawing is kept in,
  // would leave two drawings saved over each other: it is refused with a
  // message (true then).
  bool RefuseSavingOver(const DocStatePtr& doc, const std::string& path);
  // Whether `path` names the drawing file being read.
  bool OpeningFile(const std::string& path) const;
  std::string opening_;        // the name of the drawing file being read
  std::string openingFolder_;  // and its folder
  std::string openingPath_;    // and its path as given
  DocStatePtr Active() const;
  // What may have changed a drawing since: automation calls, entities made
  // and erased, the command line's undo steps, the commands and answers
  // the window ran (a command of the CAD's own, such as -LAYER, may change
  // a table without any of the others).
  struct Changes {
    std::uint64_t touched = 0;
    std::uint64_t commands = 0;
    std::uint64_t nextHandle = 0;
    std::size_t erased = 0, undoSteps = 0;
    const void* lastUndoStep = nullptr;
    bool operator==(const Changes&) const = default;
  };
  Changes ChangesOf(const DocState& doc) const;
  // Finds the "*" of the active drawing again when its changes held still.
  void CheckModified(const DocStatePtr& doc, bool heldStill);
  // Whether fingerprints may be taken on threads now: where nothing
  // changes a drawing without pausing its readers first (the program's own
  // event loop, the one a prompt waits in, or none at all).
  bool JobsMayRun() const;
  // A fingerprint of the drawing as saved, taken while the view is making
  // a new picture, waits for it (FingerprintJob's held jobs) and is let go
  // as the picture shows.
  std::unique_ptr<FingerprintJob> StartJob(const DocStatePtr& doc, FingerprintJob::Kind kind, bool prepared = false);
  // Takes the result of a job that has ended; true when it changed the mark.
  struct Saved;
  bool Harvest(Saved& saved);
  // On the program's thread after a job ended.
  void JobEnded();
  // The poll waits while a job runs: its timer would pause the job (and
  // so wait for it or abort it).  Whatever else may change the drawing
  // pauses the job, which then ends and lets the poll go on.
  void UpdatePoll();
  // The tabs' texts and the title with their marks.
  void ShowMarks();

  DrawingView* view_;
  CommandLineWidget* commandLine_;
  QTabBar* tabs_;
  QLabel* coordinates_;
  QLabel* snapState_;
  QAction* snapAction_;
  ScreenUser* user_;
  QTimer* poll_;

  std::shared_ptr<CadSession> session_;
  std::function<void()> onClosed_;
  // Each drawing's fingerprint as saved (none while `job` takes it), and
  // whether it differed at the last look (made at `looked`).
  struct Saved {
    std::optional<std::uint64_t> fingerprint;
    Changes saved;     // the changes counted when it was saved
    Changes looked;    // at the last look
    Changes checking;  // of the drawing a check job fingerprints
    bool modified = false;
    std::unique_ptr<FingerprintJob> job;
  };
  std::map<const DocState*, Saved> saved_;
  QString caption_;             // the title without its mark
  std::uint64_t commands_ = 0;  // commands and answers run here (see Changes)
  int promptLoopLevel_ = 0;
  // What the window last applied of the session, so that it follows the
  // session's changes without undoing the user's.
  bool appliedVisible_ = false;
  int appliedState_ = 0;
  bool syncing_ = false;
  bool refreshQueued_ = false;
  // The copy of a key being handed to the command line's input.
  QEvent* forwarded_ = nullptr;
  struct Seen {
    const DocState* active = nullptr;
    std::size_t documents = 0;
    Point2 center;
    double height = 0;
    std::size_t entities = 0;
    std::string seed;
    std::size_t highlighted = 0, grips = 0;
    bool operator==(const Seen&) const = default;
  } seen_;
  // Automation calls on the active drawing: counted at the last poll and at
  // the last redraw.  The view is redrawn when the count has changed since
  // the redraw and held still for one poll, so that a command's changes
  // show as soon as it ends, without redrawing a large drawing again and
  // again while the command is still at work.
  struct Touches {
    const DocState* doc = nullptr;
    std::uint64_t count = 0;
    bool operator==(const Touches&) const = default;
  } touchesPolled_, touchesDrawn_;
};

}  // namespace dravik::cad
