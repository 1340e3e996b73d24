#include "survey_ui/survey_ui_icons.h"

#include <QPainter>

namespace dravik::survey {

namespace {

constexpr int kSize = 20;

QPixmap Blank() {
  QPixmap p(kSize, kSize);
  p.fill(Qt::transparent);
  return p;
}

}  // namespace

QPixmap PickPointIcon() {
  QPixmap p = Blank();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0, 0, 160), 1.5));
  g.drawLine(10, 2, 10, 18);
  g.drawLine(2, 10, 18, 10);
  g.drawEllipse(QPointF(10, 10), 5, 5);
  return p;
}

QPixmap PlotPointIcon() {
  QPixmap p = Blank();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(160, 0, 0), 1.5));
  g.setBrush(QColor(160, 0, 0));
  g.drawEllipse(QPointF(6, 14), 3, 3);
  g.setBrush(Qt::NoBrush);
  g.drawLine(8, 12, 17, 3);
  return p;
}

}  // namespace dravik::survey
