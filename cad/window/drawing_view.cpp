#include "cad/window/drawing_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "cad/command_line/command_line.h"
#include "cad/host/host_selection.h"

namespace dravik::cad {

namespace {

const QColor kBackground(0, 0, 0);
const QColor kSnapColor(255, 220, 0);
// A press and release this far apart make a dragged selection window.
constexpr double kDragPixels = 4;
constexpr double kPickBoxHalf = 4;

Point2 WorldOf(const ViewTransform& t, QPointF screen) { return t.ToWorld(screen); }

}  // namespace

DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);  // keys belong to the command line
  setCursor(Qt::CrossCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
}

void DrawingView::SetDocument(DocStatePtr doc) {
  if (doc == doc_) return;
  doc_ = std::move(doc);
  centreOffset_ = {};
  commandView_ = false;
  if (doc_) {
    ownCenter_ = doc_->viewCenter;
    ownHeight_ = doc_->viewHeight;
  }
  pending_.clear();
  windowStart_.reset();
  snap_.reset();
  renderer_.Images().Clear();
  Refresh();
}

void DrawingView::SetMode(Mode mode) {
  mode_ = mode;
  windowStart_.reset();
  snap_.reset();
  if (mode != Mode::Corner) cornerBase_.reset();
  UpdateSnap();
  update();
}

void DrawingView::SetPending(std::vector<Handle> handles) {
  pending_ = std::move(handles);
  Refresh();
}

void DrawingView::SetCornerBase(std::optional<Point2> base) {
  cornerBase_ = base;
  update();
}

void DrawingView::Refresh() {
  dirty_ = true;
  update();
}

ViewTransform DrawingView::Transform() const {
  ViewTransform t;
  t.size = size();
  if (doc_ && !doc_->closed) {
    t.center = doc_->viewCenter;
    t.height = doc_->viewHeight > 0 ? doc_->viewHeight : 1;
  }
  t.offset = centreOffset_;
  return t;
}

namespace {

// The largest part of `view` that none of `covers` meets, cutting one
// cover after the other (the largest first) by the larger side left.
QRect FreePart(QRect view, std::vector<QRect> covers) {
  std::sort(covers.begin(), covers.end(), [](const QRect& a, const QRect& b) {
    return static_cast<long long>(a.width()) * a.height() > static_cast<long long>(b.width()) * b.height();
  });
  for (const QRect& c : covers) {
    if (!c.intersects(view)) continue;
    const QRect sides[] = {QRect(view.left(), view.top(), view.width(), c.top() - view.top()),
                           QRect(view.left(), c.bottom() + 1, view.width(), view.bottom() - c.bottom()),
                           QRect(view.left(), view.top(), c.left() - view.left(), view.height()),
                           QRect(c.right() + 1, view.top(), view.right() - c.right(), view.height())};
    QRect best;
    for (const QRect& r : sides)
      if (r.isValid() &&
          static_cast<long long>(r.width()) * r.height() > static_cast<long long>(best.width()) * best.height())
        best = r;
    if (best.isEmpty()) return view;  // wholly covered: the middle as it is
    view = best;
  }
  return view;
}

}  // namespace

void DrawingView::CentreInFreePart() {
  if (!doc_ || doc_->closed) return;
  const bool changed = !(doc_->viewCenter == ownCenter_) || doc_->viewHeight != ownHeight_;
  if (!changed && !commandView_) return;
  ownCenter_ = doc_->viewCenter;
  ownHeight_ = doc_->viewHeight;
  commandView_ = true;
  std::vector<QRect> covers;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == window() || !w->isVisible() || !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) continue;
    const QRect f = w->frameGeometry();
    covers.emplace_back(mapFromGlobal(f.topLeft()), f.size());
  }
  const QRect free = FreePart(rect(), covers);
  const QPointF offset = QRectF(free).center() - QRectF(rect()).center();
  if (offset == centreOffset_) return;
  centreOffset_ = offset;
  Refresh();
}

void DrawingView::SetTransform(const ViewTransform& t) {
  if (!doc_ || doc_->closed || !(t.height > 0) || !std::isfinite(t.height) || !std::isfinite(t.center.x) ||
      !std::isfinite(t.center.y))
    return;
  doc_->viewCenter = t.center;
  doc_->viewHeight = t.height;
  ownCenter_ = t.center;
  ownHeight_ = t.height;
  commandView_ = false;  // the user's view: its offset stays as it is
  UpdateSnap();
  update();
  emit viewChanged();
}

QImage DrawingView::Snapshot() { return grab().toImage(); }

std::optional<SnapPoint> DrawingView::SnapAt(QPointF screen) const {
  if (!doc_ || doc_->closed || (mode_ != Mode::Point && mode_ != Mode::Corner)) return std::nullopt;
  const ViewTransform t = Transform();
  return FindObjectSnap(doc_->db(), WorldOf(t, screen), kSnapAperturePixels / t.PixelsPerUnit(), OsnapMode(doc_->db()));
}

cad::Entity* DrawingView::EntityAt(QPointF screen) const {
  if (!doc_ || doc_->closed) return nullptr;
  return selection::AtPoint(*doc_, WorldOf(Transform(), screen));
}

void DrawingView::UpdateSnap() { snap_ = cursor_ ? SnapAt(*cursor_) : std::nullopt; }

// --- painting ------------------------------------------------------------------

void DrawingView::RenderCache() {
  cache_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  cache_.fill(kBackground);
  cachedTransform_ = Transform();
  dirty_ = false;
  if (!doc_ || doc_->closed) return;
  RenderOptions options;
  options.background = kBackground;
  options.highlighted.insert(doc_->highlighted.begin(), doc_->highlighted.end());
  options.highlighted.insert(pending_.begin(), pending_.end());
  options.gripped.insert(doc_->pickfirst.begin(), doc_->pickfirst.end());
  if (!doc_->fullName.empty()) options.drawingFolder = std::filesystem::path(doc_->fullName).parent_path().string();
  const std::vector<Entity*> order = DrawOrder(*doc_);
  options.drawOrder = &order;
  options.wipeoutFrames = doc_->wipeoutFrames;
  options.imageFrame = doc_->imageFrame;
  QPainter painter(&cache_);
  renderer_.Render(painter, doc_->db(), cachedTransform_, options);
}

void DrawingView::paintEvent(QPaintEvent*) {
  const ViewTransform t = Transform();
  if (dirty_ || cache_.size() != size() || t.center != cachedTransform_.center || t.height != cachedTransform_.height)
    RenderCache();
  QPainter p(this);
  p.drawImage(0, 0, cache_);
  PaintOverlay(p);
}

void DrawingView::PaintOverlay(QPainter& p) {
  const ViewTransform t = Transform();
  if (windowStart_ && cursor_) {
    // Left to right a window (solid, blue); right to left a crossing
    // (dashed, green).
    const bool crossing = cursor_->x() < windowStart_->x();
    QColor edge = crossing ? QColor(80, 220, 80) : QColor(80, 140, 255);
    QColor fill = edge;
    fill.setAlpha(50);
    QPen pen(edge, 0, crossing ? Qt::DashLine : Qt::SolidLine);
    p.setPen(pen);
    p.setBrush(fill);
    p.drawRect(QRectF(*windowStart_, *cursor_).normalized());
  }
  if (mode_ == Mode::Corner && cornerBase_ && cursor_) {
    p.setPen(QPen(QColor(255, 255, 255), 0, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(t.ToScreen(*cornerBase_), *cursor_).normalized());
  }
  if (!cursor_) return;
  const QPointF c = *cursor_;
  if (mode_ == Mode::Idle || mode_ == Mode::Entity || mode_ == Mode::Selection) {
    p.setPen(QPen(QColor(255, 255, 255), 0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(c.x() - kPickBoxHalf, c.y() - kPickBoxHalf, 2 * kPickBoxHalf, 2 * kPickBoxHalf));
  }
  if (snap_) {
    const QPointF s = t.ToScreen(snap_->point.xy());
    const double r = 6;
    p.setPen(QPen(kSnapColor, 2));
    p.setBrush(Qt::NoBrush);
    switch (snap_->mode) {
      case kOsnapEndpoint:
        p.drawRect(QRectF(s.x() - r, s.y() - r, 2 * r, 2 * r));
        break;
      case kOsnapNode:
        p.drawEllipse(s, r, r);
        p.drawLine(QPointF(s.x() - r * 0.7, s.y() - r * 0.7), QPointF(s.x() + r * 0.7, s.y() + r * 0.7));
        p.drawLine(QPointF(s.x() - r * 0.7, s.y() + r * 0.7), QPointF(s.x() + r * 0.7, s.y() - r * 0.7));
        break;
      case kOsnapIntersection:
        p.drawLine(QPointF(s.x() - r, s.y() - r), QPointF(s.x() + r, s.y() + r));
        p.drawLine(QPointF(s.x() - r, s.y() + r), QPointF(s.x() + r, s.y() - r));
        break;
      default: {  // nearest: an hourglass
        QPolygonF glass;
        glass << QPointF(s.x() - r, s.y() - r) << QPointF(s.x() + r, s.y() - r) << QPointF(s.x() - r, s.y() + r)
              << QPointF(s.x() + r, s.y() + r);
        glass << glass.front();
        p.drawPolyline(glass);
        break;
      }
    }
  }
}

// --- mouse ---------------------------------------------------------------------

void DrawingView::resizeEvent(QResizeEvent* event) {
  if (doc_ && !doc_->closed)
    if (auto session = doc_->session.lock()) session->screenSize = {double(width()), double(height())};
  dirty_ = true;
  QWidget::resizeEvent(event);
  // A command's view (the window maximised as the command connected, then
  // zoomed) keeps its centre in the free part as the view takes its size.
  if (commandView_) CentreInFreePart();
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  cursor_ = pos;
  if (event->button() == Qt::MiddleButton) {
    panFrom_ = pos;
    return;
  }
  if (event->button() == Qt::RightButton) {
    windowStart_.reset();
    emit enterRequested();
    return;
  }
  if (event->button() != Qt::LeftButton || !doc_ || doc_->closed) return;
  pressAt_ = pos;
  const Point2 w = WorldOf(Transform(), pos);
  switch (mode_) {
    case Mode::Point:
    case Mode::Corner:
      emit pointPicked(w.x, w.y);
      break;
    case Mode::Entity:
      emit entityClicked(w.x, w.y, false);
      break;
    case Mode::Idle:
    case Mode::Selection:
      if (windowStart_) {
        FinishWindow(pos);
      } else if (EntityAt(pos)) {
        emit entityClicked(w.x, w.y, event->modifiers() & Qt::ShiftModifier);
      } else {
        windowStart_ = pos;
        update();
      }
      break;
    case Mode::Text:
      break;
  }
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  if (panFrom_) {
    ViewTransform t = Transform();
    t.PanBy(pos - *panFrom_);
    panFrom_ = pos;
    cursor_ = pos;
    SetTransform(t);
    return;
  }
  cursor_ = pos;
  UpdateSnap();
  const Point2 w = WorldOf(Transform(), pos);
  emit cursorMoved(w.x, w.y);
  update();
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    panFrom_.reset();
    return;
  }
  // A window dragged out from its first corner ends where the button is let go.
  if (event->button() == Qt::LeftButton && windowStart_ && *windowStart_ == pressAt_) {
    const QPointF d = event->position() - pressAt_;
    if (std::hypot(d.x(), d.y()) > kDragPixels) FinishWindow(event->position());
  }
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    ZoomExtents();
    return;
  }
  mousePressEvent(event);
}

void DrawingView::ZoomExtents() {
  if (!doc_ || doc_->closed) return;
  auto session = doc_->session.lock();
  if (!session || session->ActiveState() != doc_) return;
  try {
    session->ZoomExtents();
  } catch (const std::exception&) {
    return;  // an empty drawing keeps its view
  }
  UpdateSnap();
  update();
  emit viewChanged();
}

void DrawingView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  ViewTransform t = Transform();
  t.ZoomAbout(event->position(), std::pow(1.25, steps));
  SetTransform(t);
}

void DrawingView::leaveEvent(QEvent*) {
  cursor_.reset();
  snap_.reset();
  update();
}

void DrawingView::FinishWindow(QPointF second) {
  const QPointF first = *windowStart_;
  windowStart_.reset();
  const ViewTransform t = Transform();
  const Point2 a = WorldOf(t, first), b = WorldOf(t, second);
  update();
  emit windowPicked(a.x, a.y, b.x, b.y);
}

}  // namespace dravik::cad
