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

#include <QMargins>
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

// Where a window that nothing may cover goes (a report, a form that says
// so): its own place when it meets none of `covers` (the toolbar and the
// dialogs docked to it, all above every window); otherwise the largest
// place of its size, made smaller where it allows, that meets none of
// them, nearest its own place; its own place when there is none.
QRect PlaceClear(const WindowFrame& window, const QRect& screen, const std::vector<QRect>& covers);

// A window with this property set to true is placed by PlaceClear: the
// report viewer of the platform layer sets it (by name, as it cannot see
// this layer).
inline constexpr char kKeepClearProperty[] = "keepClearOfToolbar";
// Where a dialog docked against the toolbar was put (screen pixels, frame
// included): it is put there again once the window manager has framed it.
inline constexpr char kDockedAtProperty[] = "dockedAt";

// Watches the program's top-level windows as they appear; lives as long as
// the toolbar it keeps clear of.  While the toolbar's lower panel is
// unfolded, the dialogs docked under the toolbar move down out of its way,
// and back up when it folds.
class ScreenPlacement : public QObject {
 public:
  explicit ScreenPlacement(QWidget* toolbar);
  ~ScreenPlacement() override;

  // Checks one window now.
  void Place(QWidget* window);
  // Checks a window that is shown while it is up already (a dialog whose
  // menu item is chosen again, perhaps dragged off the screen meanwhile):
  // the window system tells nothing of such a show, so the one who shows
  // it asks.  Nothing happens while no toolbar's placement runs.
  static void PlaceShownAgain(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Handled(QWidget* window) const;
  QRect ToolbarFrame() const;
  // The frames of the windows above every other: the toolbar and the
  // topmost dialogs, but `except`.
  std::vector<QRect> Covers(const QWidget* except) const;
  void ToolbarResized(const QRect& before, const QRect& after);
  // A docked dialog not yet seen framed at its dock (after a move, and
  // every moment after it shows): set right until it is, then let go, so
  // that a user's later move wins.  False once it is no longer held.
  bool Docking(QWidget* window);
  // Looks at a docked dialog again a moment after look number `step`.
  void Settle(QPointer<QWidget> window, int step);
  // The dialog settled: it is no longer held at its docked place.
  void Docked(QWidget* window);

  QPointer<QWidget> toolbar_;
  QRect toolbarFrame_;
  // Dialogs moved down out of the unfolded panel's way, and where to.
  std::vector<std::pair<QPointer<QWidget>, QPoint>> movedDown_;
  int movedBy_ = 0;
  // The band of the screen's top edge the toolbar keeps while snapped to
  // it (empty: none).
  QRect reserved_;
  // Docked dialogs not yet settled, with the frame margins last seen.
  std::vector<std::pair<QPointer<QWidget>, QMargins>> docking_;
  // Windows already checked since they were last shown.
  std::vector<QPointer<QWindow>> placed_;
  // The placement running (PlaceShownAgain).
  static ScreenPlacement* running_;
};

}  // namespace dravik::shell
