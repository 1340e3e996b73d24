// Azimuths and point in polygon.
//
// Transcribes the shared module's azimuth procedures and its angle-sum
// point-in-polygon test, with these deliberate deviations:
//   - PointInPolygon treats a point that coincides with a vertex as on the
//     boundary.  The angle sum cannot see such a point (the bearing to the
//     vertex is 0 whatever the vertex's edges), so the old test answered
//     true on some corners of a square and false on others.
//   - Coinciding points give no azimuth (nullopt) instead of a trapped
//     division error; NaN coordinates give NaN rather than an error.
//   - Arguments are values; nothing the caller holds is changed.

#include "survey/azimuth.h"

#include <cmath>
#include <limits>
#include <string>

#include "survey/angle.h"
#include "survey/survey_error.h"

namespace dravik::survey {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// dy replaced for a target due east or west, so every pair has a quadrant.
constexpr double kTinyDy = 1e-12;

// Angular tolerance of the polygon test: an edge seen under π to within it
// holds the point; a sum below it is no turn at all.
constexpr double kTurnTolerance = 1e-10;

}  // namespace

std::optional<double> FangWeiJiao(double X1, double Y1, double X2, double Y2, int Mode) {
  const double dX = X2 - X1;
  const double dY = Y2 - Y1;
  if (std::isnan(dX) || std::isnan(dY)) return kNaN;
  if (dX == 0 && dY == 0) return std::nullopt;

  // g = arctan(dY / dX) in degrees, −90 < g < 90, placed in its quadrant.
  double azimuth;
  if (dX == 0) {
    azimuth = dY > 0 ? 90 : 270;
  } else {
    const double g = std::atan(dY / dX) * 180 / kPi;
    if (dY >= 0 && dX > 0)
      azimuth = g;
    else if (dX < 0)
      azimuth = g + 180;
    else
      azimuth = g + 360;
  }

  switch (Mode) {
    case kAzimuthDms:
      return DegreeToDms(azimuth);
    case kAzimuthRadians:
      return azimuth * kPi / 180;
    case kAzimuthDegrees:
      return azimuth;
    default:
      return 0.0;
  }
}

namespace {
// a = arctan|dx / dy|, 0 ≤ a < π/2, placed by quadrant (first rule wins);
// the north-west quadrant gives 2π − a, or −a when `signedWest`.
double QuadrantAzimuth(double X1, double Y1, double X2, double Y2, bool signedWest) {
  double dy = Y2 - Y1;
  if (dy == 0) dy = kTinyDy;
  const double dx = X2 - X1;
  const double a = std::atan(std::fabs(dx / dy));
  if (dx >= 0 && dy > 0) return a;                              // north-east
  if (dx <= 0 && dy < 0) return a + kPi;                        // south-west
  if (dx <= 0 && dy > 0) return signedWest ? -a : 2 * kPi - a;  // north-west
  if (dx >= 0 && dy < 0) return kPi - a;                        // south-east
  return kNaN;                                                  // NaN coordinates
}
}  // namespace

double PointAzimuthRad(double X1, double Y1, double X2, double Y2) { return QuadrantAzimuth(X1, Y1, X2, Y2, false); }

double PointAzimuthRadSigned(double X1, double Y1, double X2, double Y2) {
  return QuadrantAzimuth(X1, Y1, X2, Y2, true);
}

bool PointInPolygon(std::span<const double> Xs, std::span<const double> Ys, double X, double Y) {
  if (Xs.size() != Ys.size())
    throw SurveyError("多边形顶点的 X 坐标 " + std::to_string(Xs.size()) + " 个，Y 坐标 " + std::to_string(Ys.size()) +
                      " 个，应一样多");
  const std::size_t n = Xs.size();
  if (n < 2) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Xs[i] == X && Ys[i] == Y) return true;

  // Sum of the angles c under which the edges are seen from the point,
  // each c = b(j + 1) − b(j) of the bearings b to the edge's ends, brought
  // into [−π, π]; the closing edge (last vertex to vertex 0) comes last.
  const double first = PointAzimuthRad(X, Y, Xs[0], Ys[0]);
  double previous = first;
  double sum = 0;
  for (std::size_t j = 1; j <= n; ++j) {
    const double current = j < n ? PointAzimuthRad(X, Y, Xs[j], Ys[j]) : first;
    double c = current - previous;
    if (c > kPi) c = c - kPi - kPi;
    if (c < -kPi) c = c + kPi + kPi;
    if (std::fabs(std::fabs(c) - kPi) < kTurnTolerance) return true;  // on this edge
    sum += c;
    previous = current;
  }
  return std::fabs(sum) >= kTurnTolerance;
}

bool PointInPolygon(int LastIdx, std::span<const double> Xs, std::span<const double> Ys, double X, double Y) {
  if (LastIdx < 0) return false;
  const std::size_t count = static_cast<std::size_t>(LastIdx) + 1;
  if (Xs.size() < count || Ys.size() < count)
    throw SurveyError("多边形最后顶点序号 " + std::to_string(LastIdx) + " 超出坐标表（X " + std::to_string(Xs.size()) +
                      " 个，Y " + std::to_string(Ys.size()) + " 个）");
  return PointInPolygon(Xs.first(count), Ys.first(count), X, Y);
}

}  // namespace dravik::survey
