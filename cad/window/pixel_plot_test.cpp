#include "cad/window/pixel_plot.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <random>

#include "testsupport/qt_app.h"

namespace dravik::cad::render {
namespace {

constexpr QRgb kInk = 0xffff8000;

QImage Blank() {
  QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The pixels of a picture that are not clear.
std::vector<QPoint> Inked(const QImage& image) {
  std::vector<QPoint> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != 0) out.emplace_back(x, y);
  return out;
}

// Whether every inked pixel of `a` has an inked pixel of `b` within one.
bool Near(const QImage& a, const QImage& b) {
  for (const QPoint& p : Inked(a)) {
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -1; dx <= 1 && !found; ++dx) {
        const QPoint q = p + QPoint(dx, dy);
        found = b.rect().contains(q) && b.pixel(q) != 0;
      }
    if (!found) return false;
  }
  return true;
}

// Qt's aliased cosmetic pen is the reference: each line plotted sets the
// pixels it sets, give or take one, and about as many of them, in every
// direction, reaching out of the picture or not.
TEST(PixelPlot, SetsThePixelsOfQtsAliasedCosmeticLines) {
  testsupport::EnsureQtApp();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-300, 500);
  for (int i = 0; i < 400; ++i) {
    const QPointF a(coord(rng), coord(rng) * 0.6),
        b = i % 3 ? a + QPointF(coord(rng) / 20, coord(rng) / 20) : QPointF(coord(rng), coord(rng) * 0.6);
    QImage ours = Blank(), qt = Blank();
    PixelPlot plot(&ours);
    ASSERT_TRUE(plot.Usable());
    plot.Line(a, b, kInk);
    {
      QPainter p(&qt);
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(QPen(QColor::fromRgba(kInk), 0));
      p.drawLine(a, b);
    }
    SCOPED_TRACE(testing::Message() << "line " << i << ": (" << a.x() << ", " << a.y() << ") - (" << b.x() << ", "
                                    << b.y() << ")");
    EXPECT_TRUE(Near(ours, qt));
    EXPECT_TRUE(Near(qt, ours));
    EXPECT_LE(std::abs(static_cast<long>(Inked(ours).size()) - static_cast<long>(Inked(qt).size())), 2);
    for (const QPoint& p : Inked(ours)) ASSERT_EQ(ours.pixel(p), kInk);
  }
}

TEST(PixelPlot, DotsAreQtsPoints) {
  testsupport::EnsureQtApp();
  for (const QPointF at : {QPointF(10, 20), QPointF(10.49, 20.5), QPointF(10.7, 20.2), QPointF(0.2, 159.4)}) {
    QImage ours = Blank(), qt = Blank();
    PixelPlot(&ours).Dot(at, kInk);
    {
      QPainter p(&qt);
      p.setPen(QPen(QColor::fromRgba(kInk), 0));
      p.drawPoint(at);
    }
    EXPECT_EQ(Inked(ours), Inked(qt)) << at.x() << ", " << at.y();
  }
}

TEST(PixelPlot, WhatCannotBeDrawn) {
  QImage image = Blank();
  PixelPlot plot(&image);
  plot.Dot({10.7, 20.2}, kInk);
  plot.Dot({-0.6, 3}, kInk);   // off the picture
  plot.Dot({239.5, 3}, kInk);  // just beyond its right edge
  plot.Dot({NAN, 3}, kInk);    // a point of no place
  plot.Line({NAN, 0}, {10, 10}, kInk);
  plot.Line({-3e7, 5}, {5e7, 5}, kInk);  // across the picture, from far beyond it
  std::vector<QPoint> inked = Inked(image);
  EXPECT_EQ(image.pixel(11, 20), kInk);
  EXPECT_EQ(std::count_if(inked.begin(), inked.end(), [](const QPoint& p) { return p.y() == 5; }), 240);
  EXPECT_EQ(inked.size(), 241u);

  QImage gray(10, 10, QImage::Format_Grayscale8);
  EXPECT_FALSE(PixelPlot(&gray).Usable());
  PixelPlot(&gray).Line({0, 0}, {9, 9}, kInk);  // draws nothing, harms nothing
}

}  // namespace
}  // namespace dravik::cad::render
