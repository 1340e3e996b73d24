#include "cad/window/view_render.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <deque>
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

// Pictures' layers kept for the next pictures: a new image of the view's
// size is memory the system must hand over page by page, which cost more
// than painting the sheet.  A new one lies on large pages where the system
// gives them: the first picture (as the program starts, or after the
// window changed its size) has only new ones.  An image is handed out
// again once nothing else holds it (the window lets go of the picture it
// shows when it takes the next one).
class Layers {
 public:
  static QImage Take(QSize size) {
    {
      std::lock_guard lock(Mutex());
      auto& kept = Kept();
      for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->size() == size && it->isDetached()) {
          QImage image = std::move(*it);
          kept.erase(it);
          return image;
        }
    }
    return NewLayer(size);
  }
  static void Give(QImage image) {
    if (image.isNull()) return;
    std::lock_guard lock(Mutex());
    auto& kept = Kept();
    // A picture's layers and the picture the window shows.
    constexpr std::size_t kMostKept = kMostWorkers + 2;
    if (kept.size() >= kMostKept) kept.erase(kept.begin());
    kept.push_back(std::move(image));
  }

 private:
  static QImage NewLayer(QSize size) {
    const qsizetype line = qsizetype{size.width()} * 4;
    const std::size_t bytes = static_cast<std::size_t>(line) * static_cast<std::size_t>(size.height());
    void* block = size.isEmpty() ? nullptr : platform::AllocateLargeBlock(bytes);
    if (!block) return QImage(size, QImage::Format_ARGB32_Premultiplied);
    struct Held {
      void* block;
      std::size_t bytes;
    };
    return QImage(
        static_cast<uchar*>(block), size.width(), size.height(), line, QImage::Format_ARGB32_Premultiplied,
        [](void* held) {
          const auto* h = static_cast<Held*>(held);
          platform::FreeLargeBlock(h->block, h->bytes);
          delete h;
        },
        new Held{block, bytes});
  }
  static std::mutex& Mutex() {
    static std::mutex* const m = new std::mutex;
    return *m;
  }
  static std::vector<QImage>& Kept() {
    static auto* const kept = new std::vector<QImage>;
    return *kept;
  }
};

}  // namespace

namespace {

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
                       ImageCache& images, int threads, std::shared_ptr<render::Sketch> sketch, std::size_t sketchFrom)
    : d_(d), view_(view), options_(std::move(options)), images_(images) {
  options_.background = background;
  std::size_t count = 0;
  if (render::Pass::Sketchable(d, options_) && ShowsMuchOf(d, view)) {
    if (sketch && sketch->drawing == &d && sketch->background == background.rgba()) {
      sketch_ = std::move(sketch);
      sketched_ = true;
      count = sketch_->entries.size();
    } else if (d.modelSpace().size() >= sketchFrom) {
      // (a county's sheet: tens of megabytes, brought in at once rather
      // than a fault for each page on the program's thread)
      making_.reserve(d.modelSpace().size());
      platform::BringIn(making_.data(), making_.capacity() * sizeof(const Entity*));
      for (const Entity& e : d.modelSpace()) making_.push_back(&e);
      sketch_ = std::make_shared<render::Sketch>();
      sketch_->drawing = &d;
      sketch_->background = background.rgba();
      sketch_->entries.reserve(making_.size());
      platform::BringIn(sketch_->entries.data(), making_.size() * sizeof(render::Sketched));
      sketch_->entries.resize(making_.size());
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
  parts_.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    parts_[k].next = count * k / n;
    parts_[k].end = count * (k + 1) / n;
  }
  left_.store(static_cast<int>(n));
}

ViewRender::~ViewRender() {
  Pause();
  for (Part& part : parts_) Layers::Give(std::move(part.layer));
}

void ViewRender::Work(Part& part, bool last) {
  if (part.next < part.end || part.layer.isNull()) {
    if (part.layer.isNull()) {
      // The first layer is the background itself.
      part.layer = Layers::Take(view_.size);
      part.layer.fill(&part == &parts_.front() ? options_.background : QColor(Qt::transparent));
    }
    QPainter painter(&part.layer);
    render::Pass pass(painter, d_, view_, options_, images_);
    part.next = sketched_ ? pass.DrawSketched(sketch_->entries, making_.empty() ? nullptr : &making_, part.next,
                                              part.end, &stop_)
                          : pass.DrawRange(list_, part.next, part.end, &stop_);
    if (part.next < part.end) return;
    if (last) pass.DrawGripsOf(list_);
  }
  if (left_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    done_.store(true, std::memory_order_release);
    if (finished_) finished_();
  }
}

std::size_t ViewRender::Entities() const { return sketched_ ? sketch_->entries.size() : list_.size(); }

std::shared_ptr<render::Sketch> ViewRender::Sketch() const { return Done() ? sketch_ : nullptr; }

void ViewRender::Start(std::function<void()> finished) {
  if (Running() || Done()) return;
  finished_ = std::move(finished);
  stop_.store(false);
  for (std::size_t k = 0; k < parts_.size(); ++k) {
    Part& part = parts_[k];
    // A part that finished before a pause is not counted again.
    if (part.next >= part.end && !part.layer.isNull()) continue;
    {
      std::lock_guard lock(joinMutex_);
      ++working_;
    }
    started_ = true;
    Workers::Get().Post([this, &part, last = k + 1 == parts_.size()] {
      Work(part, last);
      std::lock_guard lock(joinMutex_);
      if (--working_ == 0) joined_.notify_all();
    });
  }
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
  std::unique_lock lock(joinMutex_);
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
  QImage& out = parts_.front().layer;
  if (parts_.size() == 1 || composed_) return out;
  composed_ = true;
  // The layers over the first in bands of rows, a band a worker: most of
  // a layer is clear, and a pixel of one layer covers or is laid over.
  const int width = out.width(), height = out.height();
  uchar* const base = out.bits();
  const qsizetype stride = out.bytesPerLine();
  auto band = [&](int y0, int y1) {
    for (std::size_t k = 1; k < parts_.size(); ++k) {
      const QImage& layer = parts_[k].layer;
      for (int y = y0; y < y1; ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(base + y * stride);
        const auto* src = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y));
        for (int x = 0; x < width; ++x) {
          const std::uint32_t p = src[x];
          if (p == 0) continue;
          d[x] = (p >> 24) == 255 ? p : Over(p, d[x]);
        }
      }
    }
  };
  const int bands = static_cast<int>(std::min<std::size_t>(parts_.size(), Cores()));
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
  return out;
}

QImage RenderView(const Drawing& d, const ViewTransform& view, const RenderOptions& options, QColor background,
                  ImageCache& images, int threads) {
  ViewRender r(d, view, options, background, images, threads);
  r.Finish();
  return r.Picture();
}

}  // namespace dravik::cad
