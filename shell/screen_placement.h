// Keeps the program's windows out of each other's way on the screen.
//
// The toolbar stays above every window, so a window whose title bar (or, for
// the drawing window, its menu bar) lies under it can neither be moved nor
// closed with the mouse, and a window partly off the screen hides its
// buttons.  Every window, dialog and box is therefore checked when it
// appears on the screen: a place given by the design stays where it fits;
// otherwise the window is moved (and, where it can be, made smaller) so
// that it lies wholly on the screen with its head clear of the toolbar.
// When the toolbar itself appears, the windows already open are checked
// against it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QWidget;
class QWindow;

namespace dravik::shell {

// A window's outer rectangle as placed (frame included, screen pixels).
struct WindowFrame {
  QRect frame;
  // Height from the frame's top that must stay visible and free: the title
  // bar, and a main window's menu bar.
  int head = 0;
  // The smallest outer size the window accepts; equal to frame's size for a
  // window of fixed size.
  QSize minimum;
};

// Where the frame goes on `screen` (the available area), keeping its head
// clear of `toolbar` (empty: no toolbar).  The first of these that works:
// where it is; below the toolbar; above it; right of it; left of it; each
// pulled onto the screen.  A window taller or wider than the screen is made
// as small as it allows.
QRect PlaceOnScreen(const WindowFrame& window, const QRect& screen, const QRect& toolbar);

// Watches the program's top-level windows as they appear; lives as long as
// the toolbar it keeps clear of.
class ScreenPlacement : public QObject {
 public:
  explicit ScreenPlacement(QWidget* toolbar);
  ~ScreenPlacement() override;

  // Checks one window now.
  void Place(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Handled(QWidget* window) const;
  QRect ToolbarFrame() const;

  QPointer<QWidget> toolbar_;
  // Windows already checked since they were last shown.
  std::vector<QPointer<QWindow>> placed_;
};

}  // namespace dravik::shell
