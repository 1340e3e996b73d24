// One-pixel lines and dots of an opaque colour written straight into a
// picture.  A sheet seen whole is tens of thousands of short lines and
// dots, and QPainter spends more on each call (its state, its stroker,
// its clipping) than on the few pixels it sets; these set the same pixels
// as its aliased cosmetic pen does, give or take a pixel at an end.
#pragma once

#include <QImage>
#include <QPointF>
#include <cstdint>

namespace dravik::cad::render {

class PixelPlot {
 public:
  // A picture of 32-bit pixels (ARGB32, premultiplied or not, or RGB32);
  // otherwise the plot is unusable and draws nothing.
  explicit PixelPlot(QImage* image);
  bool Usable() const { return bits_ != nullptr; }

  // Screen pixel (x, y) covers [x, x+1) x [y, y+1); a dot sets the pixel
  // nearest its point.
  void Dot(QPointF at, QRgb color);
  void Line(QPointF a, QPointF b, QRgb color);

 private:
  void Set(int x, int y, std::uint32_t pixel) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) bits_[static_cast<qsizetype>(y) * stride_ + x] = pixel;
  }
  std::uint32_t* bits_ = nullptr;
  qsizetype stride_ = 0;  // in pixels
  int width_ = 0, height_ = 0;
};

}  // namespace dravik::cad::render
