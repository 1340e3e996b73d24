#include "shell/widgets.h"

#include <QMouseEvent>

#include "shell/mai_frm_shared.h"

namespace dravik::shell {

QRect PixelRect(int left, int top, int width, int height) {
  return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit Click();
  QLabel::mousePressEvent(e);
}

}  // namespace dravik::shell
