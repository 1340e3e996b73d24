#include "cass_aids/area_math.h"

#include <cmath>

#include "platform/basic_text.h"

namespace dravik::cass_aids {

namespace basic = platform::basic;

double CoordinateArea(const std::vector<double>& xy) {
  const std::size_t n = xy.size() / 2;
  if (n < 3) return 0;
  // Coordinates taken about the first vertex: the sum is the same, and
  // survey-sized coordinates (y near 2,500,000) keep their precision.
  auto x = [&](std::size_t i) { return xy[2 * (i % n)] - xy[0]; };
  auto y = [&](std::size_t i) { return xy[2 * (i % n) + 1] - xy[1]; };
  // S = Σ y_i (x_(i+1) − x_(i−1)); i − 1 taken as i + n − 1 to stay unsigned.
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) s += y(i) * (x(i + 1) - x(i + n - 1));
  return std::abs(s) / 2;
}

std::string FormulaAreaLine(int k, const std::string& separator, double area) {
  return basic::Str(k) + separator + "面积:" + basic::Format(area, "0.00") + "平方米(合" +
         basic::Format(area * kMuPerSquareMetre, "0.00") + "亩)";
}

std::string FormulaTotalLine(double total) {
  return " 总面积:" + basic::Format(total, "0.00") + "平方米(合" + basic::Format(total * kMuPerSquareMetre, "0.00") +
         "亩)";
}

}  // namespace dravik::cass_aids
