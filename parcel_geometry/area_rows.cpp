/*
 * Formats areas and boxes as rows, and sorts and pairs the rows by parsing that text again. What
 * the user reads is therefore what is compared, including its rounding. SimilarPairs relies on the
 * order SortRows leaves, as it looks no further than the next row.
 */
#include "parcel_geometry/area_rows.h"

#include <cmath>
#include <numeric>

#include "platform/basic_text.h"
#include "shell/maimod_text.h"

namespace dravik::parcel_geometry {

namespace basic = platform::basic;

// 2.675 becomes "2.68", and 123456.78 becomes 123456.8 because a single keeps about seven digits.
std::string AreaText(double area) { return basic::CStrSingle(basic::CSng(basic::Val(basic::Format(area, "0.00")))); }

std::string AreaRow(double area, double minX, double minY, double maxX, double maxY) {
  // Padding lengthens short texts only; "1.234568E+07" stays whole and shifts the columns after
  // it.
  return shell::MaiMod::PadRight(AreaText(area), 8) + ", " + basic::Format(minX, "0") + ", " +
         basic::Format(minY, "0") + ", " + basic::Format(maxX, "0") + ", " + basic::Format(maxY, "0");
}

double RowArea(const std::string& row) { return basic::Val(shell::MaiMod::GetCommaField(row, 1)); }

void SortRows(std::vector<std::string>& rows) {
  // Each area is read once; the exchanges themselves are the ones the
  // order of equal rows depends on.
  const std::size_t n = rows.size();
  std::vector<double> area(n);
  for (std::size_t i = 0; i < n; ++i) area[i] = RowArea(rows[i]);
  std::vector<std::size_t> at(n);
  std::iota(at.begin(), at.end(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    double top = area[at[i]];
    for (std::size_t j = i + 1; j < n; ++j)
      if (top < area[at[j]]) {
        std::swap(at[i], at[j]);
        // The comparison value has to follow the exchange, or a later, smaller row could still
        // displace the new one.
        top = area[at[i]];
      }
  }
  std::vector<std::string> sorted;
  sorted.reserve(n);
  for (std::size_t k : at) sorted.push_back(std::move(rows[k]));
  rows = std::move(sorted);
}

AreaListing SimilarPairs(std::vector<std::string> rows, double limit) {
  AreaListing out;
  const std::size_t n = rows.size();
  for (std::size_t k = 0; k < n; ++k) {
    // The comparison is strict, so a limit of 0 or less yields no pair, even for equal areas.
    if (k + 1 < n && std::fabs(RowArea(rows[k]) - RowArea(rows[k + 1])) < limit) {
      auto field = [](const std::string& row, int i) { return shell::MaiMod::GetCommaField(row, i); };
      std::string marks;
      if (field(rows[k], 1) == field(rows[k + 1], 1)) marks = " ,*";
      if (field(rows[k], 2) == field(rows[k + 1], 2)) marks += ",*";
      if (field(rows[k], 3) == field(rows[k + 1], 3)) marks += ",*";
      rows[k] += marks;
      out.similar.push_back(rows[k]);
      // Row k + 1 is copied before its own turn, so it carries no marks here even if it opens the
      // next pair.
      out.similar.push_back(rows[k + 1]);
      out.similar.push_back(kPairSeparator);
    }
    out.all.push_back(rows[k]);
  }
  return out;
}

double LimitOf(const std::string& text) { return basic::Val(text); }

}  // namespace dravik::parcel_geometry
