// What the map checking commands show in their dialog while it is open:
// the progress of a long command under "处理进度:" (entities done of
// entities selected), and the dialog brought back to the front.  The
// commands never reach the window itself; the open dialog links itself
// here, and without it (the headless runner, tests of single commands)
// nothing is shown.
#pragma once

namespace dravik::mapcheck {

class MapcheckWindow {
 public:
  virtual ~MapcheckWindow() = default;
  // done of total entities (or lines) handled; total > 0.
  virtual void ShowProgress(int done, int total) = 0;
  // The loop has ended: the bar is emptied.
  virtual void ClearProgress() = 0;
  // The dialog comes to the front, as activating it by its caption does.
  virtual void BringToFront() = 0;
};

// The open dialog links itself (nullptr when it closes).
void SetOpenWindow(MapcheckWindow* window);
MapcheckWindow* OpenWindow();

// One loop's progress: Step() after each item; the bar is emptied when the
// loop ends (also when it is left early).  A total of 0 shows nothing.
class LoopProgress {
 public:
  explicit LoopProgress(int total);
  ~LoopProgress();
  LoopProgress(const LoopProgress&) = delete;
  LoopProgress& operator=(const LoopProgress&) = delete;
  void Step();

 private:
  int done_ = 0;
  int total_ = 0;
  int shownPercent_ = -1;
};

// Brings the open dialog to the front; nothing when it is not open.
void BringWindowToFront();

}  // namespace dravik::mapcheck
