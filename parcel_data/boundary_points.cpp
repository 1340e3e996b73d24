/*
 * Writes boundary-point numbers, coordinates and side lengths as list text, and places labels
 * around a parcel ring. The two line builders write their coordinates through ListCoordinate but
 * take the side as finished text, so a caller runs SideText or SideLength first. RingLabelPoints
 * stands apart: it gathers all edge bearings, then moves each vertex out along its own mean
 * bearing.
 */
#include "parcel_data/boundary_points.h"

#include <cmath>

#include "platform/basic_text.h"
#include "survey/angle.h"
#include "survey/azimuth.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

std::string LabelPattern(double digitCount) {
  if (digitCount == 1) return "0";
  if (digitCount == 2) return "00";
  if (digitCount == 3) return "000";
  return "0000";
}

std::string BoundaryPointLabel(std::string_view prefix, double number, std::string_view pattern) {
  return std::string(prefix) + basic::Format(number, pattern);
}

std::optional<double> WholeStartNumber(std::string_view text) { return basic::ParseNumber(text); }

std::string ListCoordinate(double v) { return basic::Format(v, ".000"); }
std::string DrawingCoordinate(double v) { return basic::Format(v, "0.000"); }
std::string SideLength(double v) { return basic::Format(v, "#####0.00"); }

std::string SideText(bool first, double side) {
  // The test is for exactly 0: a side of 0.001 is written "0.00", not "***".
  if (first || side == 0) return "***";
  return SideLength(side);
}

std::string BoundaryPointLine(std::string_view label, double north, double east,
                              const std::optional<std::string>& side) {
  std::string line = std::string(label) + "," + ListCoordinate(north) + "," + ListCoordinate(east);
  if (side) line += "," + *side;
  return line;
}

std::string SideListRow(std::string_view label, double north, double east, std::string_view side) {
  return std::string(label) + "," + ListCoordinate(north) + "," + ListCoordinate(east) + ", S:" + std::string(side);
}

std::string ScratchNumberLine(double v) { return basic::Str(v) + " "; }

std::vector<LabelPoint> RingLabelPoints(const std::vector<double>& xs, const std::vector<double>& ys, double d) {
  const std::size_t n = std::min(xs.size(), ys.size());
  std::vector<LabelPoint> out;
  if (n == 0) return out;
  const std::size_t last = n - 1;
  using survey::kPi;

  // A[i]: bearing of the edge arriving at vertex i (the closing edge for i = 0).
  std::vector<double> a(n);
  a[0] = survey::PointAzimuthRadSigned(xs[last], ys[last], xs[0], ys[0]);
  for (std::size_t i = 1; i < n; ++i) a[i] = survey::PointAzimuthRadSigned(xs[i - 1], ys[i - 1], xs[i], ys[i]);

  // M[i] = (A[i] + A[i + 1] + π) / 2, the last vertex pairing with A[0]: the
  // plain mean of the arriving and leaving bearings, a quarter turn on.
  for (std::size_t i = 0; i < n; ++i) {
    const double leaving = i < last ? a[i + 1] : a[0];
    // A full turn more or less in one bearing shifts m by half a turn and so swaps sides; the
    // inside test below settles which side is kept.
    const double m = (a[i] + leaving + kPi) / 2;
    // Sine goes with x because bearings count from the y axis: two bearings of 90 degrees give m =
    // 180 and a label d below the vertex.
    LabelPoint p{xs[i] + d * std::sin(m), ys[i] + d * std::cos(m)};
    if (survey::PointInPolygon(static_cast<int>(last), xs, ys, p.x, p.y))
      p = {xs[i] + d * std::sin(m + kPi), ys[i] + d * std::cos(m + kPi)};
    out.push_back(p);
  }
  return out;
}

}  // namespace dravik::parcel_data
