#include "cad/db/entity_image.h"

#include <algorithm>

namespace dravik::cad {

std::unique_ptr<Entity> Image::clone() const {
  auto c = std::make_unique<Image>(*this);
  c->clearIdentity();
  c->imageDefReactor = 0;  // the drawing makes a reactor for the copy
  return c;
}

std::vector<Point3> Image::corners() const {
  Point3 u = uVector * size.x, v = vVector * size.y;
  return {insertion, insertion + u, insertion + u + v, insertion + v};
}

std::vector<Point3> Image::boundary() const {
  if (!clipping || clipVertices.size() < 2) return corners();
  // clip vertices are pixel coordinates with y down from the top edge,
  // offset by half a pixel
  auto toWcs = [&](Point2 p) {
    double px = p.x + 0.5;
    double py = size.y - (p.y + 0.5);
    return insertion + uVector * px + vVector * py;
  };
  std::vector<Point3> out;
  if (clipType == 1 && clipVertices.size() >= 2) {
    Point2 a = clipVertices[0], b = clipVertices[1];
    out = {toWcs(a), toWcs({b.x, a.y}), toWcs(b), toWcs({a.x, b.y})};
  } else {
    for (const Point2& p : clipVertices) out.push_back(toWcs(p));
    if (out.size() > 1 && out.front() == out.back()) out.pop_back();
  }
  return out;
}

std::unique_ptr<Image> makeWipeout(const std::vector<Point2>& polygon, double z) {
  auto w = std::make_unique<Image>(true);
  if (polygon.empty()) return w;
  double x0 = polygon[0].x, y0 = polygon[0].y, x1 = x0, y1 = y0;
  for (const Point2& p : polygon) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  double wdt = std::max(x1 - x0, 1e-9), hgt = std::max(y1 - y0, 1e-9);
  w->insertion = {x0, y0, z};
  w->uVector = {wdt, 0, 0};
  w->vVector = {0, hgt, 0};
  w->size = {1, 1};
  w->displayFlags = 7;
  w->clipping = true;
  w->clipType = 2;
  // pixel coordinates: x from -0.5 at the left, y from -0.5 at the top
  for (const Point2& p : polygon) w->clipVertices.push_back({(p.x - x0) / wdt - 0.5, 0.5 - (p.y - y0) / hgt});
  if (!(polygon.front() == polygon.back())) {
    const Point2& p = polygon.front();
    w->clipVertices.push_back({(p.x - x0) / wdt - 0.5, 0.5 - (p.y - y0) / hgt});
  }
  return w;
}

}  // namespace dravik::cad
