// The person at the CAD window as the session's input source.
//
// A prompt shows on the command line and waits (a nested event loop, so the
// window and the program's other windows keep painting and answering)
// until the user answers it:
//   point, corner, distance   a click in the drawing (the running object
//                             snap is applied by the prompt itself), or
//                             "x,y" / a number typed
//   entity                    a click on the entity
//   selection                 clicks on entities (Shift takes one out
//                             again), windows from left to right and
//                             crossings from right to left, ended with
//                             Enter, the space bar or a right click; or
//                             the selection words typed (by their
//                             capitals, in full or by a longer part):
//                             "P", "ALL", "L" (what they find is added,
//                             and Enter ends the selection as after any
//                             other find), "W"/"C" and
//                             two corners, "WP"/"CP"/"F" and points until
//                             Enter (typed or picked), "U" (the last
//                             find taken back), "R" (what is found next
//                             is taken out: "删除对象:"), "A" (added
//                             again), a point (what lies under it); any
//                             other word asks again
//   text, numbers, keywords   typed, ended with Enter
// Esc cancels the prompt and counts as a press of the Esc key for the
// commands that poll it.
//
// Without a prompt, what is typed runs on the session's command line, and
// clicks and windows in the drawing grip entities (the pickfirst selection
// that commands find: a command typed whose first question is the
// selection takes them); Esc drops the grips, Delete erases them, Ctrl+Z
// takes back the drawing's last step.
//
// One command at a time: a prompt asked while another one waits is
// answered with Esc at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "cad/host/host_selection.h"
#include "cad/host/host_session.h"
#include "cad/host/scripted_user.h"

class QEventLoop;

namespace dravik::cad {

class CommandLineWidget;
class DrawingView;

class ScreenUser : public QObject, public InputSource {
  Q_OBJECT

 public:
  ScreenUser(DrawingView& view, CommandLineWidget& commandLine, QObject* parent = nullptr);
  ~ScreenUser() override;

  Answer Ask(PromptKind kind, const std::string& prompt) override;
  void Print(std::string_view text) override;

  // The session whose command line runs what is typed without a prompt.
  void SetSession(std::weak_ptr<CadSession> session) { session_ = std::move(session); }
  bool Waiting() const { return loop_ != nullptr; }
  bool Busy() const { return busy_; }
  // A prompt was answered and the command it belongs to goes on: whatever
  // handles drawingMayHaveChanged now is inside the command, and starts
  // no reader of the drawing (the command changes it next).
  bool Resuming() const { return resuming_; }
  // Answers a waiting prompt with Esc (the window is going away).
  void CancelPrompt();
  // At the command prompt: U (the drawing's last step taken back), and the
  // grips erased (one step).  Refused while a command runs.
  void Undo();
  void EraseGrips();
  // While the drawing the program started with is read there is no
  // document: a line typed at the command prompt meanwhile (Enter alone
  // too) is kept, echoed at once, and the lines kept run once the drawing
  // is in (RunHeld), line by line as if typed then: a command and the
  // answers to its prompts, the Enter that ends it, the next command.  A
  // drawing that could not be read drops them with a message (DropHeld).
  void HoldTyped() { holding_ = true; }
  void RunHeld();
  void DropHeld();
  // Runs before each prompt is shown (the window brings itself up to date
  // and to the front).
  void SetBeforePrompt(std::function<void()> f) { beforePrompt_ = std::move(f); }

 signals:
  // A prompt is shown and waits for its answer.
  void promptShown(int kind, const QString& prompt);
  // A prompt was answered (Resuming() tells), or a command typed on the
  // command line ended: the drawing may have changed.
  void drawingMayHaveChanged();

 private:
  void Submitted(const QString& text);
  void Escape();
  void PointPicked(double x, double y);
  void EntityClicked(double x, double y, bool remove);
  void WindowPicked(double x1, double y1, double x2, double y2);
  void EnterRequested();
  void Answered(Answer a, const std::string& echo = {});
  void RunCommand(const std::string& text);
  // Adds to the selection being made, or to the grips without a prompt.
  void AddToPending(const std::vector<Handle>& found, bool remove);
  // The prompt of the selection being made ("删除对象:" after R).
  std::string SelectionPrompt() const;
  // The points of a shape word (W, C, WP, CP, F) typed at the selection:
  // asked on the command line while the selection's prompt waits, typed
  // or picked.
  void ShowShapePrompt();
  void ShapeTyped(const std::string& text);
  void ShapePoint(Point2 p);
  void EndShape();
  DocStatePtr Doc() const;

  DrawingView& view_;
  CommandLineWidget& commandLine_;
  std::weak_ptr<CadSession> session_;
  std::function<void()> beforePrompt_;

  QEventLoop* loop_ = nullptr;
  PromptKind kind_ = PromptKind::String;
  std::string prompt_;
  std::optional<Answer> answer_;
  selection::Gathering pending_;  // the selection being made at a prompt
  std::optional<selection::ShapePoints> shape_;
  std::optional<Point2> lastPoint_;
  bool busy_ = false;  // a typed command runs
  bool resuming_ = false;
  bool holding_ = false;
  std::vector<std::string> held_;
  // The lines typed ahead still to run (RunHeld): the command prompt and
  // each prompt take them in turn before waiting for the user.
  std::deque<std::string> replaying_;
};

}  // namespace dravik::cad
