// 围墙连接检查: both ends of each selected polyline are probed; where
// another lightweight polyline passes within the probe about an end, the
// end gets a flag line.  Every examined polyline is coloured cyan, so that
// the user sees which lines were looked at.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mapcheck/poly_common.h"
#include "shell/host/automation.h"

namespace dravik::mapcheck {

// The whole command, as the menu item runs it.
void WallConnectionCheck();

namespace walls {

// Radius of the probe about an end, drawing units.
inline constexpr double kProbeRadius = 0.3;

// The first and the last vertex, at z 0; nothing for a polyline without
// vertices.  Old-style polylines are probed as well, their ends taken from
// their x, y, z vertex list.
std::optional<std::pair<host::Point3, host::Point3>> EndsOf(const poly::PolylineVertices& v);

// Whether a lightweight polyline other than `polyline` enters the probe
// about `end` (the set "text1", recreated for every end, filled by a
// crossing polygon through the probe).
bool AnotherLineAtEnd(host::Document& doc, const host::Entity& polyline, const host::Point3& end);

// The segments of every lightweight polyline a probe can find (all the
// selectable ones), read once, on a grid: an end that no other polyline's
// segment comes near cannot have another line at it, and the CAD need not
// be asked.  Near is decided on the safe side: a straight segment must
// cross the probe's box, a bulged one come within its chord's length and
// bulge of it.  The CAD's own probe decides every end that is near.
class LinesNearEnds {
 public:
  // Reads the lines ("text1" holds them afterwards).  Without them (the
  // selection failed) every end counts as near.
  explicit LinesNearEnds(host::Document& doc);
  // The number of the line of `handle` among those read; -1 for another
  // entity.
  int LineOf(const std::string& handle) const;
  // The first and the last vertex of line number `line`, as EndsOf gives
  // them; nothing for a line without vertices.
  std::optional<std::pair<host::Point3, host::Point3>> EndsOfLine(int line) const;
  // Whether a polyline other than line number `self` enters the probe of
  // radius `r` about (x, y): surely where a straight segment of a line
  // without arcs comes well inside the probe's polygon (within its
  // inscribed circle, less the rounding), so that the CAD's probe would
  // find the line too; not where no segment comes near; maybe otherwise.
  enum class Meeting { No, Maybe, Surely };
  Meeting Meets(int self, double x, double y, double r) const;
  // Meets for many probes of radius `r`, taken in the order of the cells
  // they fall in, so that neighbouring probes read the same segments while
  // they are at hand; the answers in the order of `probes`.
  struct Probe {
    int self;
    double x, y;
  };
  std::vector<Meeting> MeetsEach(const std::vector<Probe>& probes, double r) const;

 private:
  // A segment as offsets from the first end read, in single precision: a
  // sheet's lines come to hundreds of thousands of segments, and on this
  // few bytes each the segments of a cell lie close together.  The
  // rounding (2^-24 of the farthest offset at most) is added to every
  // probe's reach.
  struct Segment {
    float x0, y0, x1, y1;
    // 0 for a straight segment of a line without arcs; how far a bulged
    // one strays from its chord's box (the least above 0 for a straight
    // one of a line with arcs, which the CAD probes as an outline)
    float reach;
    std::int32_t line;
  };
  // The segments in blocks of fixed size (a large page each), made line
  // by line as the lines are read: no growing list is copied, and no line
  // is kept once its segments are made.
  static constexpr std::size_t kBlock = (std::size_t{2} << 20) / sizeof(Segment);
  const Segment& segment(std::size_t k) const { return blocks_[k / kBlock][k % kBlock]; }
  void push(const Segment& s);
  void truncate(std::size_t count) { count_ = count; }
  bool known_ = false;
  // The lines by handle, the handle's hex digits read as a number.
  static std::optional<std::uint64_t> Key(const std::string& handle);
  std::unordered_map<std::uint64_t, int> lineOf_;
  std::vector<std::optional<std::pair<host::Point3, host::Point3>>> ends_;  // by line
  std::vector<poly::LargeArray<Segment>> blocks_;
  std::size_t count_ = 0;
  double originX_ = 0, originY_ = 0, rounding_ = 0;
  // Cells of side cell_ from (x0_, y0_) (offsets from the origin), nx_ by
  // ny_; the segments of cell k are order_[start_[k] .. start_[k + 1]).
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 0, ny_ = 0;
  poly::LargeArray<std::uint32_t> start_, order_;
};

}  // namespace walls
}  // namespace dravik::mapcheck
