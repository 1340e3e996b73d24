#include "mapcheck/poly_wall.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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
  // The lines are read first and their segments made after, into room
  // made once: a growing list of a few hundred thousand segments would be
  // copied over and over.
  struct Read {
    std::vector<double> xy, bulges;
    bool closed;
    host::Point3 lower, upper;
  };
  std::vector<Read> read(lines.size());
  lineOf_.reserve(lines.size());
  ends_.resize(lines.size());
  std::size_t segments = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto& line = lines[k];
    const auto handle = step.value([&] { return line->Handle(); });
    auto xy = step.value([&] { return line->Coordinates(); });
    const auto closed = step.value([&] { return line->Closed(); });
    auto bulges = step.value([&] { return line->Bulges(); });
    Read& r = read[k];
    // A line that cannot be read whole may be anywhere: every end is near.
    if (!handle || !xy || !closed || !bulges || bulges->size() != xy->size() / 2 ||
        !step([&] { line->GetBoundingBox(r.lower, r.upper); }))
      return;
    if (const auto key = Key(*handle)) lineOf_.emplace(*key, static_cast<int>(k));
    r.xy = std::move(*xy);
    if (r.xy.size() >= 2) {
      const std::size_t last = (r.xy.size() / 2 - 1) * 2;
      ends_[k] = std::pair{host::Point3{r.xy[0], r.xy[1], 0}, host::Point3{r.xy[last], r.xy[last + 1], 0}};
    }
    r.bulges = std::move(*bulges);
    r.closed = *closed;
    const std::size_t n = r.xy.size() / 2;
    segments += n > 1 && !r.closed ? n - 1 : n;
  }
  segments_.reserve(segments);
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL, lengths = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::vector<double>& xy = read[k].xy;
    const std::vector<double>& bulges = read[k].bulges;
    const bool closed = read[k].closed;
    const host::Point3 &lower = read[k].lower, &upper = read[k].upper;
    const int index = static_cast<int>(k);
    const std::size_t n = xy.size() / 2;
    const std::size_t first = segments_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = i + 1 < n ? i + 1 : 0;
      if (j == 0 && (!closed || n == 1) && n > 1) break;
      const double bulge = bulges[i];
      Segment s{xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], 0, index};
      const double length = std::sqrt((s.x1 - s.x0) * (s.x1 - s.x0) + (s.y1 - s.y0) * (s.y1 - s.y0));
      if (bulge != 0) s.reach = length * (1 + std::fabs(bulge)) / 2;
      if (!std::isfinite(s.reach + s.x0 + s.y0 + s.x1 + s.y1)) return;
      segments_.push_back(s);
      lengths += length;
    }
    // Vertices in the plane of the line's own coordinates (a mirrored one)
    // are not where its box says: the line counts as its box.
    const double slack =
        1e-6 * std::max({1.0, std::fabs(lower.x), std::fabs(lower.y), std::fabs(upper.x), std::fabs(upper.y)});
    for (std::size_t k = first; k < segments_.size(); ++k) {
      const Segment& s = segments_[k];
      if (std::min(s.x0, s.x1) < lower.x - slack || std::max(s.x0, s.x1) > upper.x + slack ||
          std::min(s.y0, s.y1) < lower.y - slack || std::max(s.y0, s.y1) > upper.y + slack) {
        segments_.resize(first);
        segments_.push_back(
            {lower.x, lower.y, upper.x, upper.y, std::hypot(upper.x - lower.x, upper.y - lower.y), index});
        break;
      }
    }
    for (std::size_t k = first; k < segments_.size(); ++k) {
      const Segment& s = segments_[k];
      minX = std::min({minX, s.x0 - s.reach, s.x1 - s.reach});
      minY = std::min({minY, s.y0 - s.reach, s.y1 - s.reach});
      maxX = std::max({maxX, s.x0 + s.reach, s.x1 + s.reach});
      maxY = std::max({maxY, s.y0 + s.reach, s.y1 + s.reach});
    }
  }
  known_ = true;
  if (segments_.empty()) return;
  // Cells about as long as a segment, at most 2048 a side.
  constexpr int kMaxSide = 2048;
  cell_ = std::max(
      {lengths / static_cast<double>(segments_.size()), (maxX - minX) / kMaxSide, (maxY - minY) / kMaxSide, 1e-6});
  x0_ = minX, y0_ = minY;
  nx_ = std::min(kMaxSide, static_cast<int>((maxX - minX) / cell_) + 1);
  ny_ = std::min(kMaxSide, static_cast<int>((maxY - minY) / cell_) + 1);
  // The cells of each segment, found once for both passes below.
  struct Cells {
    int i0, j0, i1, j1;
  };
  std::vector<Cells> cells(segments_.size());
  auto col = [&](double x) { return std::clamp(static_cast<int>((x - x0_) / cell_), 0, nx_ - 1); };
  auto row = [&](double y) { return std::clamp(static_cast<int>((y - y0_) / cell_), 0, ny_ - 1); };
  start_.assign(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
  for (std::size_t k = 0; k < segments_.size(); ++k) {
    const Segment& s = segments_[k];
    Cells& c = cells[k];
    c.i0 = col(std::min(s.x0, s.x1) - s.reach), c.i1 = col(std::max(s.x0, s.x1) + s.reach);
    c.j0 = row(std::min(s.y0, s.y1) - s.reach), c.j1 = row(std::max(s.y0, s.y1) + s.reach);
    for (int j = c.j0; j <= c.j1; ++j)
      for (int i = c.i0; i <= c.i1; ++i) ++start_[static_cast<std::size_t>(j) * nx_ + i + 1];
  }
  for (std::size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
  order_.resize(start_.back());
  std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
  for (std::uint32_t k = 0; k < segments_.size(); ++k) {
    const Cells& c = cells[k];
    for (int j = c.j0; j <= c.j1; ++j)
      for (int i = c.i0; i <= c.i1; ++i) order_[next[static_cast<std::size_t>(j) * nx_ + i]++] = k;
  }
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

bool LinesNearEnds::MayMeet(int self, double x, double y, double r) const {
  if (!known_) return true;
  if (segments_.empty()) return false;
  // The probe's corners stray from its circle by a rounding at most.
  const double reach = r * (1 + 1e-9) + 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
  const double bx0 = x - reach, by0 = y - reach, bx1 = x + reach, by1 = y + reach;
  if (bx1 < x0_ || by1 < y0_) return false;
  const int i0 = std::max(0, static_cast<int>((bx0 - x0_) / cell_)),
            i1 = std::min(nx_ - 1, static_cast<int>((bx1 - x0_) / cell_));
  const int j0 = std::max(0, static_cast<int>((by0 - y0_) / cell_)),
            j1 = std::min(ny_ - 1, static_cast<int>((by1 - y0_) / cell_));
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const std::size_t c = static_cast<std::size_t>(j) * nx_ + i;
      for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
        const Segment& s = segments_[order_[k]];
        if (s.line == self) continue;
        // The probe is a polygon on the circle of radius r: a straight
        // segment that meets it comes within r of the centre.
        if (s.reach == 0
                ? SegmentWithin(s.x0, s.y0, s.x1, s.y1, x, y, reach)
                : SegmentMeetsBox(s.x0, s.y0, s.x1, s.y1, bx0 - s.reach, by0 - s.reach, bx1 + s.reach, by1 + s.reach))
          return true;
      }
    }
  return false;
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

  poly::WalkWithProgress(selected, [&](const host::EntityPtr& pl) {
    host::ResumeNext step;
    // A line read for the probes has its ends at hand.
    const int self = near ? near->LineOf(step.value([&] { return pl->Handle(); }).value_or("")) : -1;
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
    for (const host::Point3& end : {ends->first, ends->second})
      if ((!near || near->MayMeet(self, end.x, end.y, walls::kProbeRadius)) && walls::AnotherLineAtEnd(*doc, *pl, end))
        shell::AddFlagLine(*doc, end.x, end.y);
  });
  // No count, message or regeneration follows; the view is left as it was.
}

}  // namespace dravik::mapcheck
