#include "shell/dock.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "shell/toolbar_shared.h"

namespace dravik::shell {

namespace {

void MoveTwips(QWidget* w, int left, int top) { w->move(TwipsToPixels(left), TwipsToPixels(top)); }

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

QSize ScreenTwips() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {1024 * kTwipsPerPixel, 768 * kTwipsPerPixel};
  const QSize px = screen->geometry().size();
  return {PixelsToTwips(px.width()), PixelsToTwips(px.height())};
}

}  // namespace dravik::shell
