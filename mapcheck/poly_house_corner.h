// 线路连接房角检查: at the insertion point of each selected house-corner
// symbol (block references "gc013a", "gc013b", "gc013c") the entities of
// the layers "jmd" and "gxyz" that pass through that point are looked for,
// and the symbol gets one flag line for every one found.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "mapcheck/poly_common.h"
#include "shell/host/automation.h"

namespace dravik::mapcheck {

// The whole command, as the button runs it.
void HouseCornerCheck();

namespace house_corner {

// The entities of the layers "jmd" and "gxyz" through `corner`: the set
// "text1", recreated, filled by a crossing selection whose two corners are
// both the point.  The symbol itself is not excluded.
int LinesThroughCorner(const host::Point3& corner);

// The entities a corner's probe can find (every selectable one of the
// layers "jmd" and "gxyz"), read once, on a grid: a check over a sheet's
// worth of corners then asks the CAD only where these cannot tell.
//
// The CAD's probe of a single point finds a straight lightweight polyline
// where one of its segments has the point for an end, or runs through it
// (exactly, as the CAD computes it).  Read here, a segment surely has the
// point where an end is the point itself, and surely not where the point
// lies outside the segment's box or well off its line; a line of any other
// kind (arcs, a single vertex, another entity) surely not where the point
// lies outside its bounding box.  Anything else the CAD decides.
class LinesAtCorners {
 public:
  // Reads the lines ("text1" holds them afterwards).  Without them (a
  // line that could not be read) no corner is known.
  LinesAtCorners();
  // The number of lines through (x, y), when the lines read tell it.
  std::optional<int> Count(double x, double y);

 private:
  // A segment from points_[first] to points_[first + 1], or (first
  // kWhole) the bounding box of line `line`.
  struct Entry {
    std::uint32_t first;
    std::int32_t line;
  };
  static constexpr std::uint32_t kWhole = ~std::uint32_t{0};
  struct Point {
    double x, y;
  };
  struct Bounds {
    double x0, y0, x1, y1;
  };
  int col(double x) const { return std::clamp(static_cast<int>((x - x0_) / cell_), 0, nx_ - 1); }
  int row(double y) const { return std::clamp(static_cast<int>((y - y0_) / cell_), 0, ny_ - 1); }
  bool known_ = false;
  std::vector<Point> points_;        // every straight line's vertices, the first repeated after a closed one's last
  std::vector<Bounds> wholes_;       // by line: the box of a line that is not straight (padded)
  poly::LargeArray<Entry> entries_;  // (made) the cells' entries
  // Cells of side cell_ from (x0_, y0_), nx_ by ny_; cell k's entries are
  // entries_[start_[k] .. start_[k + 1]).
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, cell_ = 1;
  int nx_ = 0, ny_ = 0;
  poly::LargeArray<std::uint32_t> start_;
  std::vector<std::int32_t> hits_, unsure_;  // (reused) the lines of one corner
};

}  // namespace house_corner
}  // namespace dravik::mapcheck
