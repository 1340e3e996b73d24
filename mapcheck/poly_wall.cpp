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

void LinesNearEnds::push(const Segment& s) {
  const std::size_t block = count_ / kBlock;
  if (block == blocks_.size()) blocks_.emplace_back(kBlock);
  blocks_[block][count_ % kBlock] = s;
  ++count_;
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
  const host::Entities lines = shell::Items(set);
  lineOf_.reserve(lines.size());
  ends_.resize(lines.size());
  bool origin = false;
  double farthest = 0, lengths = 0;
  // A segment from (x0, y0) to (x1, y1) as offsets from the origin; false
  // for one that does not come to finite numbers.
  auto add = [&](double x0, double y0, double x1, double y1, double reach, int line) {
    Segment s{static_cast<float>(x0 - originX_), static_cast<float>(y0 - originY_), static_cast<float>(x1 - originX_),
              static_cast<float>(y1 - originY_), static_cast<float>(reach),         line};
    if (s.reach < reach) s.reach = std::nextafter(s.reach, HUGE_VALF);
    if (!std::isfinite(s.x0 + s.y0 + s.x1 + s.y1 + s.reach)) return false;
    farthest = std::max(
        {farthest, std::fabs(double{s.x0}), std::fabs(double{s.y0}), std::fabs(double{s.x1}), std::fabs(double{s.y1})});
    push(s);
    return true;
  };
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto& line = lines[k];
    const auto handle = step.value([&] { return line->Handle(); });
    const auto xy = step.value([&] { return line->Coordinates(); });
    const auto closed = step.value([&] { return line->Closed(); });
    const auto bulges = step.value([&] { return line->Bulges(); });
    host::Point3 lower, upper;
    // A line that cannot be read whole may be anywhere: every end is near.
    if (!handle || !xy || !closed || !bulges || bulges->size() != xy->size() / 2 ||
        !step([&] { line->GetBoundingBox(lower, upper); }))
      return;
    if (const auto key = Key(*handle)) lineOf_.emplace(*key, static_cast<int>(k));
    const int index = static_cast<int>(k);
    const std::size_t n = xy->size() / 2;
    if (n == 0) continue;
    const std::size_t last = (n - 1) * 2;
    ends_[k] = std::pair{host::Point3{(*xy)[0], (*xy)[1], 0}, host::Point3{(*xy)[last], (*xy)[last + 1], 0}};
    if (!origin) {
      originX_ = (*xy)[0], originY_ = (*xy)[1];
      origin = true;
    }
    // Vertices in the plane of the line's own coordinates (a mirrored one)
    // are not where its box says: the line counts as its box.
    const double slack =
        1e-6 * std::max({1.0, std::fabs(lower.x), std::fabs(lower.y), std::fabs(upper.x), std::fabs(upper.y)});
    auto outside = [&](double x0, double y0, double x1, double y1) {
      return std::min(x0, x1) < lower.x - slack || std::max(x0, x1) > upper.x + slack ||
             std::min(y0, y1) < lower.y - slack || std::max(y0, y1) > upper.y + slack;
    };
    const std::size_t first = count_;
    const bool straight = std::all_of(bulges->begin(), bulges->end(), [](double b) { return b == 0; });
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = i + 1 < n ? i + 1 : 0;
      if (j == 0 && (!*closed || n == 1) && n > 1) break;
      const double x0 = (*xy)[2 * i], y0 = (*xy)[2 * i + 1], x1 = (*xy)[2 * j], y1 = (*xy)[2 * j + 1];
      const double length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
      const double bulge = (*bulges)[i];
      const double reach = bulge != 0 ? length * (1 + std::fabs(bulge)) / 2
                           : straight ? 0
                                      : std::numeric_limits<float>::min();
      if (!std::isfinite(reach + x0 + y0 + x1 + y1)) return;
      if (outside(x0, y0, x1, y1)) {
        truncate(first);
        if (!add(lower.x, lower.y, upper.x, upper.y, std::hypot(upper.x - lower.x, upper.y - lower.y), index)) return;
        break;
      }
      if (!add(x0, y0, x1, y1, reach, index)) return;
      lengths += length;
    }
  }
  known_ = true;
  if (count_ == 0) return;
  // Each single-precision offset lies within 2^-24 of its own size of the
  // exact one.
  rounding_ = std::ldexp(farthest, -22);
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (std::size_t k = 0; k < count_; ++k) {
    const Segment& s = segment(k);
    minX = std::min({minX, s.x0 - double{s.reach}, s.x1 - double{s.reach}});
    minY = std::min({minY, s.y0 - double{s.reach}, s.y1 - double{s.reach}});
    maxX = std::max({maxX, s.x0 + double{s.reach}, s.x1 + double{s.reach}});
    maxY = std::max({maxY, s.y0 + double{s.reach}, s.y1 + double{s.reach}});
  }
  // Cells about as long as a segment, at most 2048 a side and no more
  // cells than segments: a fresh page of the cells' counts costs as much as
  // the probes of a few ends, and most cells of a sheet are empty.
  constexpr int kMaxSide = 2048;
  const double perSegment = std::sqrt((maxX - minX) * (maxY - minY) / static_cast<double>(count_));
  cell_ = std::max(
      {lengths / static_cast<double>(count_), perSegment, (maxX - minX) / kMaxSide, (maxY - minY) / kMaxSide, 1e-6});
  x0_ = minX, y0_ = minY;
  nx_ = std::min(kMaxSide, static_cast<int>((maxX - minX) / cell_) + 1);
  ny_ = std::min(kMaxSide, static_cast<int>((maxY - minY) / cell_) + 1);
  auto col = [&](double x) { return std::clamp(static_cast<int>((x - x0_) / cell_), 0, nx_ - 1); };
  auto row = [&](double y) { return std::clamp(static_cast<int>((y - y0_) / cell_), 0, ny_ - 1); };
  // Each segment's cells, in both passes below: first counted, then the
  // segments laid down from each cell's end towards its start.
  auto eachCell = [&](const Segment& s, auto&& f) {
    const int i0 = col(std::min(s.x0, s.x1) - double{s.reach}), i1 = col(std::max(s.x0, s.x1) + double{s.reach});
    const int j0 = row(std::min(s.y0, s.y1) - double{s.reach}), j1 = row(std::max(s.y0, s.y1) + double{s.reach});
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) f(static_cast<std::size_t>(j) * nx_ + i);
  };
  const std::size_t cells = static_cast<std::size_t>(nx_) * ny_;
  start_ = poly::LargeArray<std::uint32_t>(cells + 1);
  std::fill_n(&start_[0], cells + 1, 0);
  for (std::size_t k = 0; k < count_; ++k) eachCell(segment(k), [&](std::size_t c) { ++start_[c]; });
  for (std::size_t c = 1; c < cells; ++c) start_[c] += start_[c - 1];
  start_[cells] = start_[cells - 1];
  order_ = poly::LargeArray<std::uint32_t>(start_[cells]);
  for (std::size_t k = count_; k-- > 0;)
    eachCell(segment(k), [&](std::size_t c) { order_[--start_[c]] = static_cast<std::uint32_t>(k); });
}

std::optional<std::uint64_t> LinesNearEnds::Key(const std::string& handle) {
  std::uint64_t key = 0;
  const char* end = handle.data() + handle.size();
  const auto [at, err] = std::from_chars(handle.data(), end, key, 16);
  if (handle.empty() || err != std::errc() || at != end) return std::nullopt;
  return key;
}

std::optional<std::pair<host::Point3, host::Point3>> LinesNearEnds::EndsOfLine(int line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= ends_.size()) return std::nullopt;
  return ends_[static_cast<std::size_t>(line)];
}

int LinesNearEnds::LineOf(const std::string& handle) const {
  const auto key = Key(handle);
  if (!key) return -1;
  const auto it = lineOf_.find(*key);
  return it == lineOf_.end() ? -1 : it->second;
}

LinesNearEnds::Meeting LinesNearEnds::Meets(int self, double x, double y, double r) const {
  if (!known_) return Meeting::Maybe;
  if (count_ == 0) return Meeting::No;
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
  Meeting found = Meeting::No;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const std::size_t c = static_cast<std::size_t>(j) * nx_ + i;
      for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
        const Segment& s = segment(order_[k]);
        if (s.line == self) continue;
        if (s.reach == 0) {
          // The probe is a polygon on the circle of radius r: a straight
          // segment that meets it comes within r of the centre.
          if (inside > 0 && SegmentWithin(s.x0, s.y0, s.x1, s.y1, qx, qy, inside)) return Meeting::Surely;
          if (SegmentWithin(s.x0, s.y0, s.x1, s.y1, qx, qy, reach)) found = Meeting::Maybe;
        } else if (SegmentMeetsBox(s.x0, s.y0, s.x1, s.y1, bx0 - s.reach, by0 - s.reach, bx1 + s.reach,
                                   by1 + s.reach)) {
          found = Meeting::Maybe;
        }
      }
    }
  return found;
}

std::vector<LinesNearEnds::Meeting> LinesNearEnds::MeetsEach(const std::vector<Probe>& probes, double r) const {
  std::vector<std::pair<std::size_t, std::size_t>> byCell(probes.size());  // (cell, probe)
  for (std::size_t k = 0; k < probes.size(); ++k) {
    const double i = (probes[k].x - originX_ - x0_) / cell_, j = (probes[k].y - originY_ - y0_) / cell_;
    std::size_t cell = 0;
    if (known_ && count_ > 0 && std::isfinite(i) && std::isfinite(j))
      cell = static_cast<std::size_t>(std::clamp(j, 0.0, ny_ - 1.0)) * nx_ +
             static_cast<std::size_t>(std::clamp(i, 0.0, nx_ - 1.0));
    byCell[k] = {cell, k};
  }
  std::sort(byCell.begin(), byCell.end());
  std::vector<Meeting> meetings(probes.size());
  for (const auto& [cell, k] : byCell) meetings[k] = Meets(probes[k].self, probes[k].x, probes[k].y, r);
  return meetings;
}

}  // namespace walls

void WallConnectionCheck() {
  // Connect; without a running CAD the connect box ends the command.
  if (!host::ConnectPreamble()) return;
  host::DocumentPtr doc = shell::ActiveDocumentOrNotice();
  if (!doc) return;
  host::SelectionSetPtr set =
      shell::SelectOnScreenSet("text", shell::Filter(0, std::string("lwPOLYLINE,LWPOLYLINE,polyline")));
  const host::Entities selected = shell::Items(set);
  // The lines a probe can find do not change while the check runs: its
  // flags are old-style polylines, and colours move nothing.  Reading them
  // all costs a few probes' worth for every entity of the drawing, so it
  // is done only for a selection large beside the drawing.
  constexpr int kEntitiesPerSelected = 16;
  host::ResumeNext count;
  const int entities = count.value([&] { return doc->ModelSpace()->Count(); }).value_or(0);
  std::optional<walls::LinesNearEnds> near;
  if (!selected.empty() && static_cast<long>(selected.size()) * kEntitiesPerSelected >= entities) near.emplace(*doc);

  // The flags are drawn once every end has been probed, in the same order:
  // a flag the drawing takes between two probes is put into its index by
  // the next one, which a crowded sheet's thousands of flags, each up from
  // the x axis, made slower.  A probe never finds a flag (an old-style
  // polyline), so none of them could change what a later probe finds.
  std::vector<host::Point3> flags;
  // The ends of the lines read are looked up on their grid first, in the
  // order of its cells: in the order of the selection, each end's
  // segments would have to be brought from memory afresh.
  using Meeting = walls::LinesNearEnds::Meeting;
  std::vector<int> selves(selected.size(), -1);
  std::vector<Meeting> meetings;
  if (near) {
    std::vector<walls::LinesNearEnds::Probe> probes;
    probes.reserve(2 * selected.size());
    for (std::size_t k = 0; k < selected.size(); ++k) {
      host::ResumeNext step;
      selves[k] = near->LineOf(step.value([&] { return selected[k]->Handle(); }).value_or(""));
      const auto ends = near->EndsOfLine(selves[k]);
      for (const host::Point3& end : {ends ? ends->first : host::Point3{}, ends ? ends->second : host::Point3{}})
        probes.push_back({selves[k], end.x, end.y});
    }
    meetings = near->MeetsEach(probes, walls::kProbeRadius);
  }
  std::size_t visited = 0;
  poly::WalkWithProgress(selected, [&](const host::EntityPtr& pl) {
    const std::size_t k = visited++;
    host::ResumeNext step;
    // A line read for the probes has its ends at hand.
    const int self = selves[k];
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
      Meeting meeting = self >= 0 ? meetings[2 * k + side]
                        : near    ? near->Meets(self, end.x, end.y, walls::kProbeRadius)
                                  : Meeting::Maybe;
      // A line not among those read might be the segment found: the CAD
      // tells it from the others.
      if (self < 0 && meeting == Meeting::Surely) meeting = Meeting::Maybe;
      if (meeting == Meeting::Surely || (meeting == Meeting::Maybe && walls::AnotherLineAtEnd(*doc, *pl, end)))
        flags.push_back(end);
    }
  });
  // Stopped by the user, the ends probed keep their flags.
  for (const host::Point3& end : flags) shell::AddFlagLine(*doc, end.x, end.y);
  // No count, message or regeneration follows; the view is left as it was.
}

}  // namespace dravik::mapcheck
