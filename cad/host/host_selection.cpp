// Named selection sets of the automation interface and the selection
// engine behind them and the command line's object selection.
//
// Shapes: an entity is tested through its outline, a set of polylines in
// the XY plane (arcs and circles flattened finely; texts, block references,
// hatches, regions and the kinds we do not model by the corners of their
// bounding box).
//   window / window polygon: every outline point inside and no outline
//     segment leaving the polygon (which matters for concave polygons);
//   crossing / crossing polygon: an outline point inside, or an outline
//     segment meeting the boundary; a text is drawn filled, so a crossing
//     wholly inside its box takes it too (a pick in the middle of a text);
//   fence: an outline segment meeting the fence line.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "cad/db/entities.h"
#include "cad/geom/bulge.h"
#include "cad/geom/extents.h"
#include "cad/geom/text_extents.h"
#include "cad/host/host_internal.h"
#include "cad/host/host_selection.h"
#include "cad/host/selection_filter.h"

namespace dravik::cad {

using host::Raise;

bool selection::Passes(const Entity& e, const host::SelectionFilter& f) { return selection::FilterTest(f)(e); }

namespace {

using Outline = std::vector<std::vector<Point2>>;

void AddArcPoints(std::vector<Point2>& out, Point2 c, double r, double a0, double sweep) {
  if (!std::isfinite(sweep) || !std::isfinite(a0)) sweep = 2 * kPi, a0 = 0;
  int n = std::max(8, static_cast<int>(std::ceil(std::min(std::abs(sweep), 2 * kPi) / (kPi / 64))));
  for (int i = 0; i <= n; ++i) {
    double a = a0 + sweep * i / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
}

// Points of a polyline with bulges, arcs flattened to within a thousandth
// of their chord.
std::vector<Point2> BulgePath(const std::vector<Point2>& pts, const std::vector<double>& bulges, bool closed) {
  std::vector<Point2> out;
  const std::size_t n = pts.size();
  if (n == 0) return out;
  const std::size_t segs = closed ? n : n - 1;
  out.push_back(pts[0]);
  for (std::size_t i = 0; i < segs; ++i) {
    Point2 a = pts[i], b = pts[(i + 1) % n];
    double bulge = i < bulges.size() ? bulges[i] : 0;
    if (bulge == 0) {
      out.push_back(b);
      continue;
    }
    appendArcPoints(a, b, bulge, std::max(1e-4, std::hypot(b.x - a.x, b.y - a.y) * 1e-3), out);
  }
  return out;
}

std::vector<Point2> BoxRing(const Box& b) {
  return {{b.min.x, b.min.y}, {b.max.x, b.min.y}, {b.max.x, b.max.y}, {b.min.x, b.max.y}, {b.min.x, b.min.y}};
}

Outline OutlineOf(const Entity& e, const Drawing& db) {
  switch (e.type()) {
    case EntityType::Line: {
      const auto& l = static_cast<const Line&>(e);
      return {{l.start.xy(), l.end.xy()}};
    }
    case EntityType::LwPolyline: {
      const auto& pl = static_cast<const LwPolyline&>(e);
      return {BulgePath(pl.points, pl.bulges, pl.closed)};
    }
    case EntityType::Polyline: {
      const auto& pl = static_cast<const Polyline&>(e);
      std::vector<Point2> pts;
      std::vector<double> bulges;
      for (const auto& v : pl.vertices) {
        if (v.flags & 128) continue;  // face records of a polyface mesh
        pts.push_back(v.location.xy());
        bulges.push_back(pl.is2d() ? v.bulge : 0);
      }
      return {BulgePath(pts, bulges, pl.closed())};
    }
    case EntityType::Circle: {
      const auto& c = static_cast<const Circle&>(e);
      std::vector<Point2> pts;
      AddArcPoints(pts, c.center.xy(), c.radius, 0, 2 * kPi);
      return {pts};
    }
    case EntityType::Arc: {
      const auto& a = static_cast<const Arc&>(e);
      double sweep = std::fmod(a.endAngle - a.startAngle, 360.0);
      if (sweep <= 0) sweep += 360;
      std::vector<Point2> pts;
      AddArcPoints(pts, a.center.xy(), a.radius, degToRad(a.startAngle), degToRad(sweep));
      return {pts};
    }
    case EntityType::Point:
      return {{static_cast<const PointEntity&>(e).location.xy()}};
    case EntityType::Solid: {
      const auto& s = static_cast<const Solid&>(e);
      // Corners 3 and 4 are drawn crosswise: the outline runs 1-2-4-3.
      return {{s.corners[0].xy(), s.corners[1].xy(), s.corners[3].xy(), s.corners[2].xy(), s.corners[0].xy()}};
    }
    case EntityType::Text:
    case EntityType::Attrib: {
      auto c = textBox(static_cast<const Text&>(e));
      return {{c[0].xy(), c[1].xy(), c[2].xy(), c[3].xy(), c[0].xy()}};
    }
    case EntityType::Insert:
    case EntityType::Hatch:
    case EntityType::Image:
    case EntityType::Wipeout:
    case EntityType::Region:
    case EntityType::Other:
      break;
  }
  Box b = boundingBox(e, &db);
  if (b.empty()) return {};
  return {BoxRing(b)};
}

bool InsidePolygon(Point2 p, const std::vector<Point2>& poly) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point2 &a = poly[i], &b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

double Cross(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool OnSegment(Point2 p, Point2 a, Point2 b) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// A proper crossing: each segment has the other's ends strictly on both sides.
bool SegmentsCross(Point2 a, Point2 b, Point2 c, Point2 d) {
  double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool SegmentsMeet(Point2 a, Point2 b, Point2 c, Point2 d) {
  double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && OnSegment(a, c, d)) || (d2 == 0 && OnSegment(b, c, d)) || (d3 == 0 && OnSegment(c, a, b)) ||
         (d4 == 0 && OnSegment(d, a, b));
}

// The boundary as a closed ring (first point repeated at the end).
std::vector<Point2> Ring(std::vector<Point2> pts) {
  if (!pts.empty() && !(pts.front() == pts.back())) pts.push_back(pts.front());
  return pts;
}

// touching: end points and collinear overlaps count too.
// The XY box of a boundary or fence, to pass over what cannot meet it.
struct Bounds {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  Bounds() = default;
  explicit Bounds(const std::vector<Point2>& pts) {
    for (const auto& p : pts) take(p);
  }
  Bounds(Point2 a, Point2 b) { take(a), take(b); }
  // A NaN coordinate leaves the bounds as they were.
  void take(Point2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool Holds(Point2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  bool Meets(Point2 a, Point2 b) const {
    return std::max(a.x, b.x) >= x0 && std::min(a.x, b.x) <= x1 && std::max(a.y, b.y) >= y0 && std::min(a.y, b.y) <= y1;
  }
};

// The segments of a long fence or boundary on a grid over its bounds: an
// entity is tested against the segments whose box meets its outline's box
// (no other segment can meet it), not against every one.
class SegmentGrid {
 public:
  // Lines of fewer segments are tested whole.
  static constexpr std::size_t kFrom = 16;

  SegmentGrid(const std::vector<Point2>& line, const Bounds& b) : x0_(b.x0), y0_(b.y0) {
    const std::size_t n = line.size() - 1;
    side_ = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 1, 64);
    w_ = (b.x1 - b.x0) / side_, h_ = (b.y1 - b.y0) / side_;
    boxes_.reserve(n);
    for (std::size_t k = 0; k < n; ++k) boxes_.emplace_back(line[k], line[k + 1]);
    start_.assign(static_cast<std::size_t>(side_) * side_ + 1, 0);
    eachCell(boxes_, [&](std::size_t, std::size_t c) { ++start_[c + 1]; });
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    order_.resize(start_.back());
    std::vector<std::uint32_t> next(start_.begin(), start_.end() - 1);
    eachCell(boxes_, [&](std::size_t k, std::size_t c) { order_[next[c]++] = static_cast<std::uint32_t>(k); });
    seen_.assign(n, 0);
  }

  // The segments whose box meets `box`, in increasing order.
  void meeting(const Bounds& box, std::vector<std::uint32_t>& out) const {
    out.clear();
    if (!(box.x0 <= box.x1 && box.y0 <= box.y1)) return;
    if (++stamp_ == 0) {
      std::fill(seen_.begin(), seen_.end(), 0);
      stamp_ = 1;
    }
    for (int j = row(box.y0); j <= row(box.y1); ++j)
      for (int i = col(box.x0); i <= col(box.x1); ++i) {
        const std::size_t c = static_cast<std::size_t>(j) * side_ + i;
        for (std::uint32_t n = start_[c]; n < start_[c + 1]; ++n) {
          const std::uint32_t k = order_[n];
          if (seen_[k] == stamp_) continue;
          seen_[k] = stamp_;
          const Bounds& s = boxes_[k];
          if (s.x0 <= box.x1 && s.x1 >= box.x0 && s.y0 <= box.y1 && s.y1 >= box.y0) out.push_back(k);
        }
      }
    std::sort(out.begin(), out.end());
  }

 private:
  // Cells by a mapping that keeps order, so that boxes that meet share a cell.
  static int cell(double v, double origin, double size, int side) {
    const double t = size > 0 ? (v - origin) / size : 0;
    if (!(t > 0)) return 0;
    return t >= side ? side - 1 : static_cast<int>(t);
  }
  int col(double x) const { return cell(x, x0_, w_, side_); }
  int row(double y) const { return cell(y, y0_, h_, side_); }
  template <class F>
  void eachCell(const std::vector<Bounds>& boxes, F&& f) const {
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      const Bounds& s = boxes[k];
      if (!(s.x0 <= s.x1 && s.y0 <= s.y1)) continue;  // a segment with a NaN end meets nothing
      for (int j = row(s.y0); j <= row(s.y1); ++j)
        for (int i = col(s.x0); i <= col(s.x1); ++i) f(k, static_cast<std::size_t>(j) * side_ + i);
    }
  }

  double x0_, y0_, w_ = 0, h_ = 0;
  int side_ = 1;
  std::vector<Bounds> boxes_;
  std::vector<std::uint32_t> start_, order_;
  mutable std::vector<std::uint32_t> seen_;
  mutable std::uint32_t stamp_ = 0;
};

bool AnyCrossing(const Outline& o, const std::vector<Point2>& line, const Bounds& lb, bool touching,
                 const SegmentGrid* grid = nullptr) {
  std::vector<std::uint32_t> near;
  for (const auto& path : o) {
    if (grid) grid->meeting(Bounds(path), near);
    const std::size_t count = grid ? near.size() : (line.empty() ? 0 : line.size() - 1);
    auto segment = [&](std::size_t n) -> std::size_t { return grid ? near[n] : n; };
    if (path.size() == 1) {
      if (!touching || !lb.Holds(path[0])) continue;
      for (std::size_t n = 0; n < count; ++n) {
        const std::size_t k = segment(n);
        if (Cross(line[k], line[k + 1], path[0]) == 0 && OnSegment(path[0], line[k], line[k + 1])) return true;
      }
      continue;
    }
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      if (!lb.Meets(path[i], path[i + 1])) continue;
      for (std::size_t n = 0; n < count; ++n) {
        const std::size_t k = segment(n);
        if (touching ? SegmentsMeet(path[i], path[i + 1], line[k], line[k + 1])
                     : SegmentsCross(path[i], path[i + 1], line[k], line[k + 1]))
          return true;
      }
    }
  }
  return false;
}

using selection::Shape;

// A selection shape made ready once for every candidate it is tested
// against: a window's or crossing's closed ring, or a fence's line, and
// the bounds of either.
struct Probe {
  Probe(Shape s, const std::vector<Point2>& poly)
      : shape(s), line(s == Shape::Fence ? poly : Ring(poly)), bounds(line) {
    if (line.size() > SegmentGrid::kFrom) grid.emplace(line, bounds);
  }
  const SegmentGrid* segments() const { return grid ? &*grid : nullptr; }
  Shape shape;
  std::vector<Point2> line;
  Bounds bounds;
  std::optional<SegmentGrid> grid;  // for a line of many segments
};

bool ShapeHits(const Outline& o, const Probe& probe) {
  if (o.empty()) return false;
  const std::vector<Point2>& ring = probe.line;
  const Bounds& rb = probe.bounds;
  if (probe.shape == Shape::Fence) return AnyCrossing(o, ring, rb, true, probe.segments());
  if (probe.shape == Shape::Window) {
    for (const auto& path : o)
      for (const auto& p : path)
        if (!rb.Holds(p) || !InsidePolygon(p, ring)) return false;
    return !AnyCrossing(o, ring, rb, false, probe.segments());
  }
  for (const auto& path : o)
    for (const auto& p : path)
      if (rb.Holds(p) && InsidePolygon(p, ring)) return true;
  return AnyCrossing(o, ring, rb, true, probe.segments());
}

// A crossing or fence test of a straight-sided lightweight polyline on its
// own vertices, without building its outline: long contours meet many
// probes, and a fence along an outer line meets thousands of parcels.  A
// segment that meets the polygon (or the fence) meets its bounds, and so
// does the indexed run of segments that holds it: of a long polyline only
// the runs meeting the bounds are looked at.  A fence is met by an edge
// only, as by the outline's.
bool StraightPolylineCrosses(const LwPolyline& pl, const Probe& probe, const Drawing& db) {
  const std::vector<Point2>& ring = probe.line;
  const Bounds& rb = probe.bounds;
  const bool fence = probe.shape == Shape::Fence;
  const auto& pts = pl.points;
  const std::size_t n = pts.size();
  if (n == 1)
    return (rb.Holds(pts[0]) && InsidePolygon(pts[0], ring)) ||
           AnyCrossing({{pts[0]}}, ring, rb, true, probe.segments());
  thread_local std::vector<std::uint32_t> near;
  auto meets = [&](Point2 a, Point2 b) {
    if (!rb.Meets(a, b)) return false;
    if (!fence && ((rb.Holds(a) && InsidePolygon(a, ring)) || (rb.Holds(b) && InsidePolygon(b, ring)))) return true;
    if (const SegmentGrid* grid = probe.segments()) {
      grid->meeting(Bounds(a, b), near);
      for (std::uint32_t k : near)
        if (SegmentsMeet(a, b, ring[k], ring[k + 1])) return true;
      return false;
    }
    for (std::size_t k = 0; k + 1 < ring.size(); ++k)
      if (SegmentsMeet(a, b, ring[k], ring[k + 1])) return true;
    return false;
  };
  thread_local std::vector<std::uint32_t> runs;
  if (db.runsMeeting(pl, Box::of2d(rb.x0, rb.y0, rb.x1, rb.y1), runs)) {
    const std::size_t segments = pl.closed ? n : n - 1;
    for (std::uint32_t r : runs) {
      const std::size_t first = r * Drawing::kIndexRun, last = std::min(first + Drawing::kIndexRun, segments);
      for (std::size_t i = first; i < last; ++i)
        if (meets(pts[i], pts[i + 1 < n ? i + 1 : 0])) return true;
    }
    return false;
  }
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (meets(pts[i], pts[i + 1])) return true;
  return pl.closed && meets(pts[n - 1], pts[0]);
}

// Texts are seen as the area of their box, not its edges.
bool ShownFilled(const Entity& e) { return IsText(e.type()) || e.dxfType() == "MTEXT"; }

bool Hits(const Entity& e, const Drawing& db, const Probe& probe) {
  if ((probe.shape == Shape::Crossing || probe.shape == Shape::Fence) && e.type() == EntityType::LwPolyline) {
    // A fence meets a polyline of one vertex as a point, left to the outline.
    const auto& pl = static_cast<const LwPolyline&>(e);
    if (pl.points.size() > (probe.shape == Shape::Fence ? 1u : 0u) && !pl.hasBulges())
      return StraightPolylineCrosses(pl, probe, db);
  }
  const Outline outline = OutlineOf(e, db);
  if (ShapeHits(outline, probe)) return true;
  // A crossing that meets no edge of a text's box and holds none of its
  // corners lies wholly inside it, or wholly outside.
  return probe.shape == Shape::Crossing && ShownFilled(e) && !outline.empty() && outline[0].size() > 2 &&
         !probe.line.empty() && InsidePolygon(probe.line[0], outline[0]);
}

void CheckFilter(const host::SelectionFilter& f) {
  if (f.codes.size() != f.values.size()) Raise(host::kInvalidArgument, "过滤器数组长度不一致");
}

using selection::FilterTest;
using selection::Selectable;

// Wipeouts whose frames are hidden cannot be picked by the user.
bool UserPickable(const Entity& e, const DocState& s) { return s.wipeoutFrames || e.type() != EntityType::Wipeout; }

std::vector<Point2> Rect(const host::Point3& a, const host::Point3& b) {
  double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The filters of the on-screen selections waiting for the user, newest
// last: a click at such a prompt takes, of what lies under the pick box,
// the newest entity that passes the filter.
std::mutex g_filtersMutex;
std::vector<std::pair<const DocState*, const host::SelectionFilter*>> g_filters;

struct FilterInForce {
  FilterInForce(const DocState& doc, const host::SelectionFilter& filter) : entry(&doc, &filter) {
    std::lock_guard lock(g_filtersMutex);
    g_filters.push_back(entry);
  }
  ~FilterInForce() {
    std::lock_guard lock(g_filtersMutex);
    g_filters.erase(std::find(g_filters.rbegin(), g_filters.rend(), entry).base() - 1);
  }
  std::pair<const DocState*, const host::SelectionFilter*> entry;
  FilterInForce(const FilterInForce&) = delete;
  FilterInForce& operator=(const FilterInForce&) = delete;
};

class SelectionSetImpl : public host::SelectionSet {
 public:
  SelectionSetImpl(const DocStatePtr& s, std::shared_ptr<DocState::SetData> d) : s_(s), d_(std::move(d)) {}

  std::string Name() const override { return data().name; }
  // An entity erased after it was selected stays a member, as in the CAD
  // this stands in for; Item fails on it, so that loops skip it.  Neither
  // call walks the set: loops over large sets stay linear.
  int Count() const override {
    Lock(s_);
    return static_cast<int>(data().items.size());
  }
  host::EntityPtr Item(int i) const override {
    auto s = Lock(s_);
    if (i < 0 || i >= static_cast<int>(data().items.size())) Raise(host::kInvalidArgument, "索引越界");
    Entity* e = s->db().entityByHandle(d_->items[i]);
    if (!e) Raise(host::kObjectErased, "对象已删除");
    return MakeEntity(s, *e);
  }
  void AddItems(const host::Entities& items) override {
    auto s = Lock(s_);
    data();
    std::vector<Handle> add;
    for (const auto& it : items) {
      DocStatePtr os;
      Entity* e = EntityOf(it, &os);
      if (!e || os != s) Raise(host::kInvalidArgument, "对象无效");
      add.push_back(e->handle);
    }
    Append(add);
    RememberSelection(*s, d_->items);
  }
  void RemoveItems(const host::Entities& items) override {
    Lock(s_);
    data();
    for (const auto& it : items)
      if (Entity* e = EntityOf(it)) std::erase(d_->items, e->handle);
  }
  void Clear() override {
    Lock(s_);
    data().items.clear();
  }
  void Delete() override {
    auto s = Lock(s_);
    data();
    d_->deleted = true;
    std::erase(s->selectionSets, d_);
  }
  void Erase() override {
    auto s = Lock(s_);
    data();
    for (Handle h : d_->items)
      if (Entity* e = s->db().entityByHandle(h)) {
        const Layer* l = s->db().layers().find(e->layer);
        if (!l || !l->locked()) s->db().erase(*e);
      }
    d_->items.clear();
  }
  void Highlight(bool on) override {
    auto s = Lock(s_);
    data();
    for (Handle h : d_->items) {
      std::erase(s->highlighted, h);
      if (on) s->highlighted.push_back(h);
    }
  }

  void SelectOnScreen(const host::SelectionFilter& filter) override;
  void Select(host::SelectMode mode, const std::optional<host::Point3>& p1, const std::optional<host::Point3>& p2,
              const host::SelectionFilter& filter) override;
  void SelectByPolygon(host::SelectMode mode, const std::vector<double>& xyz,
                       const host::SelectionFilter& filter) override;
  void SelectAtPoint(const host::Point3& p, const host::SelectionFilter& filter) override;

 private:
  DocState::SetData& data() const {
    if (d_->deleted) Raise(host::kObjectErased, "选择集已删除");
    return *d_;
  }
  // Adds handles not yet in the set, in order.
  void Append(const std::vector<Handle>& handles) {
    if (d_->items.empty()) {
      // A fresh set, the usual case: the handles as they come, unless one
      // repeats (a sort finds that at a fraction of a hash set's cost).
      std::vector<Handle> sorted(handles);
      std::sort(sorted.begin(), sorted.end());
      if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
        d_->items = handles;
        return;
      }
    }
    std::unordered_set<Handle> have(d_->items.begin(), d_->items.end());
    for (Handle h : handles)
      if (have.insert(h).second) d_->items.push_back(h);
  }
  // Adds the entities that pass the filter to the set, in drawing order.
  void take(DocState& s, const std::vector<Entity*>& found, const host::SelectionFilter& f) {
    std::vector<Handle> passing;
    FilterTest passes(f);
    for (Entity* e : found)
      if (Selectable(*e, s) && passes(*e)) passing.push_back(e->handle);
    Append(passing);
    RememberSelection(s, d_->items);
  }
  static std::vector<Entity*> byShape(DocState& s, Shape shape, const std::vector<Point2>& poly,
                                      const host::SelectionFilter& filter = {}) {
    return selection::ByShape(s, shape, poly, filter);
  }

  std::weak_ptr<DocState> s_;
  std::shared_ptr<DocState::SetData> d_;
};

void SelectionSetImpl::Select(host::SelectMode mode, const std::optional<host::Point3>& p1,
                              const std::optional<host::Point3>& p2, const host::SelectionFilter& filter) {
  auto s = Lock(s_);
  data();
  CheckFilter(filter);
  std::vector<Entity*> found;
  switch (mode) {
    case host::SelectMode::All:
      for (Entity& e : s->db().modelSpace()) found.push_back(&e);
      break;
    case host::SelectMode::Window:
    case host::SelectMode::Crossing:
      if (!p1 || !p2) Raise(host::kInvalidArgument, "需要两个角点");
      found = byShape(*s, mode == host::SelectMode::Window ? Shape::Window : Shape::Crossing, Rect(*p1, *p2), filter);
      break;
    case host::SelectMode::Previous:
      for (Handle h : s->previousSelection)
        if (Entity* e = s->db().entityByHandle(h)) found.push_back(e);
      break;
    case host::SelectMode::Last: {
      const auto& ms = s->db().modelSpace();
      for (std::size_t i = ms.size(); i-- > 0;)
        if (Selectable(ms[i], *s)) {
          found.push_back(&ms[i]);
          break;
        }
      break;
    }
    default:
      Raise(host::kInvalidArgument, "选择方式无效");
  }
  take(*s, found, filter);
}

void SelectionSetImpl::SelectByPolygon(host::SelectMode mode, const std::vector<double>& xyz,
                                       const host::SelectionFilter& filter) {
  auto s = Lock(s_);
  data();
  CheckFilter(filter);
  if (xyz.size() % 3 != 0) Raise(host::kInvalidArgument, "点数组无效");
  std::vector<Point2> poly;
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) poly.push_back({xyz[i], xyz[i + 1]});
  Shape shape;
  switch (mode) {
    case host::SelectMode::WindowPolygon:
      shape = Shape::Window;
      break;
    case host::SelectMode::CrossingPolygon:
      shape = Shape::Crossing;
      break;
    case host::SelectMode::Fence:
      shape = Shape::Fence;
      break;
    default:
      Raise(host::kInvalidArgument, "选择方式无效");
  }
  if (poly.size() < (shape == Shape::Fence ? 2u : 3u)) Raise(host::kInvalidArgument, "点数不足");
  take(*s, byShape(*s, shape, poly, filter), filter);
}

void SelectionSetImpl::SelectAtPoint(const host::Point3& p, const host::SelectionFilter& filter) {
  auto s = Lock(s_);
  data();
  CheckFilter(filter);
  std::vector<Entity*> found;
  if (Entity* e = selection::AtPoint(*s, {p.x, p.y}, filter)) found.push_back(e);
  take(*s, found, filter);
}

// The user answers once: a window, a crossing, a list of entities, a pick,
// or one of the typed selection words; that answer completes the selection.
void SelectionSetImpl::SelectOnScreen(const host::SelectionFilter& filter) {
  auto s = Lock(s_);
  data();
  CheckFilter(filter);
  auto session = s->session.lock();
  const Answer a = [&] {
    const FilterInForce during(*s, filter);
    return session->Input().Ask(PromptKind::Selection, "选择对象:");
  }();
  std::vector<Entity*> found;
  auto pickable = [&](std::vector<Entity*> v) {
    std::erase_if(v, [&](Entity* e) { return !UserPickable(*e, *s); });
    return v;
  };
  switch (a.kind) {
    case Answer::Kind::Esc:
      Raise(host::kUserCancelled, "*取消*");
    case Answer::Kind::Enter:
      break;
    case Answer::Kind::Window:
      found = pickable(byShape(*s, Shape::Window, Rect(a.point, a.point2)));
      break;
    case Answer::Kind::Crossing:
      found = pickable(byShape(*s, Shape::Crossing, Rect(a.point, a.point2)));
      break;
    case Answer::Kind::Handles:
      for (const auto& h : a.handles)
        if (Entity* e = s->db().entityByHandle(h)) found.push_back(e);
      break;
    case Answer::Kind::Entity:
      if (Entity* e = s->db().entityByHandle(a.text)) found.push_back(e);
      break;
    case Answer::Kind::EntityAt:
    case Answer::Kind::Point:
      if (Entity* e = selection::AtPoint(*s, {a.point.x, a.point.y}, filter)) found.push_back(e);
      break;
    case Answer::Kind::Text: {
      const selection::Word word = selection::WordOf(a.text);
      if (word == selection::Word::Previous || word == selection::Word::All || word == selection::Word::Last) {
        for (Handle h : selection::FoundByWord(*s, word)) found.push_back(s->db().entityByHandle(h));
      } else {
        session->Input().Print("*无效选择*");
      }
      break;
    }
  }
  take(*s, found, filter);
  session->Input().Print("找到 " + std::to_string(d_->items.size()) + " 个");
}

}  // namespace

host::SelectionSetPtr MakeSelectionSet(const DocStatePtr& state, const std::shared_ptr<DocState::SetData>& data) {
  return std::make_shared<SelectionSetImpl>(state, data);
}

bool selection::Selectable(const Entity& e, const DocState& doc) {
  if (e.erased() || e.paperSpace) return false;
  const Layer* l = doc.db().layers().findName(e.layer);
  return !l || (!l->off && !l->frozen());
}

std::vector<Entity*> selection::ByShape(const DocState& doc, Shape shape, const std::vector<Point2>& poly,
                                        const host::SelectionFilter& filter) {
  Box b;
  for (const auto& p : poly) b.extend(p);
  std::vector<Entity*> out;
  if (b.empty()) return out;
  const Probe probe(shape, poly);
  FilterTest passes(filter);
  for (Entity* e : doc.db().query(b))
    if (Selectable(*e, doc) && (passes.empty() || passes(*e)) && Hits(*e, doc.db(), probe)) out.push_back(e);
  return out;
}

host::SelectionFilter selection::PromptFilter(const DocState& doc) {
  std::lock_guard lock(g_filtersMutex);
  for (auto it = g_filters.rbegin(); it != g_filters.rend(); ++it)
    if (it->first == &doc) return *it->second;
  return {};
}

Entity* selection::AtPoint(const DocState& doc, Point2 p, const host::SelectionFilter& filter) {
  // The pick box: three pixels of the current view about the point.
  auto session = doc.session.lock();
  const double pixels = session && session->screenSize.y > 0 ? session->screenSize.y : 900;
  double half = doc.viewHeight / pixels * 3;
  std::vector<Point2> box = {
      {p.x - half, p.y - half}, {p.x + half, p.y - half}, {p.x + half, p.y + half}, {p.x - half, p.y + half}};
  Entity* top = nullptr;
  // Everything under the box is found, so that a filter chooses among a
  // text and the line drawn through it.
  for (Entity* e : ByShape(doc, Shape::Crossing, box, filter))
    if (UserPickable(*e, doc)) top = e;  // the newest of those under the box
  return top;
}

void RememberSelection(DocState& state, const std::vector<Handle>& handles) {
  if (!handles.empty()) state.previousSelection = handles;
}

std::vector<Point2> selection::Corners(Point2 a, Point2 b) { return Rect({a.x, a.y, 0}, {b.x, b.y, 0}); }

std::vector<Handle> selection::FoundByShape(const DocState& doc, Shape shape, const std::vector<Point2>& polygon,
                                            const host::SelectionFilter& filter) {
  std::vector<Handle> found;
  for (Entity* e : ByShape(doc, shape, polygon, filter))
    if (UserPickable(*e, doc)) found.push_back(e->handle);
  return found;
}

}  // namespace dravik::cad
