// One picture of a drawing's view, painted on worker threads.
//
// The entities that meet the view are found on the program's thread, back
// to front, and cut in that order into as many parts as there are
// workers: each worker paints its part onto a transparent layer of its
// own, and the layers laid over the background in the parts' order make
// the picture, so that what lies in front stays in front.  Wipeouts paint
// the background colour, which covers the layers below as it covers what
// was drawn before.  Entities cost unlike amounts (a sheet's contours,
// added one after the other, are most of its cost and fall into one part),
// so a worker whose part is done takes the later half of what is left of
// the part that will take longest, as a part of its own with its own
// layer laid in its place in the order; the picture is the same however
// the parts were cut.
//
// The workers are threads kept for the program's life: Qt keeps the fonts
// and rasterized glyphs of a thread for as long as the thread lives, so
// the texts of the next picture find them made.
//
// A view of much of a large drawing is drawn from a sketch of it
// (render_pass.h, Sketched): model space's entities packed in its order,
// each with its box and how it shows while small, walked by the workers
// in runs of equal length instead of the entities the spatial index finds.
// What is drawn is what the entities themselves draw (a polyline smaller
// than a speck is its dot, a point of PDMODE 0 its dot, a text lower than
// a pixel nothing), and nothing is looked up on the program's thread.  A
// render without one makes it as it draws (Sketch()), and the owner hands
// it to the next renders while the drawing stays as it is.  Views of a
// small part of the drawing, and views with entities marked or a draw
// order of the caller's, find what they show through the spatial index.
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
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/window/render_options.h"
#include "cad/window/view_transform.h"

namespace dravik::cad {

namespace render {
struct Sketch;
}

// A drawing of fewer entities than this is not sketched: finding what the
// view shows through the spatial index costs little there.
constexpr std::size_t kSketchFrom = 50000;

class ViewRender {
 public:
  // Finds what meets the view (on the program's thread), unless the view
  // is drawn from a sketch: `sketch`, one a render of `d` as it is now
  // made, or one this render makes where the drawing has `sketchFrom`
  // entities or more, in the memory of `stale` (a sketch of the drawing
  // as it was, held by nothing else) where given.  `threads` 0: as many
  // as the machine has cores for, at most eight.
  ViewRender(const Drawing& d, const ViewTransform& view, RenderOptions options, QColor background, ImageCache& images,
             int threads = 0, std::shared_ptr<render::Sketch> sketch = {}, std::size_t sketchFrom = kSketchFrom,
             std::shared_ptr<render::Sketch> stale = {});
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
  // first of them, the grips of gripped entities over everything.
  QImage Picture();
  // The parts the picture was painted in (once Done): one a worker, more
  // where workers took over the rest of others' parts.
  std::size_t Parts() const { return count_; }
  const ViewTransform& View() const { return view_; }
  // The entities walked: what meets the view, or model space's sketch.
  std::size_t Entities() const;
  // The sketch the picture was drawn from (once Done; null when it was
  // not): for the next renders of the drawing while it stays as it is.
  std::shared_ptr<render::Sketch> Sketch() const;

 private:
  struct Part {
    // What is left of the part, [next, end), handed out in runs from the
    // front and cut from the back by a worker taking over its rest, in one
    // word so that the two never give an entity twice.
    std::atomic<std::uint64_t> left{0};
    std::size_t begin = 0;  // where the part starts: its layer's place in the order
    QImage layer;
    // Under mutex_: a worker has it, and paints it since `since`, when
    // its next entity was `takenAt`.
    bool owned = false, painting = false;
    std::size_t takenAt = 0;
    std::chrono::steady_clock::time_point since;
  };
  class PartRuns;
  // One worker's job: parts, its own or the rest of others', until none is
  // left or the picture is paused.
  void Work();
  // A part to paint (under mutex_): one nobody paints that has something
  // left, else the later half of the one that will take longest.
  Part* Take();
  void Paint(Part& part);
  void Join();
  // Lays the layers over the picture in order.
  static void Compose(QImage& out, const std::vector<const QImage*>& over);

  const Drawing& d_;
  ViewTransform view_;
  RenderOptions options_;
  ImageCache& images_;
  std::vector<const Entity*> list_;
  // Drawn from a sketch: the sketch, and model space in its order while
  // the sketch is being made (its entries each part makes as it draws).
  std::shared_ptr<render::Sketch> sketch_;
  bool sketched_ = false;
  std::vector<const Entity*> making_;
  std::unique_ptr<Part[]> parts_;
  std::size_t count_ = 0, most_ = 0;  // parts made (under mutex_), room for parts
  int workers_ = 0;
  std::size_t run_ = 0;  // entities handed out at a time
  bool composed_ = false;
  bool started_ = false;  // workers started since the last join
  std::mutex mutex_;
  std::condition_variable joined_;
  int working_ = 0;  // workers started and not yet returned (under mutex_)
  int seeking_ = 0;  // workers still looking for parts (under mutex_)
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::function<void()> finished_;
};

// Makes ahead the memory of a picture's layers for a view of up to `upTo`,
// as many as the picture's workers take, brought in on the workers while
// the caller goes on: for a drawing about to be shown, whose first picture
// would otherwise wait while the system clears that memory page by page
// (more than painting the sheet costs, on a virtual machine).
void PrepareLayers(QSize upTo);

// Makes ahead, in the same way, the memory of the first sketch of `d` (a
// drawing just read, about to be shown whole), where its first picture
// would make one: taken by the first render that makes a sketch of as many
// entities or fewer.  Called on any thread; only the size of model space is
// looked at.
void PrepareSketch(const Drawing& d);
// Gives back the memory PrepareSketch made, where no render took it: the
// drawing it was made for is not shown after all (it could not be opened,
// or the window closed meanwhile).
void ForgetPreparedSketch();

// The picture of a view painted with worker threads, the caller waiting
// (benchmarks, tests, snapshots).
QImage RenderView(const Drawing& d, const ViewTransform& view, const RenderOptions& options, QColor background,
                  ImageCache& images, int threads = 0);

}  // namespace dravik::cad
