#include "cad/window/view_render.h"

#include <QPainter>
#include <algorithm>

#include "cad/window/render_pass.h"

namespace dravik::cad {

namespace {

int ThreadsFor(int asked) {
  if (asked > 0) return asked;
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

}  // namespace

ViewRender::ViewRender(const Drawing& d, const ViewTransform& view, RenderOptions options, QColor background,
                       ImageCache& images, int threads)
    : d_(d), view_(view), options_(std::move(options)), images_(images) {
  options_.background = background;
  list_ = render::Pass::Visible(d, view, options_);
  options_.drawOrder = nullptr;  // the order is the list's
  // A few entities are not worth a thread each.
  constexpr std::size_t kEntitiesPerThread = 2000;
  const std::size_t n = std::clamp<std::size_t>(list_.size() / kEntitiesPerThread, 1, ThreadsFor(threads));
  parts_.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    parts_[k].next = list_.size() * k / n;
    parts_[k].end = list_.size() * (k + 1) / n;
  }
  left_.store(static_cast<int>(n));
}

ViewRender::~ViewRender() { Pause(); }

void ViewRender::Work(Part& part, bool last) {
  if (part.next < part.end || part.layer.isNull()) {
    if (part.layer.isNull()) {
      // The first layer is the background itself.
      part.layer = QImage(view_.size, QImage::Format_ARGB32_Premultiplied);
      part.layer.fill(&part == &parts_.front() ? options_.background : QColor(Qt::transparent));
    }
    QPainter painter(&part.layer);
    render::Pass pass(painter, d_, view_, options_, images_);
    part.next = pass.DrawRange(list_, part.next, part.end, &stop_);
    if (part.next < part.end) return;
    if (last) pass.DrawGripsOf(list_);
  }
  if (left_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    done_.store(true, std::memory_order_release);
    if (finished_) finished_();
  }
}

void ViewRender::Start(std::function<void()> finished) {
  if (Running() || Done()) return;
  finished_ = std::move(finished);
  stop_.store(false);
  for (std::size_t k = 0; k < parts_.size(); ++k) {
    Part& part = parts_[k];
    // A part that finished before a pause is not counted again.
    if (part.next >= part.end && !part.layer.isNull()) continue;
    threads_.emplace_back([this, &part, last = k + 1 == parts_.size()] { Work(part, last); });
  }
}

void ViewRender::Finish() {
  if (Done()) return;
  Pause();
  Start();
  Join();
}

void ViewRender::Pause() {
  if (threads_.empty()) return;
  stop_.store(true);
  Join();
}

void ViewRender::Join() {
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

QImage ViewRender::Picture() const {
  QImage out = parts_.front().layer;
  if (parts_.size() > 1) {
    QPainter p(&out);
    for (std::size_t k = 1; k < parts_.size(); ++k) p.drawImage(0, 0, parts_[k].layer);
  }
  return out;
}

QImage RenderView(const Drawing& d, const ViewTransform& view, const RenderOptions& options, QColor background,
                  ImageCache& images, int threads) {
  ViewRender r(d, view, options, background, images, threads);
  r.Finish();
  return r.Picture();
}

}  // namespace dravik::cad
