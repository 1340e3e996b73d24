#include "cad/db/entity_lwpolyline.h"

#include <algorithm>

namespace dravik::cad {

std::unique_ptr<Entity> LwPolyline::clone() const {
  auto c = std::make_unique<LwPolyline>(*this);
  c->clearIdentity();
  return c;
}

void LwPolyline::setBulge(std::size_t i, double b) {
  if (i >= points.size()) return;
  if (bulges.size() < points.size()) {
    if (b == 0) return;
    bulges.resize(points.size(), 0.0);
  }
  bulges[i] = b;
}

void LwPolyline::setWidth(std::size_t i, double s, double e) {
  if (i >= points.size()) return;
  if (startWidths.size() < points.size()) {
    if (s == 0 && e == 0) return;
    startWidths.resize(points.size(), 0.0);
    endWidths.resize(points.size(), 0.0);
  }
  startWidths[i] = s;
  endWidths[i] = e;
}

bool LwPolyline::hasBulges() const {
  return std::any_of(bulges.begin(), bulges.end(), [](double b) { return b != 0; });
}

bool LwPolyline::hasWidths() const {
  return std::any_of(startWidths.begin(), startWidths.end(), [](double b) { return b != 0; }) ||
         std::any_of(endWidths.begin(), endWidths.end(), [](double b) { return b != 0; });
}

void LwPolyline::insertVertex(std::size_t i, Point2 p) {
  if (i > points.size()) i = points.size();
  auto at = static_cast<std::ptrdiff_t>(i);
  points.insert(points.begin() + at, p);
  if (!bulges.empty()) bulges.insert(bulges.begin() + at, 0.0);
  if (!startWidths.empty()) startWidths.insert(startWidths.begin() + at, 0.0);
  if (!endWidths.empty()) endWidths.insert(endWidths.begin() + at, 0.0);
  if (!vertexIds.empty()) vertexIds.insert(vertexIds.begin() + at, 0);
}

void LwPolyline::removeVertex(std::size_t i) {
  if (i >= points.size()) return;
  auto at = static_cast<std::ptrdiff_t>(i);
  points.erase(points.begin() + at);
  if (i < bulges.size()) bulges.erase(bulges.begin() + at);
  if (i < startWidths.size()) startWidths.erase(startWidths.begin() + at);
  if (i < endWidths.size()) endWidths.erase(endWidths.begin() + at);
  if (i < vertexIds.size()) vertexIds.erase(vertexIds.begin() + at);
}

void LwPolyline::reverse() {
  // Segment i runs from vertex i to i+1 with bulge[i] and widths
  // start[i]/end[i].  Reversed, segment j = n-2-i (open) runs from old
  // vertex i+1 to i, so it takes -bulge[i] and swapped widths.  For a
  // closed polyline the closing segment (n-1 -> 0) becomes the
  // segment from new vertex n-1 (old 0) ... handled by rotating.
  std::size_t n = points.size();
  if (n < 2) return;
  std::vector<double> b(n, 0.0), s(n, 0.0), e(n, 0.0);
  bool hb = !bulges.empty(), hw = !startWidths.empty();
  std::reverse(points.begin(), points.end());
  for (std::size_t i = 0; i < n; ++i) {
    // new segment k starts at new vertex k = old vertex n-1-k and ends at
    // old vertex n-2-k: that is old segment n-2-k (for k < n-1); the new
    // closing segment (k = n-1) is the old closing segment n-1.
    std::size_t old = (i + 1 < n) ? n - 2 - i : n - 1;
    if (hb) b[i] = -bulges[old];
    if (hw) {
      s[i] = endWidths[old];
      e[i] = startWidths[old];
    }
  }
  if (hb) bulges = std::move(b);
  if (hw) {
    startWidths = std::move(s);
    endWidths = std::move(e);
  }
  if (!vertexIds.empty()) std::reverse(vertexIds.begin(), vertexIds.end());
}

}  // namespace dravik::cad
