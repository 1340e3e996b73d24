#include "shell/screen_placement.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace dravik::shell {

namespace {

// Onto the screen; where the window is larger than the screen its top left
// corner, with the title bar, stays on it.
QRect Pulled(QRect r, const QRect& screen) {
  if (r.right() > screen.right()) r.moveRight(screen.right());
  if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
  if (r.left() < screen.left()) r.moveLeft(screen.left());
  if (r.top() < screen.top()) r.moveTop(screen.top());
  return r;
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

ScreenPlacement::ScreenPlacement(QWidget* toolbar) : QObject(toolbar), toolbar_(toolbar) {
  qApp->installEventFilter(this);
}

ScreenPlacement::~ScreenPlacement() { qApp->removeEventFilter(this); }

bool ScreenPlacement::Handled(QWidget* w) const {
  if (!w || !w->isWindow() || !w->isVisible() || w == toolbar_) return false;
  if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return false;
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool: return true;
    default: return false;  // menus, tips, splash screens
  }
}

QRect ScreenPlacement::ToolbarFrame() const {
  return toolbar_ && toolbar_->isVisible() ? toolbar_->frameGeometry() : QRect();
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
  window.minimum = w->layout() && w->minimumSize() != w->maximumSize()
                       ? w->minimumSize().expandedTo(w->minimumSizeHint()) + frameExtra
                       : window.frame.size();
  const QRect placed = PlaceOnScreen(window, screen->availableGeometry(), ToolbarFrame());
  if (placed == window.frame) return;
  if (placed.size() != window.frame.size()) w->resize(placed.size() - frameExtra);
  w->move(placed.topLeft());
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
        for (QWidget* other : QApplication::topLevelWidgets()) Place(other);
      } else {
        Place(w);
      }
    }
  } else if (event->type() == QEvent::Hide && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && w->windowHandle()) std::erase(placed_, QPointer<QWindow>(w->windowHandle()));
  }
  return false;
}

}  // namespace dravik::shell
