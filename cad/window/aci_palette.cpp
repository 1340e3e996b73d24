#include "cad/window/aci_palette.h"

#include <cmath>

namespace dravik::cad {

namespace {

// HSV to RGB with the channel values cut to whole numbers, as the palette
// table has them (hue in degrees, saturation 0-1, value 0-255).
QColor FromHsv(double hue, double saturation, double value) {
  const double h = hue / 60.0;
  const int sector = static_cast<int>(std::floor(h)) % 6;
  const double f = h - std::floor(h);
  const double p = value * (1 - saturation);
  const double q = value * (1 - saturation * f);
  const double t = value * (1 - saturation * (1 - f));
  double r = 0, g = 0, b = 0;
  switch (sector) {
    case 0:
      r = value, g = t, b = p;
      break;
    case 1:
      r = q, g = value, b = p;
      break;
    case 2:
      r = p, g = value, b = t;
      break;
    case 3:
      r = p, g = q, b = value;
      break;
    case 4:
      r = t, g = p, b = value;
      break;
    default:
      r = value, g = p, b = q;
      break;
  }
  return QColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
}

}  // namespace

QColor AciColor(int index) {
  static const QColor kBasic[10] = {
      QColor(255, 255, 255), QColor(255, 0, 0),   QColor(255, 255, 0),   QColor(0, 255, 0),     QColor(0, 255, 255),
      QColor(0, 0, 255),     QColor(255, 0, 255), QColor(255, 255, 255), QColor(128, 128, 128), QColor(192, 192, 192)};
  static const int kGreys[6] = {51, 91, 132, 173, 214, 255};
  static const double kValues[5] = {255, 165, 127, 76, 38};
  if (index < 1 || index > 255) return kBasic[7];
  if (index < 10) return kBasic[index];
  if (index >= 250) return QColor(kGreys[index - 250], kGreys[index - 250], kGreys[index - 250]);
  const int step = (index - 10) / 10, shade = (index - 10) % 10;
  return FromHsv(step * 15.0, shade % 2 ? 0.5 : 1.0, kValues[shade / 2]);
}

}  // namespace dravik::cad
