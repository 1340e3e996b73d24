// How the drawing view maps drawing units to pixels: the document's view
// centre and height (VIEWCTR, VIEWSIZE) over a view of a given pixel size
// (SCREENSIZE).  Drawing y runs up, screen y runs down.  The view centre
// shows in the middle of the view, or `offset` pixels from it (the middle
// of the part no window of the program covers).
#pragma once

#include <QPointF>
#include <QSize>
#include <QTransform>

#include "cad/db/types.h"

namespace dravik::cad {

struct ViewTransform {
  Point2 center{0, 0};
  double height = 1000;  // drawing units shown from the top to the bottom edge
  QSize size{1600, 900};
  QPointF offset{0, 0};

  double MiddleX() const { return size.width() / 2.0 + offset.x(); }
  double MiddleY() const { return size.height() / 2.0 + offset.y(); }

  double PixelsPerUnit() const { return size.height() > 0 && height > 0 ? size.height() / height : 1; }
  QPointF ToScreen(Point2 p) const {
    const double k = PixelsPerUnit();
    return {MiddleX() + (p.x - center.x) * k, MiddleY() - (p.y - center.y) * k};
  }
  Point2 ToWorld(QPointF s) const {
    const double k = PixelsPerUnit();
    return {center.x + (s.x() - MiddleX()) / k, center.y - (s.y() - MiddleY()) / k};
  }
  // The part of the drawing the view shows.
  Box VisibleBox() const {
    Point2 a = ToWorld({0, 0}), b = ToWorld({double(size.width()), double(size.height())});
    return Box::of2d(a.x, a.y, b.x, b.y);
  }
  // Drawing XY to screen pixels as an affine map.
  QTransform WorldToScreen() const {
    const double k = PixelsPerUnit();
    return QTransform(k, 0, 0, -k, MiddleX() - center.x * k, MiddleY() + center.y * k);
  }
  // Zooms by `factor` (> 1 closer) keeping the drawing point under the
  // screen point `anchor` where it is.
  void ZoomAbout(QPointF anchor, double factor) {
    const Point2 fixed = ToWorld(anchor);
    height /= factor;
    const Point2 moved = ToWorld(anchor);
    center = {center.x + fixed.x - moved.x, center.y + fixed.y - moved.y};
  }
  // Moves the view so that the drawing follows the mouse by `pixels`.
  void PanBy(QPointF pixels) {
    const double k = PixelsPerUnit();
    center = {center.x - pixels.x() / k, center.y + pixels.y() / k};
  }
};

}  // namespace dravik::cad
