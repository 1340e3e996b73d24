#include "cad/window/pixel_plot.h"

#include <algorithm>
#include <cmath>

namespace dravik::cad::render {

PixelPlot::PixelPlot(QImage* image) {
  if (!image || image->isNull()) return;
  switch (image->format()) {
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
      break;
    default:
      return;
  }
  bits_ = reinterpret_cast<std::uint32_t*>(image->bits());
  stride_ = image->bytesPerLine() / 4;
  width_ = image->width();
  height_ = image->height();
}

void PixelPlot::Dot(QPointF at, QRgb color) {
  if (!bits_ || !std::isfinite(at.x()) || !std::isfinite(at.y())) return;
  // A dot is the pixel nearest its point, a line's pixels those its course
  // runs through, as Qt sets them.
  const double x = std::floor(at.x() + 0.5), y = std::floor(at.y() + 0.5);
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Set(static_cast<int>(x), static_cast<int>(y), color);
}

namespace {

// std::llround (halves away from zero) without the library's call, which
// cost a tenth of a sheet's picture seen whole: the truncation is exact,
// and so is what it leaves (|v| < 2^52 here: points within the picture).
inline std::int64_t RoundHalfAway(double v) {
  std::int64_t t = static_cast<std::int64_t>(v);
  const double rest = v - static_cast<double>(t);
  if (rest >= 0.5)
    ++t;
  else if (rest <= -0.5)
    --t;
  return t;
}

}  // namespace

void PixelPlot::Line(QPointF a, QPointF b, QRgb color) {
  if (!bits_) return;
  double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
  const auto inside = [this](double x, double y) { return x >= 0 && y >= 0 && x <= width_ && y <= height_; };
  if (!inside(ax, ay) || !inside(bx, by)) {
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
    // Cut to the picture first (Liang and Barsky), so that a line reaching
    // far beyond it costs only the pixels it shows.
    const double dx = bx - ax, dy = by - ay;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax, width_ - ax, ay, height_ - ay};
    for (int k = 0; k < 4; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) return;
        continue;
      }
      const double r = q[k] / p[k];
      if (p[k] < 0)
        t0 = std::max(t0, r);
      else
        t1 = std::min(t1, r);
      if (t0 > t1) return;
    }
    bx = ax + t1 * dx, by = ay + t1 * dy;
    ax = ax + t0 * dx, ay = ay + t0 * dy;
  }
  // One pixel a step along the longer side, in fixed point (a sixteenth
  // of a sixteenth of a pixel), from pixel to pixel.
  const int n = static_cast<int>(std::ceil(std::max(std::abs(bx - ax), std::abs(by - ay))));
  constexpr double kOne = 65536;
  std::int64_t x = RoundHalfAway(ax * kOne), y = RoundHalfAway(ay * kOne);
  if (n == 0) {
    Set(static_cast<int>(x >> 16), static_cast<int>(y >> 16), color);  // within one pixel
    return;
  }
  // (A step of one or two pixels divides exactly by multiplying.)
  const double dx = bx - ax, dy = by - ay;
  const std::int64_t sx = RoundHalfAway((n == 1   ? dx
                                         : n == 2 ? dx * 0.5
                                                  : dx / n) *
                                        kOne),
                     sy = RoundHalfAway((n == 1   ? dy
                                         : n == 2 ? dy * 0.5
                                                  : dy / n) *
                                        kOne);
  for (int i = 0; i <= n; ++i, x += sx, y += sy) Set(static_cast<int>(x >> 16), static_cast<int>(y >> 16), color);
}

}  // namespace dravik::cad::render
