#include "mapcheck/poly_wall.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::mapcheck {

namespace walls {

std::optional<std::pair<host::Point3, host::Point3>> EndsOf(const poly::PolylineVertices& v) {
  if (v.points.empty()) return std::nullopt;
  const host::Point3& first = v.points.front();
  const host::Point3& last = v.points.back();
  return std::pair{host::Point3{first.x, first.y, 0}, host::Point3{last.x, last.y, 0}};
}

bool AnotherLineAtEnd(host::Document& doc, const host::Entity& polyline, const host::Point3& end) {
  host::SelectionSetPtr found = shell::MaiMod::NewSelectionSet("text1");
  if (!found) return false;
  const std::vector<double> probe = shell::ProbePolygon(doc.Utility(), end, kProbeRadius);
  if (probe.empty()) return false;
  host::ResumeNext step;
  const bool selected = step([&] {
    found->SelectByPolygon(host::SelectMode::CrossingPolygon, probe,
                           shell::MaiMod::BuildFilter({host::Variant(0), host::Variant(std::string("lwPOLYLINE,"))}));
  });
  if (!selected) return false;
  // The probed polyline lies in its own probe when it is a lightweight one;
  // only the others count.
  const std::string self = step.value([&] { return polyline.Handle(); }).value_or("");
  for (const auto& e : shell::Items(found))
    if (step.value([&] { return e->Handle(); }).value_or(self) != self) return true;
  return false;
}

namespace {

// Whether the segment from (x0, y0) to (x1, y1) meets the box (clipping
// the segment's parameter range to each slab in turn).
bool SegmentMeetsBox(double x0, double y0, double x1, double y1, double bx0, double by0, double bx1, double by1) {
  double t0 = 0, t1 = 1;
  const double d[2] = {x1 - x0, y1 - y0}, p[2] = {x0, y0}, lo[2] = {bx0, by0}, hi[2] = {bx1, by1};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (p[k] < lo[k] || p[k] > hi[k]) return false;
      continue;
    }
    double a = (lo[k] - p[k]) / d[k], b = (hi[k] - p[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

// Whether the segment from (x0, y0) to (x1, y1) comes within `r` of (x, y).
bool SegmentWithin(double x0, double y0, double x1, double y1, double x, double y, double r) {
  const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0.0;
  const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
  return ex * ex + ey * ey <= r * r;
}

}  // namespace

void LinesNearEnds::push(Vertex v) {
  const std::size_t block = entries_ / kBlock;
  if (block == blocks_.size()) blocks_.emplace_back(kBlock);
  blocks_[block][entries_ % kBlock] = v;
  ++entries_;
}

LinesNearEnds::LinesNearEnds(host::Document& doc) {
  host::SelectionSetPtr set = shell::MaiMod::NewSelectionSet("text1");
  if (!set) return;
  host::ResumeNext step;
  if (!step([&] {
        set->Select(host::SelectMode::All, std::nullopt, std::nullopt,
                    shell::MaiMod::BuildFilter({host::Variant(0), host::Variant(std::string("lwPOLYLINE,"))}));
      }))
    return;
  (void)doc;
  known_ = read(*set);
  std::sort(lineOf_.begin(), lineOf_.end());
  if (known_ && segments_ > 0) makeGrid();
}

bool LinesNearEnds::read(host::SelectionSet& set) {
  host::ResumeNext step;
  // The lines are taken from the set one at a time: a sheet's tens of
  // thousands of them are not held at once.
  const int lines = step.value([&] { return set.Count(); }).value_or(0);
  firstEntry_.assign(static_cast<std::size_t>(lines) + 1, 0);
  arcs_.assign(lines, false);
  hasEnds_.assign(lines, false);
  ends_.resize(lines);
  lineOf_.reserve(lines);
  for (int k = 0; k < lines; ++k) {
    // (an entity gone from the drawing is no line)
    if (const auto line = step.value([&] { return set.Item(k); }); line && *line && !readLine(k, **line)) return false;
    firstEntry_[k + 1] = static_cast<std::uint32_t>(entries_);
  }
  // Each single-precision offset lies within 2^-24 of its own size of the
  // exact one.
  rounding_ = std::ldexp(farthest_, -22);
  return true;
}

bool LinesNearEnds::add(double x0, double y0, double x1, double y1, double reach, bool carried, bool first) {
  const Vertex a{static_cast<float>(x0 - originX_), static_cast<float>(y0 - originY_)};
  const Vertex b{static_cast<float>(x1 - originX_), static_cast<float>(y1 - originY_)};
  float r = static_cast<float>(reach);
  if (r < reach) r = std::nextafter(r, HUGE_VALF);
  if (!std::isfinite(a.x + a.y + b.x + b.y + r) || entries_ + 3 > kMaxEntries) return false;
  farthest_ = std::max(
      {farthest_, std::fabs(double{a.x}), std::fabs(double{a.y}), std::fabs(double{b.x}), std::fabs(double{b.y})});
  if (first) push(a);
  if (carried) push({r, 0});
  push(b);
  ++segments_;
  return true;
}

bool LinesNearEnds::readLine(int k, const host::Entity& line) {
  host::ResumeNext step;
  const auto handle = step.value([&] { return line.Handle(); });
  const auto xy = step.value([&] { return line.Coordinates(); });
  const auto closed = step.value([&] { return line.Closed(); });
  const auto bulges = step.value([&] { return line.Bulges(); });
  host::Point3 lower, upper;
  // A line that cannot be read whole may be anywhere: every end is near.
  if (!handle || !xy || !closed || !bulges || bulges->size() != xy->size() / 2 ||
      !step([&] { line.GetBoundingBox(lower, upper); }))
    return false;
  if (const auto key = Key(*handle)) lineOf_.emplace_back(*key, k);
  const std::size_t n = xy->size() / 2;
  if (n > 0) {
    const std::size_t last = (n - 1) * 2;
    ends_[k] = {(*xy)[0], (*xy)[1], (*xy)[last], (*xy)[last + 1]};
    hasEnds_[k] = true;
    if (!origin_) {
      originX_ = (*xy)[0], originY_ = (*xy)[1];
      origin_ = true;
    }
  }
  // Vertices in the plane of the line's own coordinates (a mirrored one)
  // are not where its box says: the line counts as its box.
  const double slack =
      1e-6 * std::max({1.0, std::fabs(lower.x), std::fabs(lower.y), std::fabs(upper.x), std::fabs(upper.y)});
  auto outside = [&](double x0, double y0, double x1, double y1) {
    return std::min(x0, x1) < lower.x - slack || std::max(x0, x1) > upper.x + slack ||
           std::min(y0, y1) < lower.y - slack || std::max(y0, y1) > upper.y + slack;
  };
  const std::size_t firstSegment = segments_;
  const bool straight = std::all_of(bulges->begin(), bulges->end(), [](double b) { return b == 0; });
  bool carried = !straight;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = i + 1 < n ? i + 1 : 0;
    if (j == 0 && (!*closed || n == 1) && n > 1) break;
    const double x0 = (*xy)[2 * i], y0 = (*xy)[2 * i + 1], x1 = (*xy)[2 * j], y1 = (*xy)[2 * j + 1];
    const double length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    const double bulge = (*bulges)[i];
    const double reach = bulge != 0 ? length * (1 + std::fabs(bulge)) / 2
                         : straight ? 0
                                    : std::numeric_limits<float>::min();
    if (!std::isfinite(reach + x0 + y0 + x1 + y1)) return false;
    if (outside(x0, y0, x1, y1)) {
      entries_ = firstEntry_[k];
      segments_ = firstSegment;
      carried = true;
      if (!add(lower.x, lower.y, upper.x, upper.y, std::hypot(upper.x - lower.x, upper.y - lower.y), true, true))
        return false;
      break;
    }
    if (!add(x0, y0, x1, y1, reach, carried, i == 0)) return false;
    lengths_ += length;
  }
  arcs_[k] = carried;
  return true;
}

template <class F>
void LinesNearEnds::eachSegmentBackwards(F&& f) const {
  for (std::size_t line = firstEntry_.size() - 1; line-- > 0;) {
    const std::size_t from = firstEntry_[line], to = firstEntry_[line + 1];
    const bool carried = arcs_[line];
    const std::size_t stride = carried ? 2 : 1;
    // `end` just past each segment's last vertex (none in a line of no
    // entries)
    for (std::size_t end = to; end >= from + 1 + stride; end -= stride) f(end - 1 - stride, carried, end < to);
  }
}

LinesNearEnds::Box LinesNearEnds::boxAt(std::size_t entry, bool carried) const {
  const Segment s = segmentAt(entry, carried);
  return {std::min(s.a.x, s.b.x) - double{s.reach}, std::min(s.a.y, s.b.y) - double{s.reach},
          std::max(s.a.x, s.b.x) + double{s.reach}, std::max(s.a.y, s.b.y) + double{s.reach}};
}

void LinesNearEnds::makeGrid() {
  Box all{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  eachSegmentBackwards([&](std::size_t entry, bool carried, bool) {
    const Box box = boxAt(entry, carried);
    all = {std::min(all.x0, box.x0), std::min(all.y0, box.y0), std::max(all.x1, box.x1), std::max(all.y1, box.y1)};
  });
  // Cells about twice as long as a segment, at most 2048 a side and no
  // more than a quarter as many cells as segments: a cell names a line's
  // segments in it a run at a time, so that a larger cell takes few more
  // names, at the cost of a few more segments tested by each probe.
  constexpr int kMaxSide = 2048;
  const double count = static_cast<double>(segments_), width = all.x1 - all.x0, height = all.y1 - all.y0;
  cell_ = 2 * std::max({lengths_ / count, std::sqrt(width * height / count), width / kMaxSide / 2,
                        height / kMaxSide / 2, 1e-6});
  x0_ = all.x0, y0_ = all.y0;
  nx_ = std::min(kMaxSide, static_cast<int>(width / cell_) + 1);
  ny_ = std::min(kMaxSide, static_cast<int>(height / cell_) + 1);
  auto col = [&](double x) { return std::clamp(static_cast<int>((x - x0_) / cell_), 0, nx_ - 1); };
  auto row = [&](double y) { return std::clamp(static_cast<int>((y - y0_) / cell_), 0, ny_ - 1); };
  struct Cells {
    int i0, i1, j0, j1;
    bool has(int i, int j) const { return i >= i0 && i <= i1 && j >= j0 && j <= j1; }
  };
  // Each segment's cells, in both passes below, every line's segments from
  // its last back to its first: in a cell that the segment after it in its
  // line lies in too, a segment joins that one's run (up to kRun segments).
  // First the runs of each cell are counted, then laid down from the
  // cell's end towards its start, a run named anew by each segment that
  // joins it.
  auto eachCell = [&](auto&& f) {
    Cells next{};
    eachSegmentBackwards([&](std::size_t entry, bool carried, bool followed) {
      const Box box = boxAt(entry, carried);
      const Cells here{col(box.x0), col(box.x1), row(box.y0), row(box.y1)};
      for (int j = here.j0; j <= here.j1; ++j)
        for (int i = here.i0; i <= here.i1; ++i)
          f(static_cast<std::size_t>(j) * nx_ + i, entry, carried, followed && next.has(i, j));
      next = here;
    });
  };
  const std::size_t cells = static_cast<std::size_t>(nx_) * ny_;
  start_.assign(cells + 1, 0);
  {
    std::vector<std::uint8_t> open(cells);  // the length of the run each cell has open
    eachCell([&](std::size_t c, std::size_t, bool, bool joins) {
      if (joins && open[c] < kRun) {
        ++open[c];
      } else {
        open[c] = 1;
        ++start_[c];
      }
    });
  }
  for (std::size_t c = 1; c < cells; ++c) start_[c] += start_[c - 1];
  start_[cells] = start_[cells - 1];
  order_.resize(start_[cells]);
  eachCell([&](std::size_t c, std::size_t entry, bool carried, bool joins) {
    const auto named = static_cast<std::uint32_t>(entry << 4 | (carried ? 8 : 0));
    if (joins && (order_[start_[c]] & 7) + 1 < kRun)
      order_[start_[c]] = named | ((order_[start_[c]] & 7) + 1);
    else
      order_[--start_[c]] = named;
  });
}

std::optional<std::uint64_t> LinesNearEnds::Key(const std::string& handle) {
  std::uint64_t key = 0;
  const char* end = handle.data() + handle.size();
  const auto [at, err] = std::from_chars(handle.data(), end, key, 16);
  if (handle.empty() || err != std::errc() || at != end) return std::nullopt;
  return key;
}

std::optional<std::pair<host::Point3, host::Point3>> LinesNearEnds::EndsOfLine(int line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= hasEnds_.size() || !hasEnds_[line]) return std::nullopt;
  const auto& e = ends_[static_cast<std::size_t>(line)];
  return std::pair{host::Point3{e[0], e[1], 0}, host::Point3{e[2], e[3], 0}};
}

int LinesNearEnds::LineOf(const std::string& handle) const {
  const auto key = Key(handle);
  if (!key) return -1;
  // the first line read of a key read twice, as the first is found
  const auto [from, to] = std::equal_range(lineOf_.begin(), lineOf_.end(), std::pair{*key, 0},
                                           [](const auto& a, const auto& b) { return a.first < b.first; });
  return from == to ? -1 : from->second;
}

LinesNearEnds::Meeting LinesNearEnds::Meets(int self, double x, double y, double r) const {
  if (!known_) return Meeting::Maybe;
  if (segments_ == 0) return Meeting::No;
  // The probe's corners stray from its circle by a rounding at most.
  const double slack = 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
  const double reach = r * (1 + 1e-9) + slack + rounding_;
  // The probe's twelve sides each span 30 degrees, the last a little more
  // (shell::ProbePolygon): none comes nearer its centre than
  // r cos(15.1 degrees).  A segment read within that, less the rounding of
  // both its ends, has a point inside the probe.
  const double inside = r * 0.965 - slack - 2 * rounding_;
  const double qx = x - originX_, qy = y - originY_;
  const double bx0 = qx - reach, by0 = qy - reach, bx1 = qx + reach, by1 = qy + reach;
  if (!(bx1 >= x0_ && by1 >= y0_ && bx0 <= x0_ + nx_ * cell_ && by0 <= y0_ + ny_ * cell_)) return Meeting::No;
  auto cell = [&](double v, double from, int n) {
    return static_cast<int>(std::clamp((v - from) / cell_, 0.0, static_cast<double>(n - 1)));
  };
  const int i0 = cell(bx0, x0_, nx_), i1 = cell(bx1, x0_, nx_);
  const int j0 = cell(by0, y0_, ny_), j1 = cell(by1, y0_, ny_);
  // The entries of line `self`, whose runs are passed over.
  const bool read = self >= 0 && static_cast<std::size_t>(self) + 1 < firstEntry_.size();
  const std::size_t selfFrom = read ? firstEntry_[self] : 0, selfTo = read ? firstEntry_[self + 1] : 0;
  Meeting found = Meeting::No;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const std::size_t c = static_cast<std::size_t>(j) * nx_ + i;
      for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
        const std::uint32_t run = order_[k];
        std::size_t entry = run >> 4;
        if (entry >= selfFrom && entry < selfTo) continue;
        for (std::uint32_t n = (run & 7) + 1; n > 0; --n) {
          const Segment s = segmentAt(entry, run & 8);
          if (s.reach == 0) {
            // The probe is a polygon on the circle of radius r: a straight
            // segment that meets it comes within r of the centre.
            if (inside > 0 && SegmentWithin(s.a.x, s.a.y, s.b.x, s.b.y, qx, qy, inside)) return Meeting::Surely;
            if (SegmentWithin(s.a.x, s.a.y, s.b.x, s.b.y, qx, qy, reach)) found = Meeting::Maybe;
          } else if (SegmentMeetsBox(s.a.x, s.a.y, s.b.x, s.b.y, bx0 - s.reach, by0 - s.reach, bx1 + s.reach,
                                     by1 + s.reach)) {
            found = Meeting::Maybe;
          }
        }
      }
    }
  return found;
}

void LinesNearEnds::ForgetSegments() {
  known_ = false;
  std::vector<poly::LargeArray<Vertex>>().swap(blocks_);
  std::vector<std::uint32_t>().swap(start_);
  std::vector<std::uint32_t>().swap(order_);
  std::vector<std::uint32_t>().swap(firstEntry_);
  std::vector<bool>().swap(arcs_);
}

std::vector<LinesNearEnds::Meeting> LinesNearEnds::MeetsAtEnds(const std::vector<int>& lines, double r) const {
  std::vector<Meeting> meetings(2 * lines.size(), Meeting::Maybe);
  // The end's place in `meetings` under its cell, in one number.
  std::vector<std::uint64_t> byCell;
  byCell.reserve(meetings.size());
  for (std::size_t k = 0; k < meetings.size(); ++k) {
    const auto ends = EndsOfLine(lines[k / 2]);
    if (!ends) continue;
    const host::Point3& end = k % 2 == 0 ? ends->first : ends->second;
    const double i = (end.x - originX_ - x0_) / cell_, j = (end.y - originY_ - y0_) / cell_;
    std::uint64_t cell = 0;
    if (known_ && segments_ > 0 && std::isfinite(i) && std::isfinite(j))
      cell = static_cast<std::uint64_t>(std::clamp(j, 0.0, ny_ - 1.0)) * nx_ +
             static_cast<std::uint64_t>(std::clamp(i, 0.0, nx_ - 1.0));
    byCell.push_back(cell << 32 | k);
  }
  std::sort(byCell.begin(), byCell.end());
  for (const std::uint64_t e : byCell) {
    const std::size_t k = e & 0xffffffff;
    const auto& ends = ends_[static_cast<std::size_t>(lines[k / 2])];
    meetings[k] = Meets(lines[k / 2], ends[k % 2 * 2], ends[k % 2 * 2 + 1], r);
  }
  return meetings;
}

}  // namespace walls

namespace {

// The ends of the selection's lines that get a flag, in the order of the
// selection.
std::vector<host::Point3> EndsToFlag(host::Document& doc, const host::SelectionSetPtr& set) {
  const int selected = shell::CountOf(set);
  // The lines a probe can find do not change while the check runs: its
  // flags are old-style polylines, and colours move nothing.  Reading them
  // all costs a few probes' worth for every entity of the drawing, so it
  // is done only for a selection large beside the drawing.
  constexpr int kEntitiesPerSelected = 16;
  host::ResumeNext count;
  const int entities = count.value([&] { return doc.ModelSpace()->Count(); }).value_or(0);
  std::optional<walls::LinesNearEnds> near;
  if (selected > 0 && static_cast<long>(selected) * kEntitiesPerSelected >= entities) near.emplace(doc);

  // The flags are drawn once every end has been probed, in the same order:
  // a flag the drawing takes between two probes is put into its index by
  // the next one, which a crowded sheet's thousands of flags, each up from
  // the x axis, made slower.  A probe never finds a flag (an old-style
  // polyline), so none of them could change what a later probe finds.
  std::vector<host::Point3> flags;
  // What the lines read say of each end is found before the first probe,
  // the ends of the lines read in the order of their grid's cells (in the
  // order of the selection, each end's segments would have to be brought
  // from memory afresh), and then the lines' segments are let go: a
  // sheet's take megabytes, and the CAD's probes may pack its index afresh
  // meanwhile.  Neither colours nor probes move a line.
  using Meeting = walls::LinesNearEnds::Meeting;
  std::vector<int> selves(static_cast<std::size_t>(selected), -1);
  std::vector<Meeting> meetings;
  if (near) {
    // A selected line not among those read (an old-style polyline, a flag
    // of an earlier check among them) might be the segment found: the CAD
    // tells it from the others, unless no segment comes near.
    std::vector<std::size_t> spared;  // ends (2k, 2k + 1) of lines not read that no segment comes near
    for (int k = 0; k < selected; ++k) {
      host::ResumeNext step;
      const auto e = step.value([&] { return set->Item(k); });
      if (!e || !*e) continue;
      selves[k] = near->LineOf(step.value([&] { return (*e)->Handle(); }).value_or(""));
      if (selves[k] >= 0) continue;
      const auto vertices = poly::ReadVertices(**e);
      const auto ends = vertices ? walls::EndsOf(*vertices) : std::nullopt;
      if (!ends) continue;
      for (int side = 0; side < 2; ++side) {
        const host::Point3& end = side == 0 ? ends->first : ends->second;
        if (near->Meets(-1, end.x, end.y, walls::kProbeRadius) == Meeting::No)
          spared.push_back(static_cast<std::size_t>(2 * k + side));
      }
    }
    meetings = near->MeetsAtEnds(selves, walls::kProbeRadius);  // Maybe at every end of a line not read
    for (const std::size_t end : spared) meetings[end] = Meeting::No;
    near->ForgetSegments();
  }
  poly::WalkWithProgress(set, [&](int k, const host::EntityPtr& pl) {
    host::ResumeNext step;
    // A line read for the probes has its ends at hand.
    const int self = k < selected ? selves[k] : -1;
    std::optional<std::pair<host::Point3, host::Point3>> ends;
    if (self >= 0) {
      ends = near->EndsOfLine(self);
    } else {
      const auto vertices = poly::ReadVertices(*pl);
      if (!vertices) return;  // a mesh has no ends to probe
      ends = walls::EndsOf(*vertices);
    }
    step([&] { pl->SetColor(4); });
    if (!ends) return;
    for (int side = 0; side < 2; ++side) {
      const host::Point3& end = side == 0 ? ends->first : ends->second;
      const Meeting meeting = near && k < selected ? meetings[2 * k + side] : Meeting::Maybe;
      if (meeting == Meeting::Surely || (meeting == Meeting::Maybe && walls::AnotherLineAtEnd(doc, *pl, end)))
        flags.push_back(end);
    }
  });
  // Stopped by the user, the ends probed keep their flags.
  return flags;
}

}  // namespace

void WallConnectionCheck() {
  // Connect; without a running CAD the connect box ends the command.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;
  host::SelectionSetPtr set =
      shell::SelectOnScreenSet("text", shell::Filter(0, std::string("lwPOLYLINE,LWPOLYLINE,polyline")));
  // The lines read for the probes are let go before the flags are drawn.
  for (const host::Point3& end : EndsToFlag(*doc, set)) shell::AddFlagLine(*doc, end.x, end.y);
  // No count, message or regeneration follows; the view is left as it was.
}

}  // namespace dravik::mapcheck
