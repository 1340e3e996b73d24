/*
 * Builds the synthetic sheet in one pass, appending houses, height points with their texts,
 * contours, annotation and roads to one drawing in that order. The random values come from a
 * single generator with a fixed seed, passed on to the name maker too, so adding, dropping or
 * reordering one draw changes what is generated after it. Sizes, codes and positions are therefore
 * repeatable for a given scale.
 */
#include "bench/cass_sheet.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "cad/db/entities.h"

namespace dravik::bench {

using namespace dravik::cad;

namespace {

std::string makeName(std::mt19937& rng) {
  static const char* kParts[] = {"张", "王", "李", "家", "村", "河", "路", "桥", "山", "镇", "学", "校", "厂", "宗地"};
  std::string s;
  // Two to five parts, repeats allowed; one part has two characters, so a name runs from 2 to 10.
  int n = 2 + static_cast<int>(rng() % 4);
  for (int i = 0; i < n; ++i) s += kParts[rng() % (sizeof kParts / sizeof kParts[0])];
  return s;
}

void addSouth(Entity& e, const char* code) { e.xdata.set({XItem(1001, "SOUTH"), XItem(1000, code)}); }

}  // namespace

std::unique_ptr<Drawing> makeCassDrawing(double scale) {
  auto d = std::make_unique<Drawing>();
  std::mt19937 rng(20240601);
  const double side = kSheetSize * std::sqrt(scale);
  std::uniform_real_distribution<double> ux(0, side);
  // Rounds towards zero, so a tiny scale can leave a kind out: 1100 contours at scale 0.0005 give
  // 0.
  auto count = [scale](int n) { return static_cast<int>(n * scale); };
  for (const char* l : {"JMD", "GCD", "DGX", "DLSS", "ZJ", "KZD", "TK"}) d->addLayer(l);
  d->registerApp("SOUTH");
  d->setVariable("USERR1", 500.0);
  // houses
  for (int i = 0; i < count(36000); ++i) {
    auto p = std::make_unique<LwPolyline>();
    p->layer = "JMD";
    double x = kSheetX0 + ux(rng), y = kSheetY0 + ux(rng), w = 6 + rng() % 12, h = 5 + rng() % 9;
    double a = (rng() % 360) * kPi / 180, c = std::cos(a), s = std::sin(a);
    int nv = 4 + static_cast<int>(rng() % 4);
    for (int k = 0; k < nv; ++k) {
      double t = 2 * kPi * k / nv;
      // Corners lie on an ellipse w by h, then turn by a: w = 10, h = 6, nv = 4 give (5, 0), (0,
      // 3), (-5, 0), (0, -3) before the turn.
      double lx = w / 2 * std::cos(t), ly = h / 2 * std::sin(t);
      p->points.push_back({x + lx * c - ly * s, y + lx * s + ly * c});
    }
    p->closed = true;
    addSouth(*p, (rng() % 3) ? "141101" : "141111");
    d->add(std::move(p));
  }
  // elevation points and their texts
  for (int i = 0; i < count(30000); ++i) {
    double x = kSheetX0 + ux(rng), y = kSheetY0 + ux(rng), z = 20 + (rng() % 100000) / 1000.0;
    auto pt = std::make_unique<PointEntity>(Point3{x, y, z});
    pt->layer = "GCD";
    addSouth(*pt, "202101");
    d->add(std::move(pt));
    auto t = std::make_unique<Text>();
    t->layer = "GCD";
    t->insertion = {x + 0.5, y - 0.5, 0};
    t->height = 2;
    char buf[32];
    // The point keeps three decimals, its text two: 35.127 is written 35.13.
    std::snprintf(buf, sizeof buf, "%.2f", z);
    t->text = buf;
    addSouth(*t, "202111");
    d->add(std::move(t));
  }
  // contours
  for (int i = 0; i < count(1100); ++i) {
    auto p = std::make_unique<LwPolyline>();
    p->layer = "DGX";
    double x = kSheetX0 + ux(rng), y = kSheetY0 + ux(rng), r = 30 + rng() % 300;
    int nv = 150 + static_cast<int>(rng() % 100);
    for (int k = 0; k < nv; ++k) {
      double t = 2 * kPi * k / nv;
      // Five lobes swing the radius by a fifth either way, so r = 100 runs between 80 and 120; a
      // contour near the edge may leave the sheet.
      double rr = r * (1 + 0.2 * std::sin(5 * t));
      p->points.push_back({x + rr * std::cos(t), y + rr * std::sin(t)});
    }
    // Odd contours stay open, ending one step short of their first vertex.
    p->closed = (i % 2) == 0;
    p->elevation = 20 + i % 80;
    addSouth(*p, (i % 5) ? "201101" : "201102");
    d->add(std::move(p));
  }
  // Chinese annotation
  for (int i = 0; i < count(16000); ++i) {
    auto t = std::make_unique<Text>();
    t->layer = "ZJ";
    t->insertion = {kSheetX0 + ux(rng), kSheetY0 + ux(rng), 0};
    t->height = 3;
    t->rotation = rng() % 90;
    t->text = makeName(rng);
    t->xdata.set({XItem(1001, "GISID"), XItem(1000, "40900201")});
    d->add(std::move(t));
  }
  d->registerApp("GISID");
  // roads as lines
  for (int i = 0; i < count(6000); ++i) {
    double x = kSheetX0 + ux(rng), y = kSheetY0 + ux(rng);
    auto l = std::make_unique<Line>(Point3{x, y, 0}, Point3{x + 20, y + 7, 0});
    l->layer = "DLSS";
    addSouth(*l, "164100");
    d->add(std::move(l));
  }
  return d;
}

}  // namespace dravik::bench
