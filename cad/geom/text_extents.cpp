/*
 * Measures a text from its string, height and width factor and places the resulting box.
 * textAdvanceUnits turns the string into a width in units of the height; textFrame scales it and
 * picks origin, angle and offset for the alignment; frameToOcs places local points, which textBox
 * then carries to world coordinates. alignedTextInsertion and syncTextPoints derive one stored
 * point from the other through the same frame, so a change to textFrame moves boxes and stored
 * points together.
 */
#include "cad/geom/text_extents.h"

#include <cmath>

#include "cad/db/utf8.h"
#include "cad/geom/ocs.h"

namespace dravik::cad {

bool isFullWidth(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x2FFFD) || (c >= 0x30000 && c <= 0x3FFFD);
}

double textAdvanceUnits(std::string_view s) {
  double w = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    // %%c %%d %%p are one symbol each; %%u %%o %%k switch underline,
    // overline, strike-through and take no room; %%% is a percent sign
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      // Setting bit 0x20 turns an ASCII capital into its small letter, so %%C and %%c are read
      // alike. Two percent signs at the end of the string fail the length test and count as two
      // characters, 1.2 units.
      char k = static_cast<char>(s[i + 2] | 0x20);
      if (k == 'u' || k == 'o' || k == 'k') {
        i += 3;
        continue;
      }
      if (k == 'c' || k == 'd' || k == 'p' || s[i + 2] == '%') {
        w += 0.6;
        i += 3;
        continue;
      }
    }
    char32_t c = nextUtf8(s, i);
    w += isFullWidth(c) ? 1.0 : 0.6;
  }
  return w;
}

namespace {

struct TextFrame {
  Point3 origin;  // OCS point the local box is placed at
  double angle;   // radians
  double x0, y0;  // local offset of the baseline start from origin
  double width, height;
};

TextFrame textFrame(const Text& t) {
  double h = t.height;
  double w = textAdvanceUnits(t.text) * h * t.widthFactor;
  TextFrame f{t.insertion, degToRad(t.rotation), 0, 0, w, h};
  if (!t.usesAlignPoint()) return f;
  if (t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit) {
    Point3 a = t.insertion, b = t.alignPoint;
    double d = std::hypot(b.x - a.x, b.y - a.y);
    f.origin = a;
    if (d > 0) f.angle = std::atan2(b.y - a.y, b.x - a.x);
    // Aligned keeps the letters' proportions: for h 2, natural width 10 and points 5 apart, the
    // height becomes 1. Fit keeps the height and changes the width alone.
    if (t.halign == TextHAlign::Aligned && w > 0) f.height = h * d / w;
    f.width = d;
    return f;
  }
  f.origin = t.alignPoint;
  switch (t.halign) {
    case TextHAlign::Center:
    case TextHAlign::Middle:
      f.x0 = -w / 2;
      break;
    case TextHAlign::Right:
      f.x0 = -w;
      break;
    default:
      break;
  }
  if (t.halign == TextHAlign::Middle) {
    f.y0 = -h / 2;
  } else {
    switch (t.valign) {
      case TextVAlign::Middle:
        f.y0 = -h / 2;
        break;
      case TextVAlign::Top:
        f.y0 = -h;
        break;
      default:
        break;
    }
  }
  return f;
}

Point3 frameToOcs(const TextFrame& f, double lx, double ly) {
  double c = std::cos(f.angle), s = std::sin(f.angle);
  return {f.origin.x + lx * c - ly * s, f.origin.y + lx * s + ly * c, f.origin.z};
}

}  // namespace

std::array<Point3, 4> textBox(const Text& t) {
  TextFrame f = textFrame(t);
  double sh = std::tan(degToRad(t.oblique)) * f.height;
  double xs[4] = {0, f.width, f.width + sh, sh};
  double ys[4] = {0, 0, f.height, f.height};
  std::array<Point3, 4> out;
  for (int i = 0; i < 4; ++i) {
    double lx = xs[i], ly = ys[i];
    // Mirroring in local coordinates, before x0 and y0 are added, keeps a backward text's baseline
    // between the same two ends.
    if (t.generation & 2) lx = f.width - lx;  // backward
    if (t.generation & 4) ly = -ly;           // upside down
    out[static_cast<std::size_t>(i)] = ocsToWcs(frameToOcs(f, f.x0 + lx, f.y0 + ly), t.extrusion);
  }
  return out;
}

Point3 alignedTextInsertion(const Text& t) {
  if (!t.usesAlignPoint() || t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit) return t.insertion;
  TextFrame f = textFrame(t);
  return frameToOcs(f, f.x0, f.y0);
}

void syncTextPoints(Text& t, bool fromInsertion) {
  if (!t.usesAlignPoint()) return;
  if (t.halign == TextHAlign::Aligned || t.halign == TextHAlign::Fit) {
    if (fromInsertion) {
      double w = textAdvanceUnits(t.text) * t.height * t.widthFactor;
      double a = degToRad(t.rotation);
      t.alignPoint = {t.insertion.x + w * std::cos(a), t.insertion.y + w * std::sin(a), t.insertion.z};
    }
    return;
  }
  if (fromInsertion) {
    TextFrame f = textFrame(t);
    double c = std::cos(f.angle), s = std::sin(f.angle);
    // Undoes alignedTextInsertion by subtracting the rotated offset. This works because x0, y0 and
    // the angle do not depend on either point in these modes.
    t.alignPoint = {t.insertion.x - (f.x0 * c - f.y0 * s), t.insertion.y - (f.x0 * s + f.y0 * c), t.insertion.z};
  } else {
    t.insertion = alignedTextInsertion(t);
  }
}

}  // namespace dravik::cad
