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

// How many pixels a caption-bearing widget (a label, a button, a check box,
// an option, a frame) lacks to show its caption whole in its present width
// and font; 0 when it fits or the widget shows no caption.  A label that
// wraps its words lacks height, not width, and counts as fitting.
int CaptionShortfall(const QWidget* widget);

// The windows are placed from their designs' fixed geometry, drawn for
// narrower fonts than the ones this machine has.  Every caption of the
// window that would be cut is made whole: its widget widened (to the right,
// or to the left when its text is right-aligned) as far as the caption
// needs, when that covers no other widget and stays inside its parent;
// otherwise its font made smaller, down to a size still read easily.
// Widgets a layout manages are left to their layout.  Call it once the
// window's controls stand with their captions.
void FitCaptions(QWidget* window);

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
