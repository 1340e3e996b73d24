#include "shell/icons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>
#include <map>

namespace dravik::shell {

namespace {

// One palette for every icon, so the row reads as one set.
const QColor kInk(0x33, 0x3d, 0x4a);
const QColor kSky(0x9c, 0xcf, 0xf2);
const QColor kHill(0x3f, 0x9e, 0x4d);
const QColor kHillDark(0x2b, 0x73, 0x38);
const QColor kSun(0xf6, 0xc3, 0x2b);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kFolder(0xf2, 0xb8, 0x46);
const QColor kFolderDark(0xd3, 0x93, 0x23);
const QColor kGreen(0x2f, 0xa8, 0x3f);
const QColor kRed(0xd9, 0x30, 0x25);
const QColor kBlue(0x25, 0x6f, 0xc9);
const QColor kBlueLight(0xb9, 0xd6, 0xf5);
const QColor kGrey(0x8a, 0x93, 0x9d);

using Painter = QPainter;

QPen Pen(const QColor& c, double w = 1.6) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A raster image: a framed landscape with sky, sun and two hills.
void Landscape(Painter& p, const QRectF& r) {
  p.setPen(Qt::NoPen);
  p.setBrush(kSky);
  p.drawRect(r);
  p.setBrush(kSun);
  const double s = r.width() * 0.2;
  p.drawEllipse(QRectF(r.right() - s * 1.5, r.top() + s * 0.5, s, s));
  QPolygonF back{{r.left(), r.bottom()},
                 {r.left() + r.width() * 0.35, r.top() + r.height() * 0.35},
                 {r.left() + r.width() * 0.7, r.bottom()}};
  p.setBrush(kHillDark);
  p.drawPolygon(back);
  QPolygonF front{{r.left() + r.width() * 0.3, r.bottom()},
                  {r.left() + r.width() * 0.65, r.top() + r.height() * 0.5},
                  {r.right(), r.bottom()}};
  p.setBrush(kHill);
  p.drawPolygon(front);
  p.setBrush(Qt::NoBrush);
  p.setPen(Pen(kInk, 1.4));
  p.drawRect(r);
}

// A badge in a corner: a filled circle with a white sign.
void Badge(Painter& p, const QPointF& c, const QColor& fill, char sign) {
  p.setPen(QPen(Qt::white, 1.2));
  p.setBrush(fill);
  p.drawEllipse(c, 6.5, 6.5);
  p.setPen(Pen(Qt::white, 2.2));
  if (sign == '+') {
    p.drawLine(QPointF(c.x() - 3.5, c.y()), QPointF(c.x() + 3.5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 3.5), QPointF(c.x(), c.y() + 3.5));
  } else if (sign == 'x') {
    p.drawLine(QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() + 3, c.y() + 3));
    p.drawLine(QPointF(c.x() + 3, c.y() - 3), QPointF(c.x() - 3, c.y() + 3));
  } else if (sign == 'v') {
    p.drawLine(QPointF(c.x() - 3.2, c.y() + 0.2), QPointF(c.x() - 0.8, c.y() + 2.8));
    p.drawLine(QPointF(c.x() - 0.8, c.y() + 2.8), QPointF(c.x() + 3.4, c.y() - 2.8));
  }
}

// A straight arrow from a to b with a filled head.
void Arrow(Painter& p, QPointF a, QPointF b, const QColor& c, double width = 2.2) {
  p.setPen(Pen(c, width));
  QLineF line(a, b);
  QLineF back(b, a);
  back.setLength(5.5);
  p.drawLine(QLineF(a, back.p2()));
  QLineF l1 = back, l2 = back;
  l1.setAngle(back.angle() + 28);
  l2.setAngle(back.angle() - 28);
  l1.setLength(7);
  l2.setLength(7);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(QPolygonF{b, l1.p2(), l2.p2()});
}

void Folder(Painter& p, const QRectF& r) {
  QPainterPath back;
  back.moveTo(r.left(), r.top() + 3);
  back.lineTo(r.left() + r.width() * 0.38, r.top() + 3);
  back.lineTo(r.left() + r.width() * 0.46, r.top() + 7);
  back.lineTo(r.right(), r.top() + 7);
  back.lineTo(r.right(), r.bottom());
  back.lineTo(r.left(), r.bottom());
  back.closeSubpath();
  p.setPen(Pen(kFolderDark, 1.2));
  p.setBrush(kFolderDark);
  p.drawPath(back);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, kFolder.lighter(115));
  g.setColorAt(1, kFolder);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(r.left(), r.top() + 10, r.width(), r.height() - 10), 1.5, 1.5);
}

// A sheet of paper with a folded corner.
void Sheet(Painter& p, const QRectF& r, const QColor& fill = kPaper) {
  QPainterPath path;
  const double fold = r.width() * 0.3;
  path.moveTo(r.topLeft());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.bottomRight());
  path.lineTo(r.bottomLeft());
  path.closeSubpath();
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(fill);
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
  p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void Magnifier(Painter& p, QPointF c, double radius, const QColor& glass = QColor(255, 255, 255, 200)) {
  p.setPen(Pen(kInk, 2.4));
  QLineF handle(c, c + QPointF(radius, radius));
  handle.setLength(radius + 9);
  p.drawLine(QLineF(handle.pointAt((radius + 1) / handle.length()), handle.p2()));
  p.setPen(Pen(kInk, 2));
  p.setBrush(glass);
  p.drawEllipse(c, radius, radius);
}

// A parallelogram layer sheet seen at an angle.
void LayerSheet(Painter& p, double y, const QColor& fill) {
  QPolygonF poly{{4, y + 5}, {16, y}, {28, y + 5}, {16, y + 10}};
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(fill);
  p.drawPolygon(poly);
}

// A small building block: an isometric cube.
void Cube(Painter& p, QPointF c, double s, const QColor& face) {
  const QPointF top(c.x(), c.y() - s), left(c.x() - s * 0.87, c.y() - s * 0.5),
      right(c.x() + s * 0.87, c.y() - s * 0.5);
  const QPointF bottom(c.x(), c.y() + s), bl(c.x() - s * 0.87, c.y() + s * 0.5), br(c.x() + s * 0.87, c.y() + s * 0.5);
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(face.lighter(130));
  p.drawPolygon(QPolygonF{top, right, c, left});
  p.setBrush(face);
  p.drawPolygon(QPolygonF{left, c, bottom, bl});
  p.setBrush(face.darker(125));
  p.drawPolygon(QPolygonF{c, right, br, bottom});
}

// A short bold label centred in r, in the pen set.
void BoldText(Painter& p, const char* family, int pixelSize, const QRectF& r, const char* text) {
  QFont f(family);
  f.setPixelSize(pixelSize);
  f.setBold(true);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, text);
}

using DrawFn = std::function<void(Painter&, bool)>;

// 选择图像所在目录：a folder holding a picture.
void ImageFolder(Painter& p, bool) {
  Folder(p, QRectF(2, 5, 28, 23));
  Landscape(p, QRectF(9, 13, 16, 11));
}

// 加入单幅图像：a picture and a plus.
void AddImage(Painter& p, bool) {
  Landscape(p, QRectF(2.5, 5.5, 23, 18));
  Badge(p, QPointF(24, 24), kGreen, '+');
}

// 图像置底层：a picture sent under the drawing's layers.
void ImageUnderLayers(Painter& p, bool) {
  LayerSheet(p, 3, kBlueLight);
  LayerSheet(p, 8, kBlueLight);
  QPolygonF base{{4, 21}, {16, 16}, {28, 21}, {16, 26}};
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(kHill);
  p.drawPolygon(base);
  Arrow(p, QPointF(27, 3), QPointF(27, 15), kRed, 2.2);
}

// 批量插入图像：a block of tiles and a plus.
void InsertImages(Painter& p, bool) {
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) Landscape(p, QRectF(2.5 + c * 12, 3.5 + r * 10, 11, 9));
  Badge(p, QPointF(24.5, 24.5), kGreen, '+');
}

// 删除图面所有图像：pictures crossed out.
void DeleteImages(Painter& p, bool) {
  Landscape(p, QRectF(7.5, 2.5, 19, 14));
  Landscape(p, QRectF(2.5, 8.5, 19, 14));
  Badge(p, QPointF(24, 24), kRed, 'x');
}

// 创建外部临时块：a selection written out to a block file.
void WriteTempBlock(Painter& p, bool) {
  p.setPen(QPen(kBlue, 1.4, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(2.5, 2.5, 15, 13));
  p.setPen(Pen(kInk, 1.3));
  p.drawLine(QPointF(5, 12), QPointF(10, 6));
  p.drawEllipse(QPointF(12.5, 10.5), 2.6, 2.6);
  Arrow(p, QPointF(12, 16), QPointF(19, 23), kGreen, 2.2);
  Cube(p, QPointF(25, 24.5), 5.5, kFolder);
}

// 插入临时块：the block file brought into the drawing.
void InsertTempBlock(Painter& p, bool) {
  Cube(p, QPointF(8, 9), 5.5, kFolder);
  Arrow(p, QPointF(12, 14), QPointF(19, 21), kGreen, 2.2);
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(kPaper);
  p.drawRect(QRectF(14.5, 17.5, 15, 12));
  p.setPen(Pen(kBlue, 1.3));
  p.drawLine(QPointF(17, 27), QPointF(22, 21));
  p.drawLine(QPointF(22, 21), QPointF(27, 26));
}

// 图层显示：stacked layers and an eye.
void LayerDisplay(Painter& p, bool) {
  LayerSheet(p, 13, kGrey.lighter(150));
  LayerSheet(p, 8, kBlueLight);
  LayerSheet(p, 3, kSun.lighter(130));
  QPainterPath eye;
  eye.moveTo(16, 25);
  eye.quadTo(23, 19, 30, 25);
  eye.quadTo(23, 31, 16, 25);
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(Qt::white);
  p.drawPath(eye);
  p.setBrush(kBlue);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(23, 25), 2.6, 2.6);
}

// 图片对齐：a picture whose two points go onto two target points.
void AlignImage(Painter& p, bool) {
  p.save();
  p.translate(11, 13);
  p.rotate(-14);
  Landscape(p, QRectF(-9, -8, 17, 13));
  p.restore();
  p.setPen(Pen(kRed, 1.6));
  for (QPointF t : {QPointF(24, 7), QPointF(27, 27)}) {
    p.drawLine(t + QPointF(-3, 0), t + QPointF(3, 0));
    p.drawLine(t + QPointF(0, -3), t + QPointF(0, 3));
  }
  Arrow(p, QPointF(13, 6), QPointF(21, 7), kBlue, 1.6);
  Arrow(p, QPointF(17, 21), QPointF(24, 26), kBlue, 1.6);
}

// 选择同编码实体：code-tagged shapes all selected by one click.
void SelectSameCode(Painter& p, bool) {
  p.setPen(Pen(kBlue, 1.6));
  p.setBrush(kBlueLight);
  p.drawRect(QRectF(3, 3, 9, 7));
  p.drawRect(QRectF(17, 5, 9, 7));
  p.drawRect(QRectF(5, 16, 9, 7));
  for (QPointF g : {QPointF(3, 3), QPointF(12, 10), QPointF(17, 5), QPointF(26, 12), QPointF(5, 16), QPointF(14, 23)}) {
    p.setPen(Pen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRect(QRectF(g.x() - 1.5, g.y() - 1.5, 3, 3));
  }
  QPolygonF cursor{{18, 15}, {18, 30}, {21.5, 26.5}, {24, 31.5}, {26.5, 30.3}, {24, 25.5}, {29, 25.5}};
  p.setPen(Pen(kInk, 1.2));
  p.setBrush(Qt::white);
  p.drawPolygon(cursor);
}

// 查看扩展属性：a magnifier over a data list.
void ViewXData(Painter& p, bool) {
  Sheet(p, QRectF(3.5, 2.5, 18, 24));
  p.setPen(Pen(kBlue, 1.5));
  for (int i = 0; i < 4; ++i) p.drawLine(QPointF(7, 11 + i * 4), QPointF(i % 2 ? 14 : 17, 11 + i * 4));
  Magnifier(p, QPointF(20, 19), 6);
}

// 文档相同位置显示：two drawings showing the same window.
void SameViewInDocuments(Painter& p, bool) {
  for (QPointF o : {QPointF(2.5, 3.5), QPointF(11.5, 11.5)}) {
    p.setPen(Pen(kInk, 1.3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(o.x(), o.y(), 18, 16));
    p.setBrush(kBlue);
    p.drawRect(QRectF(o.x(), o.y(), 18, 3.5));
    p.setPen(QPen(kRed, 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(o.x() + 5, o.y() + 7, 8, 6));
  }
}

// 合并多个DWG文件：several drawings merged into one.
void MergeDrawings(Painter& p, bool) {
  Sheet(p, QRectF(2.5, 2.5, 11, 13));
  Sheet(p, QRectF(2.5, 17.5, 11, 12));
  Arrow(p, QPointF(14, 9), QPointF(19.5, 14), kGreen, 2);
  Arrow(p, QPointF(14, 23), QPointF(19.5, 18), kGreen, 2);
  Sheet(p, QRectF(19.5, 7.5, 10.5, 17), kBlueLight);
  p.setPen(Pen(kInk, 0.9));
  BoldText(p, "DejaVu Sans", 5, QRectF(19.5, 14, 10.5, 8), "DWG");
}

// 组合消隐：lines hidden behind a masked text; right button removes masks.
void MaskBehindText(Painter& p, bool) {
  p.setPen(Pen(kGrey, 1.4));
  for (int i = 0; i < 5; ++i) p.drawLine(QPointF(2, 6 + i * 5), QPointF(30, 2 + i * 5 + 6));
  p.setPen(QPen(kBlue, 1.2, Qt::DashLine));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(6.5, 9.5, 19, 13));
  p.setPen(kInk);
  BoldText(p, "Noto Sans CJK SC", 11, QRectF(6.5, 9.5, 19, 13), "Aa");
}

// AutoCAD属性刷：a paint brush.
void PropertyBrush(Painter& p, bool) {
  p.save();
  p.translate(16, 16);
  p.rotate(40);
  p.setPen(Pen(kInk, 1.2));
  p.setBrush(QColor(0xa0, 0x6a, 0x3c));
  p.drawRoundedRect(QRectF(-2.2, -15, 4.4, 15), 1.5, 1.5);
  p.setBrush(kGrey.lighter(130));
  p.drawRect(QRectF(-4, 0, 8, 4));
  p.setBrush(kSun);
  QPainterPath bristles;
  bristles.moveTo(-4.5, 4);
  bristles.lineTo(4.5, 4);
  bristles.quadTo(5, 11, 0, 14);
  bristles.quadTo(-5, 11, -4.5, 4);
  p.drawPath(bristles);
  p.restore();
  p.setPen(Qt::NoPen);
  p.setBrush(kSun);
  p.drawEllipse(QPointF(6, 27), 4.5, 2.2);
}

// 标记图内实体：an entity marked with a flag.
void MarkEntity(Painter& p, bool) {
  p.setPen(Pen(kBlue, 1.8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(8, 23), 5.5, 5.5);
  p.setPen(Pen(kInk, 1.8));
  p.drawLine(QPointF(17, 4), QPointF(17, 30));
  QPolygonF flag{{17.5, 4}, {29, 8}, {17.5, 13}};
  p.setPen(Pen(kRed.darker(120), 1));
  p.setBrush(kRed);
  p.drawPolygon(flag);
  p.setPen(Pen(kInk, 1.4));
  p.drawLine(QPointF(13, 30), QPointF(21, 30));
}

// 地形图质量检查记录：a clipboard with checked lines.
void CheckRecord(Painter& p, bool) {
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(QColor(0xc8, 0x9b, 0x5e));
  p.drawRoundedRect(QRectF(4.5, 3.5, 23, 27), 2, 2);
  p.setBrush(kPaper);
  p.drawRect(QRectF(7.5, 7.5, 17, 21));
  p.setBrush(kGrey);
  p.drawRoundedRect(QRectF(11.5, 1.5, 9, 5), 1.5, 1.5);
  for (int i = 0; i < 3; ++i) {
    const double y = 12.5 + i * 5.5;
    p.setPen(Pen(kGreen, 1.8));
    p.drawLine(QPointF(9.5, y), QPointF(11, y + 1.6));
    p.drawLine(QPointF(11, y + 1.6), QPointF(13.5, y - 1.8));
    p.setPen(Pen(kInk, 1.3));
    p.drawLine(QPointF(15.5, y), QPointF(22, y));
  }
}

// CASS代码搜索及绘制：a magnifier on a feature code, and a pencil.
void CodeSearch(Painter& p, bool) {
  p.setPen(Pen(kInk, 1.2));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(2.5, 3.5, 21, 10), 2, 2);
  p.setPen(kBlue);
  BoldText(p, "DejaVu Sans Mono", 7, QRectF(2.5, 3.5, 21, 10), "1411");
  Magnifier(p, QPointF(11, 21), 5.5);
  p.save();
  p.translate(24, 22);
  p.rotate(45);
  p.setPen(Pen(kInk, 1));
  p.setBrush(kSun);
  p.drawRect(QRectF(-2.2, -9, 4.4, 12));
  p.setBrush(QColor(0xf0, 0xd6, 0xb0));
  p.drawPolygon(QPolygonF{{-2.2, 3}, {2.2, 3}, {0, 7.5}});
  p.restore();
}

// 其它作业功能：unfold (arrow down) or fold (arrow up) the lower panel.
void FoldPanel(Painter& p, bool unfolded) {
  p.setPen(Pen(kInk, 1.3));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(3.5, 3.5, 25, 25), 4, 4);
  p.setPen(Pen(kBlue, 3));
  p.setBrush(Qt::NoBrush);
  for (double dy : {-4.0, 4.0}) {
    const double y = 16 + dy;
    if (unfolded) {
      p.drawLine(QPointF(9.5, y + 3), QPointF(16, y - 3));
      p.drawLine(QPointF(16, y - 3), QPointF(22.5, y + 3));
    } else {
      p.drawLine(QPointF(9.5, y - 3), QPointF(16, y + 3));
      p.drawLine(QPointF(16, y + 3), QPointF(22.5, y - 3));
    }
  }
}

// Each control's icon, by the control's name.
const std::map<QString, DrawFn>& Drawings() {
  static const std::map<QString, DrawFn> drawings = {
      {"Picture1", ImageFolder},     {"Picture2", AddImage},        {"Picture3", ImageUnderLayers},
      {"Picture4", InsertImages},    {"Picture5", DeleteImages},    {"Picture6", WriteTempBlock},
      {"Picture7", InsertTempBlock}, {"Picture8", LayerDisplay},    {"Picture9", AlignImage},
      {"Picture10", SelectSameCode}, {"Picture11", ViewXData},      {"Picture14", SameViewInDocuments},
      {"Picture16", MergeDrawings},  {"Picture17", MaskBehindText}, {"Picture18", PropertyBrush},
      {"Picture19", MarkEntity},     {"Picture20", CheckRecord},    {"Picture15", CodeSearch},
      {"Picture13", FoldPanel},
  };
  return drawings;
}

void Emblem(Painter& p, const QRectF& r) {
  // A survey mark: a triangle station over crossed grid lines.
  p.setPen(Pen(QColor(0xe8, 0xed, 0xf2), 1.2));
  p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
  p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
  QPolygonF tri{{r.center().x(), r.top() + 1}, {r.right() - 1, r.bottom() - 1}, {r.left() + 1, r.bottom() - 1}};
  p.setPen(Pen(Qt::white, 1.2));
  p.setBrush(kRed);
  p.drawPolygon(tri);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.62), r.width() * 0.1, r.width() * 0.1);
}

}  // namespace

QPixmap ToolbarIcon(const QString& controlName, bool unfolded) {
  auto it = Drawings().find(controlName);
  if (it == Drawings().end()) return {};
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  it->second(p, unfolded);
  return pm;
}

QPixmap ToolbarBackground(int width, int height, int titleBandHeight) {
  QPixmap pm(width, height);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, 0, titleBandHeight);
  band.setColorAt(0, QColor(0x6b, 0x74, 0x80));
  band.setColorAt(1, QColor(0x4a, 0x52, 0x5c));
  p.fillRect(QRect(0, 0, width, titleBandHeight), band);
  p.fillRect(QRect(0, titleBandHeight, width, 1), QColor(0x36, 0x3c, 0x44));
  QLinearGradient row(0, titleBandHeight, 0, height);
  row.setColorAt(0, QColor(0xf7, 0xf8, 0xfa));
  row.setColorAt(1, Qt::white);
  p.fillRect(QRect(0, titleBandHeight + 1, width, height - titleBandHeight - 1), row);
  Emblem(p, QRectF(5, 3, titleBandHeight - 6, titleBandHeight - 6));
  return pm;
}

QPixmap PublisherLogo() {
  QPixmap pm(50, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient g(0, 0, 50, 32);
  g.setColorAt(0, QColor(0x25, 0x6f, 0xc9));
  g.setColorAt(1, QColor(0x1a, 0x4a, 0x8a));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0.5, 0.5, 49, 31), 5, 5);
  Emblem(p, QRectF(4, 6, 18, 18));
  p.setPen(Qt::white);
  BoldText(p, "DejaVu Sans", 13, QRectF(22, 0, 27, 32), "DK");
  return pm;
}

}  // namespace dravik::shell
