#include "cad/window/view_render.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <latch>
#include <thread>

#include "cad/window/render_pass.h"
#include "platform/large_pages.h"

namespace dravik::cad {

namespace {

constexpr unsigned kMostWorkers = 8;

unsigned Cores() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers); }

int ThreadsFor(int asked) {
  if (asked > 0) return std::min(asked, static_cast<int>(kMostWorkers));
  return static_cast<int>(Cores());
}

// The workers: kMostWorkers threads (a picture uses as many as there are
// cores), started at the first picture and never ended: the program's exit
// ends them, so nothing they hold is destroyed under them.
class Workers {
 public:
  static Workers& Get() {
    static Workers* const workers = new Workers(kMostWorkers);
    return *workers;
  }
  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(m_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
  }

 private:
  explicit Workers(unsigned n) {
    for (unsigned k = 0; k < n; ++k) std::thread([this] { Serve(); }).detach();
  }
  void Serve() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(m_);
        ready_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }
  std::mutex m_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
};

// Brings in [p, p + bytes) as platform::BringIn does, on the workers a
// piece each (cut where large pages begin, so that no two share one) while
// this thread waits.  A county's first sketch is tens of megabytes of
// memory never used before, whose pages the system clears one by one: on
// the program's thread alone that was most of its time before the workers
// could start.
void BringInOnWorkers(void* p, std::size_t bytes) {
  constexpr std::size_t kLeastPiece = std::size_t{4} << 20;
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const std::size_t pieces = std::min<std::size_t>(bytes / kLeastPiece, Cores());
  if (pieces <= 1) {
    platform::BringIn(p, bytes);
    return;
  }
  const auto from = reinterpret_cast<std::uintptr_t>(p), to = from + bytes;
  auto cut = [&](std::size_t k) {
    if (k == 0) return from;
    if (k == pieces) return to;
    return std::min(to, (from + bytes / pieces * k + kLargePage - 1) / kLargePage * kLargePage);
  };
  auto piece = [&](std::size_t k) {
    const std::uintptr_t a = cut(k), b = cut(k + 1);
    if (b > a) platform::BringIn(reinterpret_cast<void*>(a), b - a);
  };
  std::latch done(static_cast<std::ptrdiff_t>(pieces - 1));
  for (std::size_t k = 1; k < pieces; ++k)
    Workers::Get().Post([&, k] {
      piece(k);
      done.count_down();
    });
  piece(0);
  done.wait();
}

// The memory of pictures' layers, kept for the next pictures: a new image
// of the view's size is memory the system must hand over page by page,
// which cost more than painting the sheet.  New memory lies on large pages
// where the system gives them.  A layer's memory comes back once nothing
// holds an image on it any more (the window lets go of the picture it
// shows when it takes the next one), and serves any later layer it is
// large enough for: after the window changed its size as well.  Memory for
// the first picture of a drawing is made ahead (Prepare).
class Layers {
 public:
  static QImage Take(QSize size) {
    if (size.isEmpty()) return QImage(size, QImage::Format_ARGB32_Premultiplied);
    const std::size_t bytes = BytesFor(size);
    Block block{};
    {
      std::lock_guard lock(Mutex());
      auto& kept = Kept();
      // the smallest that is large enough
      auto best = kept.end();
      for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->bytes >= bytes && (best == kept.end() || it->bytes < best->bytes)) best = it;
      if (best != kept.end()) {
        block = *best;
        kept.erase(best);
      }
    }
    if (!block.p) block = {platform::AllocateLargeBlock(bytes), bytes};
    if (!block.p) return QImage(size, QImage::Format_ARGB32_Premultiplied);
    return QImage(
        static_cast<uchar*>(block.p), size.width(), size.height(), qsizetype{size.width()} * 4,
        QImage::Format_ARGB32_Premultiplied, [](void* held) { Back(static_cast<Block*>(held)); }, new Block(block));
  }
  // Makes memory for `count` layers of up to `upTo` in size, brought in on
  // the workers while this thread goes on, beside what is kept already.
  // The workers' threads are started and the blocks mapped here first: both
  // change the process's memory map, which would otherwise wait for the
  // other workers' bringing in, with the page faults of every thread
  // (this one's among them) behind it.
  static void Prepare(QSize upTo, std::size_t count) {
    if (upTo.isEmpty()) return;
    const std::size_t bytes = BytesFor(upTo);
    std::size_t have = 0;
    {
      std::lock_guard lock(Mutex());
      for (const Block& b : Kept()) have += b.bytes >= bytes ? 1 : 0;
    }
    Workers& workers = Workers::Get();
    for (std::size_t k = have; k < count; ++k) {
      void* p = platform::AllocateLargeBlock(bytes);
      if (!p) return;
      workers.Post([p, bytes] {
        platform::BringIn(p, bytes);
        Back(new Block{p, bytes});
      });
    }
  }

 private:
  struct Block {
    void* p = nullptr;
    std::size_t bytes = 0;
  };
  static std::size_t BytesFor(QSize size) {
    return std::size_t{4} * static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
  }
  // A block no image holds any more (taken over from `held`).
  static void Back(Block* held) {
    const Block block = *held;
    delete held;
    {
      std::lock_guard lock(Mutex());
      auto& kept = Kept();
      // A picture's layers (one a worker, as many again for parts taken
      // over) and the picture the window shows.
      constexpr std::size_t kMostKept = 2 * kMostWorkers + 2;
      if (kept.size() < kMostKept) {
        kept.push_back(block);
        return;
      }
    }
    platform::FreeLargeBlock(block.p, block.bytes);
  }
  static std::mutex& Mutex() {
    static std::mutex* const m = new std::mutex;
    return *m;
  }
  static std::vector<Block>& Kept() {
    static auto* const kept = new std::vector<Block>;
    return *kept;
  }
};

// The memory of a drawing's first sketch, made ahead while the drawing is
// made ready to be shown (Prepare), for the first render that makes a
// sketch of as many entities or fewer (Take).  A county's sketch is tens
// of megabytes the system must clear before the workers can start, and the
// program's thread would wait for that as the drawing first shows.  One is
// kept at a time: a newer one takes the place of one no render took.
class PreparedSketches {
 public:
  struct Room {
    std::shared_ptr<render::Sketch> sketch;  // entries reserved, none made
    std::vector<const Entity*> making;       // reserved, empty
  };
  // Reserved here, brought in on the workers a piece each.
  static void Prepare(std::size_t entities) {
    auto room = std::make_shared<Room>();
    room->sketch = std::make_shared<render::Sketch>();
    room->sketch->entries.reserve(entities);
    room->making.reserve(entities);
    const std::size_t bytes = entities * sizeof(render::Sketched);
    const std::size_t pieces = std::clamp<std::size_t>(bytes / kLeastPiece, 1, Cores());
    {
      std::lock_guard lock(Mutex());
      State& state = Get();
      state.ready.reset();
      state.coming = room;
      state.left = pieces;
    }
    auto* const entries = reinterpret_cast<char*>(room->sketch->entries.data());
    for (std::size_t k = 0; k < pieces; ++k)
      Workers::Get().Post([room, entries, bytes, pieces, k] {
        const std::size_t from = bytes * k / pieces, to = bytes * (k + 1) / pieces;
        platform::BringIn(entries + from, to - from);
        if (k == 0) platform::BringIn(room->making.data(), room->making.capacity() * sizeof(const Entity*));
        std::lock_guard lock(Mutex());
        State& state = Get();
        if (state.coming != room || --state.left != 0) return;
        state.ready = std::move(state.coming);
        Done().notify_all();
      });
  }
  // The room made ahead given back, where no render took it.
  static void Drop() {
    std::shared_ptr<Room> ready, coming;  // freed outside the lock
    {
      std::lock_guard lock(Mutex());
      State& state = Get();
      ready = std::move(state.ready);
      coming = std::move(state.coming);
      state.left = 0;
    }
    Done().notify_all();
  }
  // The room made ahead, when one for `entities` or more is made or being
  // made (waited for: what is left of it costs less than a fresh one).
  static std::shared_ptr<Room> Take(std::size_t entities) {
    std::unique_lock lock(Mutex());
    State& state = Get();
    Done().wait(lock, [&] { return !state.coming; });
    if (!state.ready || state.ready->making.capacity() < entities) return nullptr;
    return std::move(state.ready);
  }

 private:
  static constexpr std::size_t kLeastPiece = std::size_t{2} << 20;
  struct State {
    std::shared_ptr<Room> coming;  // being brought in, `left` pieces to go
    std::size_t left = 0;
    std::shared_ptr<Room> ready;
  };
  static std::mutex& Mutex() {
    static std::mutex* const m = new std::mutex;
    return *m;
  }
  static std::condition_variable& Done() {
    static auto* const done = new std::condition_variable;
    return *done;
  }
  static State& Get() {
    static auto* const state = new State;
    return *state;
  }
};

}  // namespace

namespace {

// What is left of a part, [next, end), in one word (a model space holds
// fewer than 2^32 entities).
constexpr std::uint64_t Pack(std::size_t next, std::size_t end) {
  return static_cast<std::uint64_t>(next) | static_cast<std::uint64_t>(end) << 32;
}
constexpr std::size_t NextOf(std::uint64_t left) { return static_cast<std::size_t>(left & 0xffffffffu); }
constexpr std::size_t EndOf(std::uint64_t left) { return static_cast<std::size_t>(left >> 32); }

// Whether a view shows enough of the drawing that a walk over all of its
// sketch costs less than finding what the view shows (an eighth of its
// extents' area or more, as the spatial query judges a view of most of
// it).
bool ShowsMuchOf(const Drawing& d, const ViewTransform& view) {
  const Box all = d.extents();
  if (all.empty()) return false;
  const Box seen = view.VisibleBox();
  const double w = std::min(seen.max.x, all.max.x) - std::max(seen.min.x, all.min.x);
  const double h = std::min(seen.max.y, all.max.y) - std::max(seen.min.y, all.min.y);
  if (!(w > 0 && h > 0)) return false;
  const double area = std::max(all.max.x - all.min.x, 1e-9) * std::max(all.max.y - all.min.y, 1e-9);
  return w * h * 8 >= area;
}

}  // namespace

ViewRender::ViewRender(const Drawing& d, const ViewTransform& view, RenderOptions options, QColor background,
                       ImageCache& images, int threads, std::shared_ptr<render::Sketch> sketch, std::size_t sketchFrom,
                       std::shared_ptr<render::Sketch> stale)
    : d_(d), view_(view), options_(std::move(options)), images_(images) {
  options_.background = background;
  std::size_t count = 0;
  if (render::Pass::Sketchable(d, options_) && ShowsMuchOf(d, view)) {
    if (sketch && sketch->drawing == &d && sketch->background == background.rgba()) {
      sketch_ = std::move(sketch);
      sketched_ = true;
      count = sketch_->entries.size();
    } else if (const EntityList& space = d.modelSpace(); space.size() >= sketchFrom) {
      // By position, which looks at no entity (iterating would look at
      // each to pass over erased ones: a wait on memory for each of a
      // county's entities before the workers start).  A county's lists
      // are tens of megabytes, brought in at once rather than a fault
      // for each page on the program's thread.
      const std::size_t n = space.size();
      const std::shared_ptr<PreparedSketches::Room> prepared = PreparedSketches::Take(n);
      if (prepared) {
        making_ = std::move(prepared->making);
      } else {
        making_.reserve(n);
        BringInOnWorkers(making_.data(), making_.capacity() * sizeof(const Entity*));
      }
      for (std::size_t i = 0; i < n; ++i) making_.push_back(&space[i]);
      // A sketch of the drawing as it was, held by nothing else, lends its
      // memory (every entry is made again) and what its runs cost.
      if (stale && stale.use_count() == 1 && stale->drawing == &d) {
        sketch_ = std::move(stale);
      } else if (prepared) {
        sketch_ = std::move(prepared->sketch);
      } else {
        sketch_ = std::make_shared<render::Sketch>();
        sketch_->entries.reserve(n);
        BringInOnWorkers(sketch_->entries.data(), n * sizeof(render::Sketched));
      }
      sketch_->drawing = &d;
      sketch_->background = background.rgba();
      sketch_->entries.resize(n);
      sketched_ = true;
      count = making_.size();
    }
  }
  if (!sketched_) {
    list_ = render::Pass::Visible(d, view, options_);
    count = list_.size();
  }
  options_.drawOrder = nullptr;  // the order is the list's
  // A few entities are not worth a thread each.
  constexpr std::size_t kEntitiesPerThread = 2000;
  const std::size_t n = std::clamp<std::size_t>(count / kEntitiesPerThread, 1, ThreadsFor(threads));
  workers_ = static_cast<int>(n);
  // Runs as long as the stop was checked for before: a sketch's entries
  // cost little each.
  run_ = sketched_ ? render::Sketch::kRun : 16;
  // Room for a few parts taken over: each costs a layer cleared and laid
  // over the others.
  most_ = n == 1 ? 1 : n + n / 2;
  parts_ = std::make_unique<Part[]>(most_);
  count_ = n;
  // Parts of equal cost where the sketch knows what its runs cost, else of
  // equal length; each from a run's start.
  std::vector<std::size_t> starts(n + 1, count);
  const std::vector<float>* costs = sketched_ ? &sketch_->runCosts : nullptr;
  double total = 0;
  if (costs && costs->size() * run_ >= count)
    for (float c : *costs) total += c;
  if (total > 0) {
    double sum = 0;
    std::size_t k = 1;
    starts[0] = 0;
    for (std::size_t r = 0; r < costs->size() && k < n; ++r) {
      sum += (*costs)[r];
      while (k < n && sum >= total * static_cast<double>(k) / static_cast<double>(n)) starts[k++] = (r + 1) * run_;
    }
  } else {
    for (std::size_t k = 0; k < n; ++k) starts[k] = count * k / n / run_ * run_;
  }
  // (A picture paused and dropped leaves the costs of the runs it did not
  // paint as they were.)
  if (sketched_ && sketch_->runCosts.size() != (count + run_ - 1) / run_)
    sketch_->runCosts.assign((count + run_ - 1) / run_, 0.0f);
  for (std::size_t k = 0; k < n; ++k) {
    parts_[k].begin = std::min(starts[k], count);
    parts_[k].left.store(Pack(parts_[k].begin, std::max(parts_[k].begin, std::min(starts[k + 1], count))));
  }
}

ViewRender::~ViewRender() { Pause(); }

// The runs of a part, handed out from its front until the part is done or
// the picture is paused.
class ViewRender::PartRuns final : public render::Pass::Runs {
 public:
  // `costs`: what each run of a sketch costs, written as the runs are
  // painted (a run is given to one worker only).
  PartRuns(ViewRender& r, Part& part, std::vector<float>* costs) : r_(r), part_(part), costs_(costs) {}
  ~PartRuns() { Measure(); }
  bool Next(std::size_t& from, std::size_t& to) override {
    Measure();
    if (r_.stop_.load(std::memory_order_relaxed)) return false;
    std::uint64_t now = part_.left.load(std::memory_order_acquire);
    for (;;) {
      const std::size_t next = NextOf(now), end = EndOf(now);
      if (next >= end) return false;
      const std::size_t upTo = std::min(end, next + r_.run_);
      if (part_.left.compare_exchange_weak(now, Pack(upTo, end), std::memory_order_acq_rel)) {
        from = next, to = upTo;
        if (costs_) run_ = from / r_.run_, since_ = std::chrono::steady_clock::now();
        return true;
      }
    }
  }

 private:
  void Measure() {
    if (!costs_ || run_ == kNone) return;
    if (run_ < costs_->size())
      (*costs_)[run_] = std::chrono::duration<float, std::micro>(std::chrono::steady_clock::now() - since_).count();
    run_ = kNone;
  }
  static constexpr std::size_t kNone = SIZE_MAX;
  ViewRender& r_;
  Part& part_;
  std::vector<float>* costs_;
  std::size_t run_ = kNone;
  std::chrono::steady_clock::time_point since_;
};

ViewRender::Part* ViewRender::Take() {
  const auto now = std::chrono::steady_clock::now();
  auto own = [&](Part& part) {
    part.owned = true;
    part.painting = false;
    return &part;
  };
  for (std::size_t k = 0; k < count_; ++k) {
    Part& part = parts_[k];
    const std::uint64_t left = part.left.load(std::memory_order_acquire);
    // (The first part's layer is the background, whatever it holds; a
    // part with nothing in it needs no layer.)
    if (!part.owned && (NextOf(left) < EndOf(left) || (k == 0 && part.layer.isNull()))) return own(part);
  }
  if (count_ == most_) return nullptr;
  // The part that will take longest, judged by how fast it went since its
  // worker took it; a rest that would take less than a new layer costs is
  // left to it.
  constexpr double kWorthMs = 3.0;
  Part* longest = nullptr;
  double longestMs = kWorthMs;
  for (std::size_t k = 0; k < count_; ++k) {
    Part& part = parts_[k];
    const std::uint64_t left = part.left.load(std::memory_order_acquire);
    const std::size_t next = NextOf(left), end = EndOf(left);
    if (!part.painting || end < next + 2 * run_) continue;
    const double ms = std::chrono::duration<double, std::milli>(now - part.since).count();
    const std::size_t done = next - part.takenAt;
    const double restMs =
        done ? ms * static_cast<double>(end - next) / static_cast<double>(done) : (ms >= kWorthMs ? 1e300 : 0);
    if (restMs >= longestMs) longest = &part, longestMs = restMs;
  }
  if (!longest) return nullptr;
  std::uint64_t left = longest->left.load(std::memory_order_acquire);
  std::size_t cut = 0, end = 0;
  for (;;) {
    const std::size_t next = NextOf(left);
    end = EndOf(left);
    if (end < next + 2 * run_) return nullptr;
    cut = (next + (end - next) / 2) / run_ * run_;
    if (cut <= next) return nullptr;
    if (longest->left.compare_exchange_weak(left, Pack(next, cut), std::memory_order_acq_rel)) break;
  }
  Part& part = parts_[count_++];
  part.begin = cut;
  part.left.store(Pack(cut, end), std::memory_order_release);
  return own(part);
}

void ViewRender::Paint(Part& part) {
  if (part.layer.isNull()) {
    // The first layer is the background itself.
    part.layer = Layers::Take(view_.size);
    part.layer.fill(&part == &parts_[0] ? options_.background : QColor(Qt::transparent));
  }
  QPainter painter(&part.layer);
  render::Pass pass(painter, d_, view_, options_, images_);
  {
    // How fast it goes counts from here, its layer ready.
    std::lock_guard lock(mutex_);
    part.painting = true;
    part.takenAt = NextOf(part.left.load(std::memory_order_acquire));
    part.since = std::chrono::steady_clock::now();
  }
  PartRuns runs(*this, part, sketched_ ? &sketch_->runCosts : nullptr);
  if (sketched_)
    pass.DrawSketched(sketch_->entries, making_.empty() ? nullptr : &making_, runs);
  else
    pass.DrawRange(list_, runs);
}

void ViewRender::Work() {
  for (;;) {
    Part* part;
    {
      std::lock_guard lock(mutex_);
      part = stop_.load() ? nullptr : Take();
    }
    if (!part) break;
    Paint(*part);
    std::lock_guard lock(mutex_);
    part->owned = part->painting = false;
  }
  bool last;
  {
    std::lock_guard lock(mutex_);
    last = --seeking_ == 0;
  }
  // The last worker to stop looking finds every part whole unless the
  // picture was paused: a part is left only by its worker, once done.
  if (last && !stop_.load()) {
    done_.store(true, std::memory_order_release);
    if (finished_) finished_();
  }
  std::lock_guard lock(mutex_);
  if (--working_ == 0) joined_.notify_all();
}

std::size_t ViewRender::Entities() const { return sketched_ ? sketch_->entries.size() : list_.size(); }

std::shared_ptr<render::Sketch> ViewRender::Sketch() const { return Done() ? sketch_ : nullptr; }

void ViewRender::Start(std::function<void()> finished) {
  if (Running() || Done()) return;
  finished_ = std::move(finished);
  stop_.store(false);
  {
    std::lock_guard lock(mutex_);
    working_ = seeking_ = workers_;
  }
  started_ = true;
  for (int k = 0; k < workers_; ++k) Workers::Get().Post([this] { Work(); });
}

void ViewRender::Finish() {
  if (Done()) return;
  Pause();
  Start();
  Join();
}

void ViewRender::Pause() {
  if (!started_) return;
  stop_.store(true);
  Join();
}

void ViewRender::Join() {
  std::unique_lock lock(mutex_);
  joined_.wait(lock, [this] { return working_ == 0; });
  started_ = false;
}

namespace {

// One premultiplied pixel over another (Qt's SourceOver, channel by
// channel: d = s + d * (255 - alpha of s) / 255).
inline std::uint32_t Over(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = 255 - (s >> 24);
  std::uint32_t rb = (d & 0x00ff00ffu) * a;
  rb = ((rb + ((rb >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
  std::uint32_t ag = ((d >> 8) & 0x00ff00ffu) * a;
  ag = (ag + ((ag >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
  return s + (rb | ag);
}

}  // namespace

QImage ViewRender::Picture() {
  QImage& out = parts_[0].layer;
  if (composed_) return out;
  composed_ = true;
  // The layers in the order of their parts.
  std::vector<const QImage*> over;
  std::vector<const Part*> order;
  for (std::size_t k = 1; k < count_; ++k) order.push_back(&parts_[k]);
  std::sort(order.begin(), order.end(), [](const Part* a, const Part* b) { return a->begin < b->begin; });
  for (const Part* part : order)
    if (!part->layer.isNull()) over.push_back(&part->layer);
  if (!over.empty()) Compose(out, over);
  if (!options_.gripped.empty()) {
    QPainter painter(&out);
    render::Pass(painter, d_, view_, options_, images_).DrawGripsOf(list_);
  }
  return out;
}

void ViewRender::Compose(QImage& out, const std::vector<const QImage*>& over) {
  // The layers over the first in bands of rows, a band a worker: most of
  // a layer is clear, and a pixel of one layer covers or is laid over.
  const int width = out.width(), height = out.height();
  uchar* const base = out.bits();
  const qsizetype stride = out.bytesPerLine();
  auto band = [&](int y0, int y1) {
    for (const QImage* layerOf : over) {
      const QImage& layer = *layerOf;
      for (int y = y0; y < y1; ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(base + y * stride);
        const auto* src = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y));
        for (int x = 0; x < width; ++x) {
          // Clear pixels passed over four at a time.
          if ((x & 3) == 0 && x + 4 <= width) {
            std::uint64_t two[2];
            std::memcpy(two, src + x, sizeof two);
            if ((two[0] | two[1]) == 0) {
              x += 3;
              continue;
            }
          }
          const std::uint32_t p = src[x];
          if (p == 0) continue;
          d[x] = (p >> 24) == 255 ? p : Over(p, d[x]);
        }
      }
    }
  };
  const int bands = static_cast<int>(std::min<std::size_t>(over.size() + 1, Cores()));
  std::mutex m;
  std::condition_variable done;
  int left = bands - 1;
  for (int b = 1; b < bands; ++b)
    Workers::Get().Post([&, b] {
      band(height * b / bands, height * (b + 1) / bands);
      std::lock_guard lock(m);
      if (--left == 0) done.notify_all();
    });
  band(0, height / bands);
  std::unique_lock lock(m);
  done.wait(lock, [&] { return left == 0; });
}

void PrepareLayers(QSize upTo) { Layers::Prepare(upTo, Cores()); }

void PrepareSketch(const Drawing& d) {
  if (const std::size_t n = d.modelSpace().size(); n >= kSketchFrom) PreparedSketches::Prepare(n);
}

void ForgetPreparedSketch() { PreparedSketches::Drop(); }

QImage RenderView(const Drawing& d, const ViewTransform& view, const RenderOptions& options, QColor background,
                  ImageCache& images, int threads) {
  ViewRender r(d, view, options, background, images, threads);
  r.Finish();
  return r.Picture();
}

}  // namespace dravik::cad
