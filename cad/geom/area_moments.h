// Areas and centroids of closed figures, summed about a point of the
// figure itself.
//
// Drawings lie in survey coordinates: x near 500,000 and y near 2,500,000,
// or x near 40,500,000 with the zone number in front.  The shoelace sum
// over raw coordinates adds products x y of 1e12 to 1e14, whose rounding
// alone is 1e-4 to 1e-2 square units: a sliver of no width measured so
// has "an area", and the same parcel a different area wherever it lies.
// Taken about a point of the figure, the products are of the figure's own
// size and the sum keeps the digits that matter.  Every area, centroid and
// "is there anything" test of the geometry goes through these.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#include "cad/db/types.h"

namespace dravik::cad {

/// Twice the signed area (positive counter-clockwise) of the polygon of n
/// corners point(0) .. point(n - 1), the closing side implied, summed about
/// its first corner.
template <class PointAt>
double twiceSignedArea(std::size_t n, const PointAt& point) {
  if (n < 3) return 0;
  const Point2 o = point(0);
  double s = 0;
  Point2 p{0, 0};  // corner 0 about itself
  for (std::size_t i = 1; i < n; ++i) {
    const Point2 q{point(i).x - o.x, point(i).y - o.y};
    s += p.x * q.y - q.x * p.y;
    p = q;
  }
  return s;  // the closing side runs back to the origin and adds nothing
}

/// Area and first moments of a figure built of pieces, all taken about one
/// point of the figure (the first corner of its first ring, say).
class AreaMoments {
 public:
  explicit AreaMoments(Point2 origin) : o_(origin) {}
  /// The triangle origin, p, q: the share of a straight side p -> q.
  void addSide(Point2 p, Point2 q) {
    const double px = p.x - o_.x, py = p.y - o_.y, qx = q.x - o_.x, qy = q.y - o_.y;
    const double c = px * qy - qx * py;
    a_ += c / 2;
    mx_ += (px + qx) * c / 6;
    my_ += (py + qy) * c / 6;
  }
  /// A piece of known signed area and centroid (a circular segment).
  void addPiece(double signedArea, Point2 centroid) {
    a_ += signedArea;
    mx_ += signedArea * (centroid.x - o_.x);
    my_ += signedArea * (centroid.y - o_.y);
  }
  double area() const { return a_; }
  /// The centroid; the origin itself for a figure of no area.
  Point2 centroid() const { return a_ == 0 ? o_ : Point2{o_.x + mx_ / a_, o_.y + my_ / a_}; }

 private:
  Point2 o_;
  double a_ = 0, mx_ = 0, my_ = 0;
};

/// The length of the closed polygon of n corners (straight sides), taken
/// as the sum of its sides' runs along x and y: never shorter than the
/// perimeter, nor longer than 1.5 times it, and without a root.
template <class PointAt>
double perimeterBound(std::size_t n, const PointAt& point) {
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 p = point(i), q = point((i + 1) % n);
    s += std::fabs(q.x - p.x) + std::fabs(q.y - p.y);
  }
  return s;
}

/// The largest |x| or |y| of n points: what their rounding is measured by.
template <class PointAt>
double farthestCoordinate(std::size_t n, const PointAt& point) {
  double m = 0;
  for (std::size_t i = 0; i < n; ++i) m = std::fmax(m, std::fmax(std::fabs(point(i).x), std::fabs(point(i).y)));
  return m;
}

/// Whether a ring of the given signed area, perimeter (or its bound) and
/// farthest coordinate (its largest |x| or |y|) is narrower than its
/// coordinates can tell: its mean width, twice the area over the
/// perimeter, within a few roundings of its farthest coordinate.  What an overlay leaves where
/// two figures only share an edge is such a ring: its corners lie on that
/// edge, each off it by its rounding.
inline bool narrowerThanRounding(double signedArea, double perimeter, double farthest) {
  constexpr double kRoundings = 8 * std::numeric_limits<double>::epsilon();
  return std::isfinite(signedArea) && 2 * std::fabs(signedArea) <= perimeter * farthest * kRoundings;
}

}  // namespace dravik::cad
