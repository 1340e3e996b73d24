// PEDIT: joining curves into polylines, closing and opening them, their
// width, and their fit, spline and decurved forms.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cad/command_line/host_commands.h"
#include "cad/db/entities.h"

namespace dravik::cad {

namespace {

// A curve as a run of vertices with bulges (the bulge of the last vertex
// is unused), for joining.
struct Chain {
  std::vector<Point2> pts;
  std::vector<double> bulges;
  double z = 0;
  Entity* source = nullptr;
};

// The chain of a curve, written into `ch` (its vectors' memory used
// again); false for a curve that cannot be joined.
bool ChainOf(Entity& e, Chain& ch) {
  if (!CanJoin(e.type())) return false;
  ch.pts.clear();
  ch.bulges.clear();
  ch.source = &e;
  if (e.type() == EntityType::Line) {
    auto& l = static_cast<Line&>(e);
    ch.pts.push_back(l.start.xy());
    ch.pts.push_back(l.end.xy());
    ch.bulges.assign(2, 0.0);
    ch.z = l.start.z;
    return true;
  }
  if (e.type() == EntityType::Arc) {
    auto& a = static_cast<Arc&>(e);
    double sa = degToRad(a.startAngle), ea = degToRad(a.endAngle);
    double sweep = std::fmod(ea - sa, 2 * kPi);
    if (sweep <= 0) sweep += 2 * kPi;
    Point2 c = a.center.xy();
    ch.pts.push_back({c.x + a.radius * std::cos(sa), c.y + a.radius * std::sin(sa)});
    ch.pts.push_back({c.x + a.radius * std::cos(ea), c.y + a.radius * std::sin(ea)});
    ch.bulges.push_back(std::tan(sweep / 4));
    ch.bulges.push_back(0);
    ch.z = a.center.z;
    return true;
  }
  if (e.type() == EntityType::LwPolyline) {
    auto& p = static_cast<LwPolyline&>(e);
    if (p.closed || p.size() < 2) return false;
    ch.pts.assign(p.points.begin(), p.points.end());
    for (std::size_t i = 0; i < p.size(); ++i) ch.bulges.push_back(p.bulge(i));
    ch.z = p.elevation;
    return true;
  }
  if (e.type() == EntityType::Polyline) {
    auto& p = static_cast<Polyline&>(e);
    if (!p.is2d() || p.closed()) return false;
    for (const auto& v : p.vertices) {
      if (v.flags & 16) continue;
      ch.pts.push_back(v.location.xy());
      ch.bulges.push_back(v.bulge);
    }
    ch.z = p.elevation;
    return ch.pts.size() >= 2;
  }
  return false;
}

void Reverse(Chain& ch) {
  std::reverse(ch.pts.begin(), ch.pts.end());
  std::vector<double> b(ch.bulges.size(), 0);
  for (std::size_t i = 0; i + 1 < ch.pts.size(); ++i) b[i] = -ch.bulges[ch.pts.size() - 2 - i];
  ch.bulges = b;
}

double Dist(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Appends `next` (already turned to run on from a's end) to a.
void Append(Chain& a, const Chain& next) {
  a.bulges.back() = next.bulges.front();
  for (std::size_t i = 1; i < next.pts.size(); ++i) {
    a.pts.push_back(next.pts[i]);
    a.bulges.push_back(next.bulges[i]);
  }
}

// The polyline takes the chain's vertices; its bulges only when one of them
// is not 0 (otherwise the chain keeps their memory).
std::unique_ptr<LwPolyline> PolylineOf(Chain& ch, const Entity& props, bool closed) {
  auto pl = std::make_unique<LwPolyline>();
  pl->takeCommonProperties(props);
  pl->xdata = props.xdata;
  pl->points = std::move(ch.pts);
  pl->elevation = ch.z;
  pl->closed = closed;
  bool any = false;
  for (double b : ch.bulges) any = any || b != 0;
  if (any) pl->bulges = std::move(ch.bulges);
  if (closed && pl->points.size() > 2) {
    pl->points.pop_back();
    if (any) pl->bulges.pop_back();
  }
  if (auto* src = dynamic_cast<const LwPolyline*>(&props)) {
    pl->constantWidth = src->constantWidth;
    pl->plinegen = src->plinegen;
  }
  return pl;
}

// How a piece joins a run: after its end or before its start, turned
// round or as it runs.
enum class Joint { After, AfterTurned, Before, BeforeTurned };
struct Fit {
  double distance;
  Joint joint;
};

// The nearest of the four ways `piece` meets the run.  A piece shorter than
// the fuzz distance lies within it at both ends: taken by the first end in
// reach, an arc of a sliver ran backwards, its bulge turned (the pieces of
// an exploded 5 cm parcel are joined with a fuzz of 1 cm).
Fit NearestJoint(const Chain& run, const Chain& piece) {
  const Fit fits[] = {{Dist(run.pts.back(), piece.pts.front()), Joint::After},
                      {Dist(run.pts.back(), piece.pts.back()), Joint::AfterTurned},
                      {Dist(run.pts.front(), piece.pts.back()), Joint::Before},
                      {Dist(run.pts.front(), piece.pts.front()), Joint::BeforeTurned}};
  return *std::min_element(std::begin(fits), std::end(fits),
                           [](const Fit& a, const Fit& b) { return a.distance < b.distance; });
}

// `piece` joined to the run as `joint` says.
void Join(Chain& run, const Chain& piece, Joint joint) {
  if (joint == Joint::After) {
    Append(run, piece);
    return;
  }
  Chain next = piece;
  if (joint != Joint::Before) Reverse(next);
  if (joint == Joint::AfterTurned) {
    Append(run, next);
  } else {
    Append(next, run);
    run = std::move(next);
  }
}

// Joins the curves whose ends lie within the fuzz distance of each other;
// each run of joined pieces becomes one polyline that takes the place of
// its pieces.  Returns how many pieces went into polylines.
int JoinCurves(CommandContext& c, const std::vector<Entity*>& curves, double fuzz) {
  // The chains, the marks and the run are kept from one join to the next
  // with their memory: a program joins the pieces of every parcel's
  // boundary, each join a handful of lines.
  thread_local std::vector<Chain> chains;
  thread_local std::vector<char> used;
  thread_local std::vector<Entity*> pieces;
  thread_local Chain run;
  std::size_t count = 0, vertices = 0;
  for (Entity* e : curves) {
    if (count == chains.size()) chains.emplace_back();
    if (ChainOf(*e, chains[count])) vertices += chains[count++].pts.size();
  }
  used.assign(count, 0);
  int joined = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (used[i]) continue;
    used[i] = true;
    pieces.clear();
    pieces.push_back(chains[i].source);
    // Room for every piece at once: the boundary of an exploded region is
    // one run of all its pieces, which would otherwise grow piece by piece.
    // The vertices become the polyline's.
    run.pts.clear();
    run.pts.reserve(vertices);
    run.pts.assign(chains[i].pts.begin(), chains[i].pts.end());
    run.bulges.reserve(vertices);
    run.bulges.assign(chains[i].bulges.begin(), chains[i].bulges.end());
    run.z = chains[i].z;
    run.source = chains[i].source;
    bool grew = true;
    while (grew) {
      grew = false;
      // A piece meeting the run exactly joins at once, as the pieces of an
      // exploded region all do, in one pass; of those only within the
      // fuzz distance the nearest joins, and the pass starts again.
      std::size_t nearest = count;
      Fit best{fuzz, Joint::After};
      for (std::size_t k = 0; k < count; ++k) {
        if (used[k]) continue;
        const Fit fit = NearestJoint(run, chains[k]);
        if (!(fit.distance <= fuzz)) continue;  // a point of no number meets nothing
        if (fit.distance > 0) {
          if (nearest == count || fit.distance < best.distance) {
            nearest = k;
            best = fit;
          }
          continue;
        }
        used[k] = grew = true;
        pieces.push_back(chains[k].source);
        Join(run, chains[k], fit.joint);
      }
      if (grew || nearest == count) continue;
      used[nearest] = grew = true;
      pieces.push_back(chains[nearest].source);
      Join(run, chains[nearest], best.joint);
    }
    // Ends that meet close the run when it bounds an area: three segments,
    // or two when one of them is an arc (a disc of two half circles).
    const bool bounds = run.pts.size() > 3 ||
                        (run.pts.size() == 3 && run.bulges.size() >= 2 && (run.bulges[0] != 0 || run.bulges[1] != 0));
    bool closed = bounds && Dist(run.pts.front(), run.pts.back()) <= fuzz;
    const Entity& props = *pieces.front();
    auto pl = PolylineOf(run, props, closed);
    for (Entity* p : pieces) c.Erase(*p);
    c.Add(std::move(pl));
    joined += static_cast<int>(pieces.size());
  }
  return joined;
}

// A lightweight polyline from a line or an arc, in its place.
Entity* ToPolyline(CommandContext& c, Entity& e) {
  Chain ch;
  if (!ChainOf(e, ch)) return nullptr;
  auto pl = PolylineOf(ch, e, false);
  c.Erase(e);
  return &c.Add(std::move(pl));
}

// A 2-D polyline with the vertices of a lightweight one (fit and spline
// curves need the old-style polyline's vertex flags).
Polyline& ToHeavy(CommandContext& c, Entity& e) {
  if (e.type() == EntityType::Polyline) {
    c.Changing(e);
    return static_cast<Polyline&>(e);
  }
  auto& lw = static_cast<LwPolyline&>(e);
  auto pl = std::make_unique<Polyline>();
  pl->takeCommonProperties(lw);
  pl->xdata = lw.xdata;
  pl->elevation = lw.elevation;
  pl->setClosed(lw.closed);
  for (std::size_t i = 0; i < lw.size(); ++i) {
    PolyVertex v;
    v.location = {lw.points[i].x, lw.points[i].y, lw.elevation};
    v.bulge = lw.bulge(i);
    v.startWidth = v.endWidth = lw.constantWidth;
    pl->vertices.push_back(v);
  }
  c.Erase(lw);
  return static_cast<Polyline&>(c.Add(std::move(pl)));
}

// The drawn vertices of a 2-D polyline before fitting: the frame of a
// spline, or the vertices that are not fit points.
std::vector<PolyVertex> FrameOf(const Polyline& p) {
  std::vector<PolyVertex> out;
  bool spline = p.flags & Polyline::kSplineFit;
  for (auto v : p.vertices) {
    if (spline ? !(v.flags & 16) : (v.flags & 1)) continue;
    v.flags = 0;
    v.bulge = 0;
    out.push_back(v);
  }
  return out;
}

void Decurve(CommandContext& c, Entity& e) {
  c.Changing(e);
  if (e.type() == EntityType::LwPolyline) {
    static_cast<LwPolyline&>(e).bulges.clear();
  } else if (e.type() == EntityType::Polyline) {
    auto& p = static_cast<Polyline&>(e);
    p.vertices = FrameOf(p);
    p.flags &= ~(Polyline::kCurveFit | Polyline::kSplineFit);
    p.curveType = 0;
  }
  c.db().touch(e);
}

// Fit: an arc through each pair of vertices, leaving each vertex along the
// direction from its previous to its next vertex.
void Fit(CommandContext& c, Entity& e) {
  Polyline& p = ToHeavy(c, e);
  auto frame = FrameOf(p);
  const std::size_t n = frame.size();
  if (n < 3) return;
  const bool closed = p.closed();
  for (std::size_t i = 0; i < n; ++i) {
    if (!closed && i + 1 == n) break;
    Point2 a = frame[i].location.xy(), b = frame[(i + 1) % n].location.xy();
    Point2 prev = (i > 0 || closed) ? frame[(i + n - 1) % n].location.xy() : a;
    Point2 tangent = (i > 0 || closed) ? Point2{b.x - prev.x, b.y - prev.y} : Point2{b.x - a.x, b.y - a.y};
    double chordAngle = std::atan2(b.y - a.y, b.x - a.x);
    double tanAngle = std::atan2(tangent.y, tangent.x);
    double half = std::remainder(chordAngle - tanAngle, 2 * kPi);  // half the included angle
    frame[i].bulge = std::tan(half / 2);
    frame[i].tangent = tanAngle;
    frame[i].flags = 2;
  }
  p.vertices = frame;
  p.flags = (p.flags & ~Polyline::kSplineFit) | Polyline::kCurveFit;
  c.db().touch(p);
}

// Spline: a uniform cubic B-spline with the vertices as its frame, eight
// segments per span; the frame is kept (flag 16) for decurving.
void Spline(CommandContext& c, Entity& e) {
  Polyline& p = ToHeavy(c, e);
  auto frame = FrameOf(p);
  const std::size_t n = frame.size();
  if (n < 3) return;
  const bool closed = p.closed();
  std::vector<Point3> ctl;
  for (const auto& v : frame) ctl.push_back(v.location);
  if (!closed) {
    ctl.insert(ctl.begin(), ctl.front());
    ctl.insert(ctl.begin(), ctl.front());
    ctl.push_back(ctl.back());
    ctl.push_back(ctl.back());
  }
  const std::size_t m = ctl.size();
  const std::size_t spans = closed ? m : m - 3;
  constexpr int kSegments = 8;
  std::vector<PolyVertex> out;
  for (const auto& v : frame) {
    PolyVertex f = v;
    f.flags = 16;
    out.push_back(f);
  }
  for (std::size_t s = 0; s < spans; ++s) {
    Point3 P[4];
    for (int k = 0; k < 4; ++k) P[k] = ctl[(s + k) % m];
    for (int j = 0; j < kSegments; ++j) {
      if (!closed && s + 1 == spans && j == kSegments) break;
      double t = static_cast<double>(j) / kSegments, t2 = t * t, t3 = t2 * t;
      double b0 = (1 - t) * (1 - t) * (1 - t) / 6, b1 = (3 * t3 - 6 * t2 + 4) / 6,
             b2 = (-3 * t3 + 3 * t2 + 3 * t + 1) / 6, b3 = t3 / 6;
      PolyVertex v;
      v.location = {P[0].x * b0 + P[1].x * b1 + P[2].x * b2 + P[3].x * b3,
                    P[0].y * b0 + P[1].y * b1 + P[2].y * b2 + P[3].y * b3, p.elevation};
      v.flags = 8;
      out.push_back(v);
    }
  }
  if (!closed) {
    PolyVertex last;
    last.location = {ctl.back().x, ctl.back().y, p.elevation};
    last.flags = 8;
    out.push_back(last);
  }
  p.vertices = out;
  p.flags = (p.flags & ~Polyline::kCurveFit) | Polyline::kSplineFit;
  p.curveType = 6;
  c.db().touch(p);
}

bool IsPolyline(const Entity& e) {
  return e.type() == EntityType::LwPolyline ||
         (e.type() == EntityType::Polyline && static_cast<const Polyline&>(e).is2d());
}

void SetClosed(CommandContext& c, Entity& e, bool closed) {
  c.Changing(e);
  if (e.type() == EntityType::LwPolyline)
    static_cast<LwPolyline&>(e).closed = closed;
  else
    static_cast<Polyline&>(e).setClosed(closed);
  c.db().touch(e);
}

void SetWidth(CommandContext& c, Entity& e, double w) {
  c.Changing(e);
  if (e.type() == EntityType::LwPolyline) {
    auto& p = static_cast<LwPolyline&>(e);
    p.constantWidth = w;
    p.startWidths.clear();
    p.endWidths.clear();
  } else {
    auto& p = static_cast<Polyline&>(e);
    p.defaultStartWidth = p.defaultEndWidth = w;
    for (auto& v : p.vertices) v.startWidth = v.endWidth = w;
  }
}

// The option loop shared by one polyline and several.  `loose`: lines
// and arcs among the targets the user agreed to turn into polylines.  They
// become them before any option but a join, which makes its polylines of
// them directly: the same polylines, without one made and used up for
// every piece.
void PeditOptions(CommandContext& c, std::vector<Handle> targets, bool multiple, std::vector<Handle> loose = {}) {
  auto convert = [&] {
    for (Handle& h : targets)
      if (std::find(loose.begin(), loose.end(), h) != loose.end())
        if (Entity* e = c.db().entityByHandle(h))
          if (Entity* pl = ToPolyline(c, *e)) h = pl->handle;
    loose.clear();
  };
  for (;;) {
    bool closed = false;
    if (!multiple && !targets.empty())
      if (Entity* e = c.db().entityByHandle(targets.front()))
        closed = e->type() == EntityType::LwPolyline ? static_cast<LwPolyline&>(*e).closed
                                                     : static_cast<Polyline&>(*e).closed();
    const char* prompt =
        multiple ? "输入选项 [闭合(C)/打开(O)/合并(J)/宽度(W)/拟合(F)/样条曲线(S)/非曲线化(D)/线型生成(L)/放弃(U)]: "
        : closed
            ? "输入选项 [打开(O)/合并(J)/宽度(W)/编辑顶点(E)/拟合(F)/样条曲线(S)/非曲线化(D)/线型生成(L)/放弃(U)]: "
            : "输入选项 [闭合(C)/合并(J)/宽度(W)/编辑顶点(E)/拟合(F)/样条曲线(S)/非曲线化(D)/线型生成(L)/放弃(U)]: ";
    std::string opt;
    try {
      opt = c.GetKeyword(prompt,
                         {"Close", "Open", "Join", "Width", "Edit", "Fit", "Spline", "Decurve", "Ltype", "Undo"}, "");
    } catch (const CommandCancelled&) {
      convert();
      throw;
    }
    if (opt != "Join") convert();
    if (opt.empty()) return;
    std::vector<Entity*> live;
    live.reserve(targets.size());
    for (Handle h : targets)
      if (Entity* e = c.db().entityByHandle(h)) live.push_back(e);
    if (opt == "Close" || opt == "Open") {
      for (Entity* e : live) SetClosed(c, *e, opt == "Close");
    } else if (opt == "Width") {
      auto w = c.GetNumber("指定所有线段的新宽度: ", std::nullopt);
      if (w && *w >= 0)
        for (Entity* e : live) SetWidth(c, *e, *w);
    } else if (opt == "Fit" || opt == "Spline" || opt == "Decurve") {
      std::vector<Handle> now;
      for (Entity* e : live) {
        if (opt == "Fit")
          Fit(c, *e);
        else if (opt == "Spline")
          Spline(c, *e);
        else
          Decurve(c, *e);
      }
      // Fitting may have put an old-style polyline in a lightweight one's
      // place: follow the newest entities.
      if (opt != "Decurve") {
        targets.clear();
        const auto& ms = c.db().modelSpace();
        for (std::size_t i = ms.size() - live.size(); i < ms.size(); ++i) targets.push_back(ms[i].handle);
      }
    } else if (opt == "Join") {
      double fuzz = 0;
      if (multiple) {
        Request r;
        r.prompt = "输入模糊距离或 [合并类型(J)] <0>: ";
        r.number = true;
        r.keywords = {"Jointype"};
        Reply a = c.Ask(r);
        if (a.kind == Reply::Kind::Number) fuzz = std::abs(a.number);
        if (a.kind == Reply::Kind::Keyword)
          c.GetKeyword("输入合并类型 [延伸(E)/添加(A)/两者都(B)] <延伸>: ", {"Extend", "Add", "Both"}, "Extend");
      } else {
        std::vector<Handle> more = c.SelectObjects();
        for (Handle h : more)
          if (Entity* e = c.db().entityByHandle(h); e && std::find(live.begin(), live.end(), e) == live.end())
            live.push_back(e);
      }
      const std::size_t before = c.db().modelSpace().size();
      int n = JoinCurves(c, live, fuzz);
      loose.clear();
      c.Print(std::to_string(n > 0 ? n - 1 : 0) + " 条线段已添加到多段线");
      targets.clear();
      const auto& ms = c.db().modelSpace();
      for (std::size_t i = std::min(before, ms.size()); i < ms.size(); ++i) targets.push_back(ms[i].handle);
    } else if (opt == "Ltype") {
      std::string on = c.GetKeyword("输入多段线线型生成选项 [开(ON)/关(OFF)] <关>: ", {"ON", "OFF"}, "OFF");
      for (Entity* e : live) {
        c.Changing(*e);
        if (e->type() == EntityType::LwPolyline)
          static_cast<LwPolyline&>(*e).plinegen = on == "ON";
        else {
          auto& p = static_cast<Polyline&>(*e);
          p.flags = on == "ON" ? (p.flags | Polyline::kPlinegen) : (p.flags & ~Polyline::kPlinegen);
        }
      }
    } else {
      c.Print("该选项不可用。");
    }
  }
}

void PeditCommand(CommandContext& c) {
  Request r;
  r.prompt = "选择多段线或 [多条(M)]: ";
  r.entity = true;
  r.keywords = {"Multiple"};
  Reply a = c.Ask(r);
  if (a.kind == Reply::Kind::Keyword) {
    std::vector<Entity*> chosen;
    const std::vector<Handle> selected = c.SelectObjects();
    chosen.reserve(selected.size());
    for (Handle h : selected)
      if (Entity* e = c.db().entityByHandle(h);
          e && !LayerLocked(c.db(), *e) && (IsPolyline(*e) || BecomesPolyline(e->type())))
        chosen.push_back(e);
    bool loose = std::any_of(chosen.begin(), chosen.end(), [](Entity* e) { return !IsPolyline(*e); });
    std::vector<Handle> targets, toConvert;
    targets.reserve(chosen.size());
    if (loose) {
      toConvert.reserve(chosen.size());
      std::string yes = c.GetKeyword("是否将直线和圆弧转换为多段线? [是(Y)/否(N)]? <Y> ", {"Yes", "No"}, "Yes");
      for (Entity* e : chosen)
        if (IsPolyline(*e)) {
          targets.push_back(e->handle);
        } else if (yes == "Yes") {
          targets.push_back(e->handle);
          toConvert.push_back(e->handle);
        }
    } else {
      for (Entity* e : chosen) targets.push_back(e->handle);
    }
    PeditOptions(c, std::move(targets), true, std::move(toConvert));
    return;
  }
  if (a.kind != Reply::Kind::Entity) return;
  Entity* e = c.db().entityByHandle(a.entity);
  if (!e) return;
  if (LayerLocked(c.db(), *e)) {
    c.Print("对象在锁定的图层上。");
    return;
  }
  if (!IsPolyline(*e)) {
    if (!BecomesPolyline(e->type())) {
      c.Print("选定的对象不能编辑为多段线。");
      return;
    }
    std::string yes = c.GetKeyword("选定的对象不是多段线\n是否将其转换为多段线? <Y> ", {"Yes", "No"}, "Yes");
    if (yes != "Yes") return;
    e = ToPolyline(c, *e);
  }
  PeditOptions(c, {e->handle}, false);
}

}  // namespace

void RegisterPeditCommand(CommandRegistry& r) { r.Add({"PEDIT"}, PeditCommand); }

}  // namespace dravik::cad
