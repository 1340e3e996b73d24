#include "shell/screen_placement.h"

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xcb/xcb.h>

namespace dravik::shell {

namespace {

// A docked window is looked at this often after it shows, until it is seen
// framed at its dock, for this long at most: the window manager may frame
// it a good while later on a busy machine, and the frame may become known
// without the window moving.  One that has no frame after the shorter
// while gets none (no window manager runs) and is let go.
constexpr int kSettleStepMs = 100;
constexpr int kSettleSteps = 150;
constexpr int kUnframedSteps = 50;

// Onto the screen; where the window is larger than the screen its top left
// corner, with the title bar, stays on it.
QRect Pulled(QRect r, const QRect& screen) {
  if (r.right() > screen.right()) r.moveRight(screen.right());
  if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
  if (r.left() < screen.left()) r.moveLeft(screen.left());
  if (r.top() < screen.top()) r.moveTop(screen.top());
  return r;
}

// Tells the window manager how much of the screen's top edge the window
// keeps for itself (0: none), from `left` to `right`, so that maximised
// windows start below it as below a docked toolbar.  Only an X display has
// such a band; elsewhere nothing happens.
void ReserveTopBand(QWidget* window, int height, int left, int right) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !window->windowHandle()) return;
  xcb_connection_t* c = x11->connection();
  const auto wid = static_cast<xcb_window_t>(window->winId());
  for (const char* name : {"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"}) {
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!atom) continue;
    if (height > 0) {
      // left, right, top, bottom, then the start and end of each band.
      std::uint32_t v[12] = {0,
                             0,
                             static_cast<std::uint32_t>(height),
                             0,
                             0,
                             0,
                             0,
                             0,
                             static_cast<std::uint32_t>(left),
                             static_cast<std::uint32_t>(right),
                             0,
                             0};
      const bool partial = std::strcmp(name, "_NET_WM_STRUT_PARTIAL") == 0;
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, atom->atom, XCB_ATOM_CARDINAL, 32, partial ? 12 : 4, v);
    } else {
      xcb_delete_property(c, wid, atom->atom);
    }
    std::free(atom);
  }
  xcb_flush(c);
}

}  // namespace

QRect PlaceOnScreen(const WindowFrame& window, const QRect& screen, const QRect& toolbar) {
  const QSize size = window.frame.size().boundedTo(screen.size()).expandedTo(window.minimum);
  const int head = std::max(window.head, 1);
  auto clear = [&](const QRect& r) {
    return toolbar.isEmpty() || !QRect(r.left(), r.top(), r.width(), head).intersects(toolbar);
  };
  const QRect here = Pulled(QRect(window.frame.topLeft(), size), screen);
  if (clear(here)) return here;

  // Below the toolbar, made shorter to fit where the window allows it.
  QRect below(QPoint(here.left(), toolbar.bottom() + 1), size);
  const int room = screen.bottom() - toolbar.bottom();
  if (below.height() > room && room >= window.minimum.height()) below.setHeight(room);
  const QRect tries[] = {below, QRect(QPoint(here.left(), toolbar.top() - size.height()), size),
                         QRect(QPoint(toolbar.right() + 1, here.top()), size),
                         QRect(QPoint(toolbar.left() - size.width(), here.top()), size)};
  for (const QRect& t : tries) {
    const QRect r = Pulled(t, screen);
    if (clear(r)) return r;
  }
  return here;
}

QRect PlaceClear(const WindowFrame& window, const QRect& screen, const std::vector<QRect>& covers) {
  const QSize size = window.frame.size().boundedTo(screen.size()).expandedTo(window.minimum);
  const QRect here = Pulled(QRect(window.frame.topLeft(), size), screen);
  auto clear = [&](const QRect& r) {
    return std::none_of(covers.begin(), covers.end(), [&](const QRect& c) { return c.intersects(r); });
  };
  if (clear(here)) return here;
  // Top left corners at the screen's edges and just past each cover.
  std::vector<int> xs{screen.left()}, ys{screen.top()};
  for (const QRect& c : covers) {
    xs.push_back(c.right() + 1);
    ys.push_back(c.bottom() + 1);
  }
  QRect best;
  long long bestArea = -1, bestDistance = 0;
  for (int y : ys) {
    for (int x : xs) {
      if (!screen.contains(x, y)) continue;
      QRect r(x, y, std::min(size.width(), screen.right() - x + 1), std::min(size.height(), screen.bottom() - y + 1));
      // Cut back from each cover still met, keeping the larger remainder.
      bool possible = true;
      for (bool cut = true; cut && possible;) {
        cut = false;
        for (const QRect& c : covers) {
          if (!c.intersects(r)) continue;
          const int w = c.left() - x, h = c.top() - y;
          if (w <= 0 && h <= 0) {
            possible = false;
            break;
          }
          if (w > 0 && (h <= 0 || w * r.height() >= h * r.width()))
            r.setWidth(w);
          else
            r.setHeight(h);
          cut = true;
        }
      }
      if (!possible || r.width() < window.minimum.width() || r.height() < window.minimum.height()) continue;
      const long long area = static_cast<long long>(r.width()) * r.height();
      const long long distance = (QPoint(x, y) - here.topLeft()).manhattanLength();
      if (area > bestArea || (area == bestArea && distance < bestDistance)) {
        best = r;
        bestArea = area;
        bestDistance = distance;
      }
    }
  }
  return bestArea < 0 ? here : best;
}

ScreenPlacement* ScreenPlacement::running_ = nullptr;

ScreenPlacement::ScreenPlacement(QWidget* toolbar) : QObject(toolbar), toolbar_(toolbar) {
  qApp->installEventFilter(this);
  running_ = this;
}

ScreenPlacement::~ScreenPlacement() {
  qApp->removeEventFilter(this);
  if (running_ == this) running_ = nullptr;
}

void ScreenPlacement::PlaceShownAgain(QWidget* window) {
  if (running_) running_->Place(window);
}

bool ScreenPlacement::Handled(QWidget* w) const {
  if (!w || !w->isWindow() || !w->isVisible() || w == toolbar_) return false;
  if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return false;
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
      return true;
    default:
      return false;  // menus, tips, splash screens
  }
}

QRect ScreenPlacement::ToolbarFrame() const {
  return toolbar_ && toolbar_->isVisible() ? toolbar_->frameGeometry() : QRect();
}

std::vector<QRect> ScreenPlacement::Covers(const QWidget* except) const {
  std::vector<QRect> covers;
  if (const QRect t = ToolbarFrame(); !t.isEmpty()) covers.push_back(t);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != except && w != toolbar_ && Handled(w) && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
      covers.push_back(w->frameGeometry());
  return covers;
}

void ScreenPlacement::ToolbarResized(const QRect& before, const QRect& after) {
  const int grown = after.bottom() - before.bottom();
  if (grown > 0) {
    // Docked under the toolbar (their top at its folded bottom) and now
    // under its panel: down by the panel's height.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == toolbar_ || !Handled(w)) continue;
      const QRect f = w->frameGeometry();
      if (std::abs(f.top() - (before.bottom() + 1)) > 2 || !f.intersects(after)) continue;
      w->setProperty(kDockedAtProperty, QVariant());
      w->move(w->pos() + QPoint(0, grown));
      movedDown_.emplace_back(w, w->pos());
    }
    movedBy_ = grown;
  } else if (grown < 0) {
    // Back up, each that the user left where it was moved.
    for (const auto& [w, at] : movedDown_)
      if (w && w->pos() == at) w->move(at - QPoint(0, movedBy_));
    movedDown_.clear();
    movedBy_ = 0;
  }
}

void ScreenPlacement::Place(QWidget* w) {
  if (!Handled(w)) return;
  QScreen* screen = w->screen();
  if (!screen) return;
  const QWindow* handle = w->windowHandle();
  const QMargins m = handle ? handle->frameMargins() : QMargins();
  WindowFrame window;
  window.frame = w->frameGeometry();
  window.head = m.top();
  if (auto* main = qobject_cast<QMainWindow*>(w); main && main->menuWidget() && main->menuWidget()->isVisible())
    window.head += main->menuWidget()->geometry().bottom() + 1;
  // Windows laid out by a layout may be made smaller; the others keep the
  // size of their design, which their controls are placed in.
  const QSize frameExtra(m.left() + m.right(), m.top() + m.bottom());
  const bool keepClear = w->property(kKeepClearProperty).toBool();
  // A window that nothing may cover is made smaller to find room, down to
  // a size that still shows a good part of it.
  const QSize readable = window.frame.size().boundedTo(QSize(400, 300));
  window.minimum = keepClear && w->minimumSize() != w->maximumSize()
                       ? w->minimumSize().expandedTo(w->minimumSizeHint() + frameExtra).expandedTo(readable)
                   : w->layout() && w->minimumSize() != w->maximumSize()
                       ? w->minimumSize().expandedTo(w->minimumSizeHint()) + frameExtra
                       : window.frame.size();
  // A docked dialog goes where it was docked, whatever place the window
  // manager gave it on the way.
  if (const QVariant docked = w->property(kDockedAtProperty); docked.isValid()) {
    // The frame the window manager draws may be known only a moment after
    // the window shows (its title bar then moves the frame up): until it is
    // seen at the docked place, each move that comes with a new frame is
    // set right (see Docking).  A window that never gets a frame is let go
    // after a moment.
    std::erase_if(docking_, [](const auto& d) { return d.first.isNull(); });
    const bool settling = std::any_of(docking_.begin(), docking_.end(), [w](const auto& d) { return d.first == w; });
    if (!settling) {
      docking_.emplace_back(w, m);
      Settle(w, 0);
    }
    if (window.frame.topLeft() != docked.toPoint()) {
      window.frame.moveTopLeft(docked.toPoint());
      w->move(docked.toPoint());
    }
  }
  const QRect placed = keepClear ? PlaceClear(window, screen->availableGeometry(), Covers(w))
                                 : PlaceOnScreen(window, screen->availableGeometry(), ToolbarFrame());
  if (placed == window.frame) return;
  if (placed.size() != window.frame.size()) w->resize(placed.size() - frameExtra);
  w->move(placed.topLeft());
}

bool ScreenPlacement::Docking(QWidget* w) {
  const QVariant docked = w->property(kDockedAtProperty);
  auto it = std::find_if(docking_.begin(), docking_.end(), [w](const auto& d) { return d.first == w; });
  if (!docked.isValid() || it == docking_.end()) return false;
  QWindow* handle = w->windowHandle();
  if (!handle || !w->isVisible()) return true;
  // The frame as the window manager has it now: the widget's own idea of
  // its frame may still be the one before the title bar was known.
  const QMargins frame = handle->frameMargins();
  const QPoint inner = handle->geometry().topLeft();
  const QPoint at = docked.toPoint();
  if (frame.isNull()) return true;  // not framed yet
  if (inner - QPoint(frame.left(), frame.top()) == at) {
    // Framed and where it was docked: from now on it goes where it is moved.
    Docked(w);
    return false;
  }
  // Framed elsewhere before it was ever seen at its dock: the window
  // manager's doing (the docked point applied to the inner window, or a
  // frame that came after the move), never the user's, who has not seen it
  // docked yet.  The inner window goes where the frame puts the frame at
  // the dock.
  it->second = frame;
  const QPoint wanted = at + QPoint(frame.left(), frame.top());
  if (inner != wanted) handle->setPosition(wanted);
  return true;
}

void ScreenPlacement::Settle(QPointer<QWidget> w, int step) {
  if (!w || !Docking(w)) return;
  const bool unframed = !w->windowHandle() || w->windowHandle()->frameMargins().isNull();
  if (step >= kSettleSteps || (unframed && step >= kUnframedSteps)) {
    Docked(w);
    return;
  }
  QTimer::singleShot(kSettleStepMs, this, [this, w, step] { Settle(w, step + 1); });
}

void ScreenPlacement::Docked(QWidget* w) {
  w->setProperty(kDockedAtProperty, QVariant());
  std::erase_if(docking_, [w](const auto& d) { return d.first.isNull() || d.first == w; });
}

bool ScreenPlacement::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched->isWindowType()) {
    // The first exposure after a show: the window manager has framed the
    // window by now, so its title bar is counted.
    auto* window = static_cast<QWindow*>(watched);
    std::erase_if(placed_, [](const QPointer<QWindow>& p) { return p.isNull(); });
    if (window->isExposed() && std::find(placed_.begin(), placed_.end(), window) == placed_.end()) {
      placed_.emplace_back(window);
      QWidget* w = QWidget::find(window->winId());
      if (w && w == toolbar_) {
        toolbarFrame_ = ToolbarFrame();
        for (QWidget* other : QApplication::topLevelWidgets()) Place(other);
      } else {
        Place(w);
      }
    }
  } else if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched == toolbar_) {
    const QRect now = ToolbarFrame();
    if (event->type() == QEvent::Resize && !toolbarFrame_.isEmpty() && !now.isEmpty() &&
        now.top() == toolbarFrame_.top())
      ToolbarResized(toolbarFrame_, now);
    if (!now.isEmpty()) toolbarFrame_ = now;
    // Snapped to the top edge, the toolbar is docked there: the work area
    // of maximised windows starts below it.
    const QScreen* screen = toolbar_->screen();
    const bool docked = !now.isEmpty() && screen && now.top() <= screen->geometry().top();
    const int band = docked ? now.bottom() + 1 - screen->geometry().top() : 0;
    const QRect reserve = band > 0 ? QRect(now.left(), now.top(), now.width(), band) : QRect();
    if (reserve != reserved_) {
      reserved_ = reserve;
      ReserveTopBand(toolbar_, band, now.left(), now.right());
    }
  } else if (event->type() == QEvent::Move && watched->isWidgetType() && watched != toolbar_) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && w->isVisible()) Docking(w);
  } else if (event->type() == QEvent::Hide && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && w->windowHandle()) std::erase(placed_, QPointer<QWindow>(w->windowHandle()));
  }
  return false;
}

}  // namespace dravik::shell
