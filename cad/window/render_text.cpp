// Texts on the screen: TEXT and ATTRIB fitted to the box geometry computes,
// MTEXT line by line.
#include "cad/window/render_pass.h"

#include <QRawFont>
#include <unordered_map>

#include "cad/geom/text_extents.h"

namespace dravik::cad::render {

// The control codes of single-line text: %%d degree, %%p plus-minus,
// %%c diameter, %%u / %%o / %%k switches (not drawn), %%% percent, %%nnn a
// character by number.
std::string PlainText(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      char c = s[i + 2];
      switch (c) {
        case 'd':
        case 'D':
          out += "°";
          i += 2;
          continue;
        case 'p':
        case 'P':
          out += "±";
          i += 2;
          continue;
        case 'c':
        case 'C':
          out += "Ø";
          i += 2;
          continue;
        case 'u':
        case 'U':
        case 'o':
        case 'O':
        case 'k':
        case 'K':
          i += 2;
          continue;
        case '%':
          out += '%';
          i += 2;
          continue;
        default:
          if (c >= '0' && c <= '9') {
            std::size_t j = i + 2;
            int code = 0;
            while (j < s.size() && j < i + 5 && s[j] >= '0' && s[j] <= '9') code = code * 10 + (s[j++] - '0');
            if (code > 0 && code < 128) out += static_cast<char>(code);
            i = j - 1;
            continue;
          }
      }
    }
    out += s[i];
  }
  return out;
}

// The lines of an MTEXT without its formatting codes.
std::vector<std::string> MTextLines(const std::string& s) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '{' || c == '}') continue;
    if (c == '\n') {
      lines.emplace_back();
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      lines.back() += c;
      continue;
    }
    char k = s[++i];
    switch (k) {
      case 'P':
      case 'n':
        lines.emplace_back();
        break;
      case '~':
        lines.back() += ' ';
        break;
      case '\\':
      case '{':
      case '}':
        lines.back() += k;
        break;
      case 'S': {  // stacked fraction: shown inline as a/b
        std::size_t end = s.find(';', i);
        std::string part = s.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        for (char& ch : part)
          if (ch == '^' || ch == '#') ch = '/';
        lines.back() += part;
        i = end == std::string::npos ? s.size() : end;
        break;
      }
      case 'f':
      case 'F':
      case 'H':
      case 'W':
      case 'Q':
      case 'T':
      case 'A':
      case 'C':
      case 'c':
      case 'p': {
        std::size_t end = s.find(';', i);
        i = end == std::string::npos ? s.size() : end;
        break;
      }
      default:
        break;  // \L \l \O \o \K \k and the like switch styles only
    }
  }
  for (auto& l : lines) l = PlainText(l);
  return lines;
}

QFont TextFont() {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(static_cast<int>(kFontPixels));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

void Pass::DrawText(const Text& text, const Ctx& ctx) {
  if (text.text.empty()) return;
  // A text lower than a pixel is not drawn (DrawRun): most of a sheet seen
  // whole, known here before its box is measured.  The box's height side is
  // the text's height leant by its oblique angle (an aligned text's height
  // follows its width), and no side grows by more than the transform's
  // Frobenius norm.
  if (text.halign != TextHAlign::Aligned) {
    const QTransform& m = ctx.toScreen;
    const double norm = std::sqrt(m.m11() * m.m11() + m.m12() * m.m12() + m.m21() * m.m21() + m.m22() * m.m22());
    const double lean = std::abs(std::cos(degToRad(text.oblique)));
    if (lean > 0.1 && std::abs(text.height) / lean * norm < 1) return;
  }
  const std::string shown = PlainText(text.text);
  auto box = textBox(text);
  const QTransform& t = ctx.toScreen;
  QColor color = ColorOf(text, ctx);
  DrawRun(QString::fromStdString(shown), Map(t, box[0]), Map(t, box[1]), Map(t, box[3]), color, ctx.highlight);
}

void Pass::DrawRun(const QString& s, QPointF c0, QPointF c1, QPointF c3, QColor color, bool highlight) {
  const double hpx = Length(c3 - c0);
  if (hpx < 1 || s.isEmpty()) return;
  if (!Meets({c0, c1, c3, c1 + (c3 - c0)})) return;
  if (hpx < 3) {  // too small to read: a stroke where the text stands
    if (Plottable(color)) {
      plot_.Line(c0 + (c3 - c0) / 2, c1 + (c3 - c0) / 2, color.rgba());
      return;
    }
    UsePen(color, 0, Qt::SolidLine);
    p_.drawLine(c0 + (c3 - c0) / 2, c1 + (c3 - c0) / 2);
    return;
  }
  const QPointF along = c1 - c0, up = c3 - c0;
  const double length = Length(along);
  // A level upright text (its box a rectangle square to the screen, its
  // top above its run) is drawn in a font of its own size on the screen,
  // stretched to its length in steps too small to see: Qt then keeps each
  // glyph it rasterized for every text of that size, where a transform of
  // each text's own would rasterize every glyph of every text afresh.
  // Any other text is filled from the glyphs' outlines, kept once made,
  // under its own transform (Qt keeps the glyphs of a few turns only, and
  // a sheet's texts lie at any angle).
  const double cross = along.x() * up.y() - along.y() * up.x();
  const bool level = std::abs(along.y()) < 1e-3 * length && along.x() > 0 && std::abs(up.x()) < 1e-3 * hpx;
  p_.save();
  p_.setRenderHint(QPainter::TextAntialiasing, true);
  p_.setRenderHint(QPainter::Antialiasing, true);
  if (level && cross < 0) {
    const double w = metrics_.horizontalAdvance(s);
    if (w <= 0) {
      p_.restore();
      return;
    }
    const double pixels = std::round(hpx / kBodyAbove * 8) / 8;
    const double natural = w * pixels / kFontPixels;
    const int stretch = std::clamp(static_cast<int>(std::lround(length / natural * 100)), 1, 4000);
    p_.setFont(FontOf(pixels, stretch));
    p_.setPen(color);
    p_.setTransform(QTransform::fromTranslate(c0.x(), c0.y()));
    p_.drawText(QPointF(0, 0), s);
  } else {
    FillOutlines(s, c0, c1, c3, color);
  }
  p_.restore();
  if (highlight) {
    QPen pen(color, 0, Qt::DashLine);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    const QPointF c2 = c1 + (c3 - c0);
    p_.drawPolygon(QPolygonF({c0, c1, c2, c3}));
  }
}

namespace {

// The outlines of the text font's glyphs at kFontPixels, kept by each
// worker thread as they are first drawn (a few thousand glyphs: more than
// a sheet's names use, a few megabytes).
struct Outlines {
  static constexpr std::size_t kMostGlyphs = 4096;
  QRawFont font = QRawFont::fromFont(TextFont());
  std::unordered_map<quint32, QPainterPath> glyphs;
  const QPainterPath& Of(quint32 glyph) {
    if (glyphs.size() >= kMostGlyphs && !glyphs.count(glyph)) glyphs.clear();
    auto [it, added] = glyphs.try_emplace(glyph);
    if (added) it->second = font.pathForGlyph(glyph);
    return it->second;
  }
};

Outlines& ThreadOutlines() {
  thread_local Outlines outlines;
  return outlines;
}

}  // namespace

void Pass::FillOutlines(const QString& s, QPointF c0, QPointF c1, QPointF c3, QColor color) {
  Outlines& outlines = ThreadOutlines();
  const QList<quint32> glyphs = outlines.font.glyphIndexesForString(s);
  const QList<QPointF> advances = outlines.font.advancesForGlyphIndexes(glyphs);
  double w = 0;
  for (const QPointF& a : advances) w += a.x();
  if (w <= 0) return;
  const QPointF ax = (c1 - c0) / w, ay = (c0 - c3) / (kBodyAbove * kFontPixels);
  const QTransform run(ax.x(), ax.y(), ay.x(), ay.y(), c0.x(), c0.y());
  p_.setPen(Qt::NoPen);
  p_.setBrush(color);
  double x = 0;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const QPainterPath& outline = outlines.Of(glyphs[i]);
    if (!outline.isEmpty()) {
      p_.setTransform(QTransform::fromTranslate(x, 0) * run);
      p_.drawPath(outline);
    }
    x += advances[i].x();
  }
}

const QFont& Pass::FontOf(double pixels, int stretch) {
  // Kept by the thread from one picture to the next: a font let go lets Qt
  // drop its glyphs, which the next picture at this zoom would make again.
  // The sizes of a few zooms are kept.
  thread_local std::map<std::pair<int, int>, QFont> fonts;
  constexpr std::size_t kMostFonts = 256;
  const auto key = std::make_pair(static_cast<int>(std::lround(pixels * 8)), stretch);
  if (fonts.size() >= kMostFonts && !fonts.count(key)) fonts.clear();
  auto [it, added] = fonts.try_emplace(key, font_);
  if (added) {
    // Qt sizes fonts in pixels by whole ones only; a point size is
    // turned into pixels by the picture's dots per inch.
    const int dpi = p_.device() ? p_.device()->logicalDpiY() : 96;
    it->second.setPointSizeF(pixels * 72 / (dpi > 0 ? dpi : 96));
    it->second.setStretch(stretch);
  }
  return it->second;
}

void Pass::DrawMText(const RawEntity& r, const Ctx& ctx) {
  // its own tags: its columns' 10 and 11 are a direction and a place
  RawReader raw{ownTags(r.tags)};
  std::string content;
  for (const auto& tg : raw.tags)
    if (tg.code == 3) content += tg.value;
  for (const auto& tg : raw.tags)
    if (tg.code == 1) content += tg.value;
  const std::vector<std::string> lines = MTextLines(content);
  const double h = raw.Real(40, 2.5);
  if (!(h > 0)) return;
  const Point3 ins{raw.Real(10), raw.Real(20), raw.Real(30)};
  Point2 dir{std::cos(degToRad(raw.Real(50))), std::sin(degToRad(raw.Real(50)))};
  if (raw.Has(11)) {
    Point2 x{raw.Real(11), raw.Real(21)};
    double len = std::hypot(x.x, x.y);
    if (len > 0) dir = {x.x / len, x.y / len};
  }
  const Point2 up{-dir.y, dir.x};
  const int attach = std::clamp(static_cast<int>(raw.Real(71, 1)), 1, 9);
  const int col = (attach - 1) % 3, row = (attach - 1) / 3;
  const double spacing = h * 5.0 / 3.0 * raw.Real(44, 1);
  const double total = h + (lines.size() - 1) * spacing;
  const double shiftUp = row == 0 ? 0 : row == 1 ? total / 2 : total;
  QColor color = ColorOf(r, ctx);
  const QTransform& t = ctx.toScreen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const double w = textAdvanceUnits(lines[i]) * h;
    const double x0 = col == 0 ? 0 : col == 1 ? -w / 2 : -w;
    const double yBase = shiftUp - h - i * spacing;
    auto at = [&](double x, double y) {
      return Map(t, Point2{ins.x + dir.x * x + up.x * y, ins.y + dir.y * x + up.y * y});
    };
    DrawRun(QString::fromStdString(lines[i]), at(x0, yBase), at(x0 + w, yBase), at(x0, yBase + h), color,
            ctx.highlight);
  }
}

}  // namespace dravik::cad::render
