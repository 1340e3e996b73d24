// 围墙连接检查: both ends of each selected polyline are probed; where
// another lightweight polyline passes within the probe about an end, the
// end gets a flag line.  Every examined polyline is coloured cyan, so that
// the user sees which lines were looked at.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
  enum class Meeting : std::uint8_t { No, Maybe, Surely };
  Meeting Meets(int self, double x, double y, double r) const;
  // Meets about both ends of each of `lines` (line numbers), the first end
  // and then the last of each in turn; Maybe for a line that has no ends
  // (one without vertices, or -1).  The ends are taken in the order of the
  // cells they fall in, so that neighbouring probes read the same segments
  // while they are at hand.
  std::vector<Meeting> MeetsAtEnds(const std::vector<int>& lines, double r) const;
  // Lets go of the lines' segments and their cells, which take most of
  // what was read: the ends and the line numbers stay, and every end is
  // Maybe from then on.
  void ForgetSegments();

 private:
  // The lines' vertices as offsets from the first end read, in single
  // precision: a sheet's lines come to hundreds of thousands of segments,
  // which share their vertices.  The rounding (2^-24 of the farthest offset
  // at most) is added to every probe's reach.  A line's entries are its
  // vertices in turn, its first vertex again after the last where a
  // segment closes it (a line of one vertex has it twice); in a line with
  // arcs, or one counted as its box (lower and upper corner), each
  // segment's reach follows its first vertex as an entry (reach, 0).  The
  // reach is how far a bulged segment strays from its chord's box: 0 for
  // every straight segment of a line without arcs, the least above 0 for a
  // straight one of a line with arcs, which the CAD probes as an outline.
  struct Vertex {
    float x, y;
  };
  // The entries in blocks of fixed size (a large page each), made line by
  // line as the lines are read: no growing list is copied, and no line is
  // kept once its entries are made.
  static constexpr std::size_t kBlock = (std::size_t{2} << 20) / sizeof(Vertex);
  const Vertex& vertex(std::size_t k) const { return blocks_[k / kBlock][k % kBlock]; }
  void push(Vertex v);
  // The segment whose first vertex is entry `entry` of a line whose
  // segments carry their reach or not; `entry` moves on to its last vertex,
  // the next segment's first.
  struct Segment {
    Vertex a, b;
    float reach;
  };
  Segment segmentAt(std::size_t& entry, bool carried) const {
    Segment s{vertex(entry), {}, 0};
    if (carried) s.reach = vertex(++entry).x;
    s.b = vertex(++entry);
    return s;
  }
  // Calls f(entry, carried, followed) for every segment, named by its first
  // entry, the lines from the last to the first and each line's segments
  // from its last to its first; whether the line's segments carry their
  // reach, whether the segment is followed by another of its line.
  template <class F>
  void eachSegmentBackwards(F&& f) const;
  // A segment's box, its reach about it.
  struct Box {
    double x0, y0, x1, y1;
  };
  Box boxAt(std::size_t entry, bool carried) const;
  // Reads the lines of `set`; false where one could not be read whole.
  bool read(host::SelectionSet& set);
  // Reads line number `k`, its entries after those of the lines before it;
  // false where it could not be read whole.
  bool readLine(int k, const host::Entity& line);
  // Adds the segment from (x0, y0) to (x1, y1) (offsets from the origin
  // made): its first vertex an entry where it starts its line, its reach
  // one where its line's segments carry theirs.  False for one that does
  // not come to finite numbers, or past the entries a cell can name.
  bool add(double x0, double y0, double x1, double y1, double reach, bool carried, bool first);
  void makeGrid();
  bool known_ = false;
  std::vector<poly::LargeArray<Vertex>> blocks_;
  std::size_t entries_ = 0, segments_ = 0;
  // By line: its first entry (the next line's first ends it), whether its
  // segments carry their reach, its ends.
  std::vector<std::uint32_t> firstEntry_;
  std::vector<bool> arcs_, hasEnds_;
  std::vector<std::array<double, 4>> ends_;
  // (the handle's hex digits read as a number, line), in order.
  static std::optional<std::uint64_t> Key(const std::string& handle);
  std::vector<std::pair<std::uint64_t, int>> lineOf_;
  // The origin is the first end read; farthest_ the largest offset from
  // it, lengths_ that of all the segments read but the boxes lines count
  // as.
  bool origin_ = false;
  double originX_ = 0, originY_ = 0, farthest_ = 0, rounding_ = 0, lengths_ = 0;
  // Cells of side cell_ from (x0_, y0_) (offsets from the origin), nx_ by
  // ny_; the runs of cell k are order_[start_[k] .. start_[k + 1]).  A run
  // is up to kRun segments of one line one after another that all lie in
  // the cell, named by the first one's first entry, whether the line's
  // segments carry their reach and the count less one (bits 4 up, 3, and 0
  // to 2): a line's segments lie close together, and a cell names them a
  // few at a time.  The cells take a few hundred kilobytes on a sheet, on
  // the heap: a large page apart would take 2 MB for each.
  static constexpr int kRun = 8;
  static constexpr std::size_t kMaxEntries = std::size_t{1} << 28;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 0, ny_ = 0;
  std::vector<std::uint32_t> start_, order_;
};

}  // namespace walls
}  // namespace dravik::mapcheck
