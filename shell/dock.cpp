#include "shell/dock.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include "shell/screen_placement.h"
#include "shell/toolbar_shared.h"

namespace dravik::shell {

namespace {

// The place is kept with the window too: the window manager may put a
// window elsewhere as it frames it, and the screen placement puts it back.
void MoveTwips(QWidget* w, int left, int top) {
  const QPoint at(TwipsToPixels(left), TwipsToPixels(top));
  w->move(at);
  w->setProperty(kDockedAtProperty, at);
}

int OuterWidthTwips(QWidget* w) {
  const int px = w->isVisible() ? w->frameGeometry().width() : w->width();
  return PixelsToTwips(px);
}

}  // namespace

void MakeTopmost(QWidget* window) {
  if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
  const bool shown = window->isVisible();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (shown) window->show();  // changing the flags hides a shown window
}

void DockUnderToolbar(QWidget* dialog) {
  MakeTopmost(dialog);
  const TwipsRect t = MaiFrmShared().Place();
  MoveTwips(dialog, t.left, t.top + t.height);
}

void DockRightOfToolbar(QWidget* dialog) {
  MakeTopmost(dialog);
  const TwipsRect t = MaiFrmShared().Place();
  MoveTwips(dialog, t.left + t.width, t.top);
}

void DockScreenRight(QWidget* dialog) {
  const TwipsRect t = MaiFrmShared().Place();
  MoveTwips(dialog, ScreenTwips().width() - OuterWidthTwips(dialog), t.top);
}

void FixedDialogFrame(QWidget* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  if (QLayout* layout = dialog->layout()) {
    layout->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    dialog->setFixedSize(dialog->size());
  }
}

int TitleBarWidth(const QWidget* window) {
  QFont font = QApplication::font();
  font.setBold(true);
  // The icon at the left, the boxes at the right and their margins: some
  // window managers draw all three boxes whatever the window asks for.
  constexpr int kDecoration = 112;
  return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + kDecoration;
}

QSize ScreenTwips() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {1024 * kTwipsPerPixel, 768 * kTwipsPerPixel};
  const QSize px = screen->geometry().size();
  return {PixelsToTwips(px.width()), PixelsToTwips(px.height())};
}

}  // namespace dravik::shell
