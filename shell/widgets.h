// Small pieces every window of the program builds its layout from: places
// given in twips, as the windows' designs give them, and a label that runs
// its click.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>
#include <string>

namespace dravik::shell {

// The program's text (UTF-8) as the windows show it.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// A rectangle given in twips (left, top, width, height), in pixels.
QRect PixelRect(int left, int top, int width, int height);

// A label that runs its click once, also when it is double-clicked (the
// second press of a double click is no second click).
class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent*) override {}
};

}  // namespace dravik::shell
