// Arcs as chords for GEOS and back.  See region_arcs.h.
#include "cad/geom/region_arcs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/geom/bulge.h"

namespace dravik::cad::geosbridge {

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kTwoPi = 2 * kPi;
// The longest arc one bulge stands for.  An arc of nearly a whole turn
// between two crossings close together (a large disc merged with a small
// parcel) has a bulge near infinity, whose radius, worked out from its
// short chord, keeps few digits: the area of a 30 km disc so came out
// 2 square metres wrong.  Longer arcs are given as two halves.
constexpr double kLongestArc = 1.5 * kPi;
// Chords one coarse chord is cut into at most near the other operand.
constexpr int kMostFineSteps = 4096;

// What rounding leaves of a coordinate's size: how far apart two
// computations of one point may lie.
double roundingOf(Point2 p) { return 8 * kEps * std::max(std::fabs(p.x), std::fabs(p.y)); }

double sagittaOf(double radius, double angle) { return radius * (1 - std::cos(angle / 2)); }

double signedAngle(Point2 c, Point2 p, Point2 q) {
  Point2 u = p - c, v = q - c;
  return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
}

// Steps each chord of `step` radians is cut into near the focus.
int fineSteps(const ArcTable& t, double radius, double step) {
  if (!(t.fineSagitta > 0) || sagittaOf(radius, std::fabs(step)) <= t.fineSagitta) return 1;
  const double fine = t.fineSagitta < radius ? 2 * std::acos(1 - t.fineSagitta / radius) : kPi / 4;
  return static_cast<int>(std::clamp(std::ceil(std::fabs(step) / fine), 1.0, double{kMostFineSteps}));
}

bool nearFocus(const ArcTable& t, Point2 a, Point2 b, double sagitta) {
  Box box;
  box.extend(Point2{std::min(a.x, b.x) - sagitta, std::min(a.y, b.y) - sagitta});
  box.extend(Point2{std::max(a.x, b.x) + sagitta, std::max(a.y, b.y) + sagitta});
  return box.intersects2d(t.focus);
}

}  // namespace

int ArcTable::arcFor(Point2 c, double r, double chord) {
  // the same circle, its centre computed from other points of it
  const double tol = 1e-9 * r + 8 * roundingOf(c);
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    ArcInfo& a = arcs[i];
    if (std::fabs(a.radius - r) <= tol && std::hypot(a.center.x - c.x, a.center.y - c.y) <= tol) {
      a.maxChord = std::max(a.maxChord, chord);
      return static_cast<int>(i);
    }
  }
  arcs.push_back({c, r, chord, {}});
  return static_cast<int>(arcs.size() - 1);
}

void ArcTable::mark(Point2 p, int arc) {
  auto& v = onArc[{p.x, p.y}];
  if (std::find(v.begin(), v.end(), arc) != v.end()) return;
  v.push_back(arc);
  ArcInfo& a = arcs[static_cast<std::size_t>(arc)];
  a.angles.push_back(std::atan2(p.y - a.center.y, p.x - a.center.x));
}

bool ArcTable::marked(Point2 p, int arc) const {
  auto it = onArc.find({p.x, p.y});
  return it != onArc.end() && std::find(it->second.begin(), it->second.end(), arc) != it->second.end();
}

void ArcTable::focusOn(const Box& box) {
  if (box.empty()) return;
  focus = box;
  const double size = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
  const double farthest =
      std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.max.x), std::fabs(box.max.y)});
  fineSagitta = std::max(1e-5 * size, 64 * kEps * farthest);
}

void ArcTable::seal() {
  for (ArcInfo& a : arcs) std::sort(a.angles.begin(), a.angles.end());
}

std::vector<Point2> densify(const Ring& ring, double maxAngle, ArcTable* table) {
  std::vector<Point2> out;
  const std::size_t n = ring.size();
  // Room for the corners and the closing point at once: a ring of straight
  // sides (a parcel's) needs no more, and grown point by point it took as
  // many allocations as it has corners.
  out.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 a = ring[i].p, b = ring[(i + 1) % n].p;
    const double bulge = ring[i].bulge;
    out.push_back(a);
    if (bulge == 0 || a == b || !std::isfinite(bulge)) continue;
    const BulgeArc arc = bulgeToArc(a, b, bulge);
    const double theta = 4 * std::atan(bulge);
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(theta) / maxAngle)));
    const double step = theta / steps;
    auto at = [&](double k) {
      const double ang = arc.startAngle + step * k;
      return Point2{arc.center.x + arc.radius * std::cos(ang), arc.center.y + arc.radius * std::sin(ang)};
    };
    int id = -1, fine = 1;
    if (table && table->whereTheyMeet) {
      table->focusOn(table->whereTheyMeet());
      table->whereTheyMeet = nullptr;
    }
    if (table) {
      id = table->arcFor(arc.center, arc.radius, 2 * arc.radius * std::sin(std::fabs(step) / 2));
      table->mark(a, id);
      table->mark(b, id);
      fine = fineSteps(*table, arc.radius, step);
    }
    const double sagitta = sagittaOf(arc.radius, std::fabs(step));
    Point2 from = a;
    for (int k = 0; k < steps; ++k) {
      const Point2 to = k + 1 < steps ? at(k + 1) : b;
      if (fine > 1 && nearFocus(*table, from, to, sagitta))
        for (int m = 1; m < fine; ++m) {
          out.push_back(at(k + static_cast<double>(m) / fine));
          table->mark(out.back(), id);
        }
      if (k + 1 < steps) {
        out.push_back(to);
        if (table) table->mark(to, id);
      }
      from = to;
    }
  }
  if (!out.empty()) out.push_back(out.front());
  if (table) table->seal();
  return out;
}

namespace {

bool onCircle(const ArcInfo& a, Point2 p) {
  const double d = std::hypot(p.x - a.center.x, p.y - a.center.y);
  // chords stray from the arc by at most the sagitta of one step, and
  // their points by their rounding; all relative to the figure
  const double tol = sagittaOf(a.radius, kMaxChordAngle) * 1.5 + 1e-9 * a.radius + roundingOf(p) + roundingOf(a.center);
  return std::fabs(d - a.radius) <= tol;
}

// Whether `p`, a point GEOS made, lies on a chord of the arc: on the line
// between the two points made on the arc on either side of it.  A corner
// of the other figure near the arc, however near, lies on no chord.
bool onChord(const ArcInfo& a, Point2 p) {
  if (a.angles.size() < 2) return false;
  const double ang = std::atan2(p.y - a.center.y, p.x - a.center.x);
  auto it = std::upper_bound(a.angles.begin(), a.angles.end(), ang);
  const double hi = it == a.angles.end() ? a.angles.front() + kTwoPi : *it;
  const double lo = it == a.angles.begin() ? a.angles.back() - kTwoPi : *(it - 1);
  const Point2 u{a.center.x + a.radius * std::cos(lo), a.center.y + a.radius * std::sin(lo)};
  const Point2 v{a.center.x + a.radius * std::cos(hi), a.center.y + a.radius * std::sin(hi)};
  const double len = std::hypot(v.x - u.x, v.y - u.y);
  if (len == 0) return false;
  const double off = std::fabs((v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x)) / len;
  return off <= 1e-9 * a.radius + roundingOf(p) + roundingOf(a.center);
}

// Whether p -> q lies within one chord of the arc: no point made on the
// arc lies between them.  Two crossings on one chord are joined by a piece
// of it; a straight edge that crosses the arc twice spans a point of it.
bool withinOneChord(const ArcInfo& a, Point2 p, Point2 q) {
  const double from = std::atan2(p.y - a.center.y, p.x - a.center.x);
  const double span = signedAngle(a.center, p, q);
  double lo = span < 0 ? from + span : from, hi = span < 0 ? from : from + span;
  auto anyBetween = [&](double l, double h) {
    auto it = std::upper_bound(a.angles.begin(), a.angles.end(), l);
    return it != a.angles.end() && *it < h;
  };
  if (hi > kPi) return !anyBetween(lo, kPi + 1) && !anyBetween(-kPi - 1, hi - kTwoPi);
  if (lo < -kPi) return !anyBetween(-kPi - 1, hi) && !anyBetween(lo + kTwoPi, kPi + 1);
  return !anyBetween(lo, hi);
}

// The arc of the table each side j (pts[j] -> pts[j + 1]) lies on, or -1.
std::vector<int> arcsOfSides(const std::vector<Point2>& pts, const ArcTable& t) {
  const std::size_t n = pts.size();
  auto arcsOf = [&](Point2 p) -> const std::vector<int>* {
    auto it = t.onArc.find({p.x, p.y});
    return it == t.onArc.end() ? nullptr : &it->second;
  };
  std::vector<int> seg(n, -1);
  for (std::size_t j = 0; j < n; ++j) {
    const Point2 p = pts[j], q = pts[(j + 1) % n];
    const double len = std::hypot(q.x - p.x, q.y - p.y);
    // A chord's length, computed from coordinates of survey size, is
    // rounded by as much as they are.
    const double slack = roundingOf(p) + roundingOf(q);
    // a point made on the arc, or a crossing GEOS found on one of its chords
    auto fits = [&](const ArcInfo& a, int id) {
      auto on = [&](Point2 x) { return t.marked(x, id) ? onCircle(a, x) : onChord(a, x); };
      return len <= a.maxChord * (1 + 1e-9) + slack && on(p) && on(q);
    };
    const std::vector<int>* atP = arcsOf(p);
    const std::vector<int>* atQ = arcsOf(q);
    for (const std::vector<int>* ids : {atP, atQ}) {
      if (!ids || seg[j] >= 0) continue;
      for (int id : *ids)
        if (fits(t.arcs[static_cast<std::size_t>(id)], id)) {
          seg[j] = id;
          break;
        }
    }
    // two crossings GEOS found on one chord, as a small figure makes
    if (atP || atQ) continue;
    for (std::size_t id = 0; id < t.arcs.size() && seg[j] < 0; ++id)
      if (fits(t.arcs[id], static_cast<int>(id)) && withinOneChord(t.arcs[id], p, q)) seg[j] = static_cast<int>(id);
  }
  return seg;
}

Point2 radially(const ArcInfo& a, Point2 p) {
  const double d = std::hypot(p.x - a.center.x, p.y - a.center.y);
  if (d == 0) return p;
  return {a.center.x + (p.x - a.center.x) * a.radius / d, a.center.y + (p.y - a.center.y) * a.radius / d};
}

// Where the line through p and q meets the circle, nearest p: the crossing
// GEOS found at p on a chord, moved along its straight edge onto the arc.
Point2 alongLine(const ArcInfo& a, Point2 p, Point2 q) {
  const Point2 d = q - p, w = p - a.center;
  const double len2 = d.x * d.x + d.y * d.y;
  if (len2 == 0) return radially(a, p);
  // |w + t d| = r: t^2 + 2 B t + C = 0
  const double dist = std::hypot(w.x, w.y);
  const double B = (w.x * d.x + w.y * d.y) / len2, C = (dist - a.radius) * (dist + a.radius) / len2;
  const double disc = B * B - C;
  if (disc < 0) return radially(a, p);  // grazing: the line misses by its rounding
  const double far = -B - std::copysign(std::sqrt(disc), B);
  const double t = far != 0 ? C / far : 0;  // the root of smaller size, without cancelling
  return {p.x + t * d.x, p.y + t * d.y};
}

// Where two circles meet, nearest p.
Point2 onBoth(const ArcInfo& a, const ArcInfo& b, Point2 p) {
  const Point2 e = b.center - a.center;
  const double d = std::hypot(e.x, e.y);
  if (d == 0) return radially(a, p);
  const double x = (d * d + (a.radius - b.radius) * (a.radius + b.radius)) / (2 * d);
  const double h = std::sqrt(std::max(0.0, (a.radius - x) * (a.radius + x)));
  const Point2 u{e.x / d, e.y / d};
  const Point2 base{a.center.x + u.x * x, a.center.y + u.y * x};
  const Point2 one{base.x - u.y * h, base.y + u.x * h}, two{base.x + u.y * h, base.y - u.x * h};
  return std::hypot(one.x - p.x, one.y - p.y) <= std::hypot(two.x - p.x, two.y - p.y) ? one : two;
}

// The true corner at pts[k], between a side on arc `before` (or straight,
// -1) and one on arc `after`: a point the densification made stays; a
// crossing GEOS found on a chord goes onto the circle.
Point2 trueCorner(const std::vector<Point2>& pts, std::size_t k, int before, int after, const ArcTable& t) {
  const std::size_t n = pts.size();
  const Point2 p = pts[k];
  auto arc = [&](int id) -> const ArcInfo& { return t.arcs[static_cast<std::size_t>(id)]; };
  if ((before >= 0 && t.marked(p, before)) || (after >= 0 && t.marked(p, after))) return p;
  if (before >= 0 && after >= 0) return onBoth(arc(before), arc(after), p);
  if (before >= 0) return alongLine(arc(before), p, pts[(k + 1) % n]);
  return alongLine(arc(after), p, pts[(k + n - 1) % n]);
}

// The sweep from `from` to `to` about `c` nearest the sum of the chords'
// angles: the ends' own angle, exact, with as many turns as the sum says.
double sweepBetween(Point2 c, Point2 from, Point2 to, double summed) {
  const double direct = signedAngle(c, from, to);
  return direct + kTwoPi * std::round((summed - direct) / kTwoPi);
}

}  // namespace

Ring rebuildArcs(const std::vector<Point2>& pts, const ArcTable& t) {
  const std::size_t n = pts.size();
  Ring ring;
  if (n < 2 || t.arcs.empty()) {
    for (const Point2& p : pts) ring.push_back({p, 0});
    return ring;
  }
  const std::vector<int> seg = arcsOfSides(pts, t);
  // a ring that is one whole circle: two half arcs
  const bool allSame = std::all_of(seg.begin(), seg.end(), [&](int s) { return s >= 0 && s == seg[0]; });
  if (allSame) {
    const ArcInfo& a = t.arcs[static_cast<std::size_t>(seg[0])];
    const std::size_t h = n / 2;
    double s1 = 0, s2 = 0;
    for (std::size_t j = 0; j < h; ++j) s1 += signedAngle(a.center, pts[j], pts[j + 1]);
    for (std::size_t j = h; j < n; ++j) s2 += signedAngle(a.center, pts[j], pts[(j + 1) % n]);
    const Point2 p0 = radially(a, pts[0]), ph = radially(a, pts[h]);
    s1 = sweepBetween(a.center, p0, ph, s1);
    const double whole = s1 + s2 < 0 ? -kTwoPi : kTwoPi;
    return {{p0, std::tan(s1 / 4)}, {ph, std::tan((whole - s1) / 4)}};
  }
  std::vector<Point2> at = pts;
  for (std::size_t k = 0; k < n; ++k) {
    const int before = seg[(k + n - 1) % n], after = seg[k];
    if (before != after) at[k] = trueCorner(pts, k, before, after, t);
  }
  // start where a run begins
  std::size_t start = 0;
  for (std::size_t j = 0; j < n; ++j)
    if (seg[j] != seg[(j + n - 1) % n]) {
      start = j;
      break;
    }
  std::size_t j = 0;
  while (j < n) {
    const std::size_t k = (start + j) % n;
    const int id = seg[k];
    if (id < 0) {
      ring.push_back({at[k], 0});
      ++j;
      continue;
    }
    const ArcInfo& a = t.arcs[static_cast<std::size_t>(id)];
    double sweep = 0;
    std::size_t m = j;
    while (m < n && seg[(start + m) % n] == id) {
      const std::size_t kk = (start + m) % n;
      sweep += signedAngle(a.center, at[kk], at[(kk + 1) % n]);
      ++m;
    }
    sweep = sweepBetween(a.center, at[k], at[(start + m) % n], sweep);
    if (std::fabs(sweep) <= kLongestArc) {
      ring.push_back({at[k], std::tan(sweep / 4)});
    } else {
      // halves, with a corner on the circle between them
      const double middle = std::atan2(at[k].y - a.center.y, at[k].x - a.center.x) + sweep / 2;
      ring.push_back({at[k], std::tan(sweep / 8)});
      ring.push_back(
          {{a.center.x + a.radius * std::cos(middle), a.center.y + a.radius * std::sin(middle)}, std::tan(sweep / 8)});
    }
    j = m;
  }
  return ring;
}

}  // namespace dravik::cad::geosbridge
