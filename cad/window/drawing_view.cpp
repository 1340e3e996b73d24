#include "cad/window/drawing_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "cad/command_line/command_line.h"
#include "cad/host/host_selection.h"

namespace dravik::cad {

namespace {

const QColor kBackground(0, 0, 0);
const QColor kSnapColor(255, 220, 0);
// A press and release this far apart make a dragged selection window.
constexpr double kDragPixels = 4;
constexpr double kPickBoxHalf = 4;

// A drag of the view that rests this long is painted afresh.
constexpr int kSettleMs = 150;

// The view's own request to make the picture of the view as it is, posted
// behind the request to repaint (both at low priority): the picture moved
// and scaled reaches the screen before the render's start finds what meets
// the view.
const QEvent::Type kStartRenderEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

Point2 WorldOf(const ViewTransform& t, QPointF screen) { return t.ToWorld(screen); }

bool SameView(const ViewTransform& a, const ViewTransform& b) {
  return a.size == b.size && a.center == b.center && a.height == b.height && a.offset == b.offset;
}

// Pauses the drawing window's painters before any event that may change a
// drawing is handled: everything but repaints, the mouse passing over
// windows, the view's own pans and zooms, its timers and messages, and the
// text caret's blinking.  Installed on the application once.
class PainterGuard : public QObject {
 public:
  static void Install() {
    static PainterGuard* guard = nullptr;
    if (guard || !QCoreApplication::instance()) return;
    guard = new PainterGuard(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(guard);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!Harmless(watched, event)) PauseDrawingReaders();
    return false;
  }

 private:
  explicit PainterGuard(QObject* parent) : QObject(parent) {}
  static bool Harmless(QObject* watched, QEvent* event) {
    switch (event->type()) {
      case QEvent::Paint:
      case QEvent::UpdateRequest:
      case QEvent::UpdateLater:
      case QEvent::MouseMove:
      case QEvent::HoverMove:
      case QEvent::HoverEnter:
      case QEvent::HoverLeave:
      case QEvent::Enter:
      case QEvent::Leave:
      // What the window system says of windows (shown, moved, framed,
      // focused, laid out) changes no drawing; a handler that looks into
      // one through the automation interface pauses the readers itself.
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Expose:
      case QEvent::Show:
      case QEvent::ShowToParent:
      case QEvent::Polish:
      case QEvent::PolishRequest:
      case QEvent::LayoutRequest:
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::FocusAboutToChange:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::ActivationChange:
      case QEvent::ApplicationActivate:
      case QEvent::ApplicationDeactivate:
      case QEvent::ApplicationStateChange:
      case QEvent::WindowStateChange:
      case QEvent::InputMethodQuery:
      case QEvent::PlatformSurface:
      // nor does the pointer's shape changing (the busy cursor coming and going)
      case QEvent::CursorChange:
        return true;
      case QEvent::ChildAdded:
      case QEvent::ChildRemoved:
      case QEvent::ChildPolished:
      case QEvent::DynamicPropertyChange:
        return true;
      case QEvent::MetaCall:
        // A queued call of Qt's own (an animation's step, a line edit's
        // caret) changes no drawing; the program's own may.
        if (!Ours(watched)) return true;
        return qobject_cast<DrawingView*>(watched) != nullptr;
      case QEvent::DeferredDelete:
        // Qt's own objects going when done (the tab bar's animations, as a
        // drawing opens) take no drawing with them, unless they hold some
        // of the program's own.
        return !OursWithin(watched);
      case QEvent::Wheel:
        return qobject_cast<DrawingView*>(watched) != nullptr;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        return qobject_cast<DrawingView*>(watched) && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
      case QEvent::Timer:
        return (watched->parent() && qobject_cast<DrawingView*>(watched->parent())) ||
               watched->inherits("QWidgetLineControl");
      default:
        return event->type() == kStartRenderEvent && qobject_cast<DrawingView*>(watched);
    }
  }
  static bool Ours(const QObject* o) { return std::string_view(o->metaObject()->className()).starts_with("dravik::"); }
  static bool OursWithin(const QObject* o) {
    if (Ours(o)) return true;
    for (const QObject* child : o->children())
      if (OursWithin(child)) return true;
    return false;
  }
};

}  // namespace

DrawingView::DrawingView(QWidget* parent) : QWidget(parent), settle_(new QTimer(this)) {
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);  // keys belong to the command line
  setCursor(Qt::CrossCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  connect(settle_, &QTimer::timeout, this, &DrawingView::StartRender);
  PainterGuard::Install();
}

DrawingView::~DrawingView() { DropRender(); }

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
  DropRender();
  sketch_.reset();
  picture_ = QImage();  // another drawing's picture is no sketch of this one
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
  ++state_;
  ScheduleRender();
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
  ScheduleRender();
  emit viewChanged();
}

QImage DrawingView::Snapshot() {
  const ViewTransform t = Transform();
  if (!Current(t)) {
    if (!doc_ || doc_->closed) {
      StartRender();
    } else {
      if (render_ && (!SameView(render_->View(), t) || renderState_ != state_)) DropRender();
      if (!render_) NewRender(t, false);
      render_->Finish();
      Adopt();
    }
  }
  return grab().toImage();
}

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

RenderOptions DrawingView::OptionsNow() const {
  RenderOptions options;
  options.background = kBackground;
  options.highlighted.insert(doc_->highlighted.begin(), doc_->highlighted.end());
  options.highlighted.insert(pending_.begin(), pending_.end());
  options.gripped.insert(doc_->pickfirst.begin(), doc_->pickfirst.end());
  if (!doc_->fullName.empty()) options.drawingFolder = std::filesystem::path(doc_->fullName).parent_path().string();
  options.wipeoutFrames = doc_->wipeoutFrames;
  options.imageFrame = doc_->imageFrame;
  return options;
}

bool DrawingView::Current(const ViewTransform& t) const {
  return !picture_.isNull() && pictureState_ == state_ && SameView(pictureView_, t);
}

bool DrawingView::PictureCurrent() const { return !render_ && Current(Transform()); }

void DrawingView::NewRender(const ViewTransform& t, bool sketched) {
  // A sketch of the drawing as it was lends its memory to the next one.
  std::shared_ptr<render::Sketch> stale;
  if (sketch_ && !(sketched && sketchState_ == state_ && sketchTouched_ == doc_->touched)) stale = std::move(sketch_);
  render_ = std::make_unique<ViewRender>(doc_->db(), t, OptionsNow(), kBackground, renderer_.Images(), 0, sketch_,
                                         kSketchFrom, std::move(stale));
  renderState_ = state_;
  renderTouched_ = doc_->touched;
}

void DrawingView::DropRender() {
  if (!render_) return;
  render_.reset();  // stops its workers
  RemoveDrawingReader(this);
}

void DrawingView::Pause() {
  if (!render_ || !render_->Running()) return;
  render_->Pause();
  RemoveDrawingReader(this);
  // It goes on once the event that paused it has been handled.
  if (!startQueued_) {
    startQueued_ = true;
    QMetaObject::invokeMethod(this, &DrawingView::StartRender, Qt::QueuedConnection);
  }
}

void DrawingView::ScheduleRender() {
  update();  // the last picture, moved and scaled to the view, at once
  if (panFrom_) {
    // A drag paints afresh when it rests or ends; the picture of a view
    // already left is of no use.
    if (render_ && !SameView(render_->View(), Transform())) DropRender();
    settle_->start();
    return;
  }
  if (startQueued_) return;
  startQueued_ = true;
  QCoreApplication::postEvent(this, new QEvent(kStartRenderEvent), Qt::LowEventPriority);
}

bool DrawingView::event(QEvent* event) {
  if (event->type() != kStartRenderEvent) return QWidget::event(event);
  if (startQueued_) StartRender();
  return true;
}

void DrawingView::StartRender() {
  startQueued_ = false;
  const ViewTransform t = Transform();
  if (!doc_ || doc_->closed) {
    DropRender();
    // Nothing to draw: a pixel of the background stands for the picture.
    // One of the view's size, in memory never used before, cost the
    // program's thread some ten milliseconds as the window first showed.
    picture_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    picture_.fill(kBackground);
    pictureView_ = t;
    pictureState_ = state_;
    update();
    return;
  }
  if (Current(t)) {
    DropRender();
    return;
  }
  if (render_ && (!SameView(render_->View(), t) || renderState_ != state_)) DropRender();
  if (!render_) NewRender(t, ReadersMayRun());
  if (render_->Done()) {
    Adopt();
    return;
  }
  if (!ReadersMayRun()) {
    render_->Finish();
    Adopt();
    return;
  }
  if (render_->Running()) return;
  AddDrawingReader(this, doc_->db());
  ViewRender* const started = render_.get();
  render_->Start([this, started] {
    QMetaObject::invokeMethod(
        this,
        [this, started] {
          if (render_.get() == started && render_->Done()) Adopt();
        },
        Qt::QueuedConnection);
  });
}

bool DrawingView::ReadersMayRun() const {
  // The workers may read while this thread takes input only where nothing
  // changes the drawing without pausing them first: the program's own
  // event loop, or the one a prompt of the drawing window waits in.
  const int level = QThread::currentThread()->loopLevel();
  return level == 1 || (promptLoopLevel_ != 0 && level == promptLoopLevel_);
}

void DrawingView::Adopt() {
  if (!render_) return;
  render_->Pause();  // the workers have ended; their threads are joined
  RemoveDrawingReader(this);
  if (auto sketch = render_->Sketch(); sketch && ReadersMayRun()) {
    sketch_ = std::move(sketch);
    sketchState_ = renderState_;
    sketchTouched_ = renderTouched_;
  }
  picture_ = render_->Picture();
  pictureView_ = render_->View();
  pictureState_ = renderState_;
  render_.reset();
  update();
  emit pictureShown();
}

void DrawingView::paintEvent(QPaintEvent*) {
  const ViewTransform t = Transform();
  QPainter p(this);
  if (Current(t)) {
    if (picture_.size() == size())
      p.drawImage(0, 0, picture_);
    else
      p.fillRect(rect(), kBackground);  // no drawing
  } else {
    // The last picture, moved and scaled to the view, until the new one is
    // whole.
    p.fillRect(rect(), kBackground);
    if (!picture_.isNull() && pictureView_.PixelsPerUnit() > 0) {
      const double k = t.PixelsPerUnit() / pictureView_.PixelsPerUnit();
      const QPointF corner = t.ToScreen(pictureView_.ToWorld({0, 0}));
      p.drawImage(QRectF(corner, QSizeF(picture_.size()) * k), picture_);
    }
  }
  PaintOverlay(p);
  if (!doc_ && !note_.isEmpty()) {
    p.setPen(QColor(200, 200, 200));
    p.drawText(rect(), Qt::AlignCenter, note_);
  }
}

void DrawingView::SetNote(const QString& note) {
  if (note == note_) return;
  note_ = note;
  update();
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
  QWidget::resizeEvent(event);
  // A command's view (the window maximised as the command connected, then
  // zoomed) keeps its centre in the free part as the view takes its size.
  if (commandView_) CentreInFreePart();
  ScheduleRender();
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
    settle_->stop();
    // The view as the drag left it shows at once, the picture made for it
    // when the workers have it.
    ScheduleRender();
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
  ScheduleRender();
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
