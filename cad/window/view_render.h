// One picture of a drawing's view, painted on worker threads.
//
// The entities that meet the view are found on the program's thread, back
// to front, and dealt out in that order into as many runs as there are
// workers: each worker paints its run onto a transparent layer of its own,
// and the layers laid over the background in order make the picture, so
// that what lies in front stays in front.  Wipeouts paint the background
// colour, which covers the layers below as it covers what was drawn before.
//
// The workers are threads kept for the program's life: Qt keeps the fonts
// and rasterized glyphs of a thread for as long as the thread lives, so
// the texts of the next picture find them made.
//
// While the workers run, the program's thread may go on taking input; the
// owner then registers as a reader of the drawing (drawing_readers.h), so
// that whatever may change the drawing pauses the picture first.  It goes
// on from where each worker stopped when Start is called again.  Whoever
// changes the drawing says so (the view is refreshed) and the picture is
// thrown away.
#pragma once

#include <QImage>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/window/render_options.h"
#include "cad/window/view_transform.h"

namespace dravik::cad {

class ViewRender {
 public:
  // Finds what meets the view (on the program's thread).  `threads` 0: as
  // many as the machine has cores for, at most four.
  ViewRender(const Drawing& d, const ViewTransform& view, RenderOptions options, QColor background, ImageCache& images,
             int threads = 0);
  ~ViewRender();
  ViewRender(const ViewRender&) = delete;
  ViewRender& operator=(const ViewRender&) = delete;

  // Starts the workers, or lets them go on.  `finished` is called on the
  // last worker's thread once the picture is whole (not after a pause).
  void Start(std::function<void()> finished = {});
  // Paints what is left with the workers while this thread waits.
  void Finish();
  // Stops the workers between two entities and waits for them.
  void Pause();
  bool Running() const { return started_; }
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // The picture (once Done): the layers laid over the background, in the
  // first of them.
  QImage Picture();
  const ViewTransform& View() const { return view_; }
  std::size_t Entities() const { return list_.size(); }

 private:
  struct Part {
    std::size_t next = 0, end = 0;
    QImage layer;
  };
  void Work(Part& part, bool last);
  void Join();

  const Drawing& d_;
  ViewTransform view_;
  RenderOptions options_;
  ImageCache& images_;
  std::vector<const Entity*> list_;
  std::vector<Part> parts_;
  bool composed_ = false;
  bool started_ = false;  // workers given parts since the last join
  std::mutex joinMutex_;
  std::condition_variable joined_;
  int working_ = 0;  // parts given to workers and not yet handed back (under joinMutex_)
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<int> left_{0};  // parts not yet whole
  std::function<void()> finished_;
};

// The picture of a view painted with worker threads, the caller waiting
// (benchmarks, tests, snapshots).
QImage RenderView(const Drawing& d, const ViewTransform& view, const RenderOptions& options, QColor background,
                  ImageCache& images, int threads = 0);

}  // namespace dravik::cad
