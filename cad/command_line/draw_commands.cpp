// Commands that draw new entities from picks or from entities picked:
// LINE, RECTANG, HATCH, and the region combinations UNION, INTERSECT and
// SUBTRACT.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "cad/command_line/host_commands.h"
#include "cad/db/entities.h"
#include "cad/host/host_geometry.h"

namespace dravik::cad {

namespace {

// Segments from point to point, each a line of its own, until Enter: U
// takes back the last segment, C closes the run at its first point.
void LineCommand(CommandContext& c) {
  const std::optional<Point3> first = c.GetPoint("指定第一个点: ", true);
  if (!first) return;
  std::vector<Point3> points{*first};
  std::vector<Handle> segments;
  // The handle is kept, not a pointer, so that U can look the segment up again later.
  auto add = [&](const Point3& from, const Point3& to) {
    auto line = std::make_unique<Line>(from, to);
    c.db().applyCurrentProperties(*line);
    segments.push_back(c.Add(std::move(line)).handle);
  };
  for (;;) {
    // C needs two segments, that is three entered points; with one, closing would only draw the
    // same segment back.
    const bool closable = segments.size() >= 2;
    Request r;
    r.prompt = closable ? "指定下一点或 [闭合(C)/放弃(U)]: " : "指定下一点或 [放弃(U)]: ";
    r.point = true;
    r.keywords = closable ? Keywords{"Close", "Undo"} : Keywords{"Undo"};
    const Reply a = c.Ask(r);
    if (a.kind == Reply::Kind::Enter) return;
    if (a.kind == Reply::Kind::Keyword && a.text == "Close") {
      add(points.back(), points.front());
      return;
    }
    if (a.kind == Reply::Kind::Keyword) {
      // points holds one entry more than segments, so the first point stays when there is nothing
      // to undo and points.back() is valid on every turn.
      if (segments.empty()) {
        c.Print("没有可放弃的线段。");
        continue;
      }
      // Both lists are shortened even if the handle no longer finds an entity, which keeps them in
      // step.
      if (Entity* last = c.db().entityByHandle(segments.back())) c.Erase(*last);
      segments.pop_back();
      points.pop_back();
      continue;
    }
    if (a.kind != Reply::Kind::Point) continue;
    // The segment is added before the push, while points.back() is still its start.
    add(points.back(), a.point);
    points.push_back(a.point);
  }
}

void RectangCommand(CommandContext& c) {
  // A first corner is required: Enter asks again.
  Request r;
  r.prompt = "指定第一个角点或 [倒角(C)/标高(E)/圆角(F)/厚度(T)/宽度(W)]: ";
  r.point = true;
  r.allowEnter = false;
  Reply a = c.Ask(r);
  auto b = c.GetPoint("指定另一个角点或 [尺寸(D)]: ");
  Point3 p = a.point, q = *b;
  // The comparison is exact: only corners sharing an x or a y are refused, however thin the
  // rectangle.
  if (p.x == q.x || p.y == q.y) {
    c.Print("矩形的边长不能为零。");
    return;
  }
  auto pl = std::make_unique<LwPolyline>();
  c.db().applyCurrentProperties(*pl);
  // The sides run along x and y: corners (1,2) and (4,6) give (1,2), (4,2), (4,6), (1,6). The z of
  // the second corner is not used; the elevation comes from the first.
  pl->points = {{p.x, p.y}, {q.x, p.y}, {q.x, q.y}, {p.x, q.y}};
  pl->closed = true;
  pl->elevation = p.z;
  c.Add(std::move(pl));
}

// The boundary path of a closed curve, nullopt for one that is not closed.
std::optional<HatchPath> PathOf(const Entity& e) {
  if (!CanBoundHatch(e.type())) return std::nullopt;
  HatchPath path;
  path.flags = 1 | 2;
  if (e.type() == EntityType::LwPolyline) {
    const auto& p = static_cast<const LwPolyline&>(e);
    // A polyline also counts as closed when its last point repeats the first. That repeat is
    // dropped below, so (0,0), (4,0), (4,3), (0,0) gives a path of three points.
    bool closedByPoints = p.size() > 2 && p.points.front() == p.points.back();
    if (!p.closed && !closedByPoints) return std::nullopt;
    path.points = p.points;
    if (closedByPoints) path.points.pop_back();
    if (p.hasBulges()) {
      // Only the end of the list was cut, so index i still means the same vertex in the polyline
      // and in the path.
      for (std::size_t i = 0; i < path.points.size(); ++i) path.bulges.push_back(p.bulge(i));
    }
    return path;
  }
  if (e.type() == EntityType::Polyline) {
    const auto& p = static_cast<const Polyline&>(e);
    // Here the closed flag alone decides; a repeated first point does not count as it does for
    // LwPolyline.
    if (!p.is2d() || !p.closed()) return std::nullopt;
    bool bulges = false;
    for (const auto& v : p.vertices) {
      if (v.flags & 16) continue;  // spline frame points are not drawn
      path.points.push_back(v.location.xy());
      path.bulges.push_back(v.bulge);
      bulges = bulges || v.bulge != 0;
    }
    // A path has one bulge for each point or none at all, so a list of zeros is dropped.
    if (!bulges) path.bulges.clear();
    return path;
  }
  if (e.type() == EntityType::Circle) {
    const auto& ci = static_cast<const Circle&>(e);
    Point2 c = ci.center.xy();
    // Two opposite points joined by two half circles. A bulge is the tangent of a quarter of the
    // arc's angle, and tan(180/4 degrees) is 1. Centre (5,5) with radius 2 gives (7,5) and (3,5).
    path.points = {{c.x + ci.radius, c.y}, {c.x - ci.radius, c.y}};
    path.bulges = {1, 1};
    return path;
  }
  return std::nullopt;
}

// The pattern is settled first and the boundaries are picked after it. The hatch joins the drawing
// only in the last line, so each early return discards it and leaves no half-made entity.
void HatchCommand(CommandContext& c) {
  Request r;
  r.prompt = "输入图案名或 [?/实体(S)/用户定义(U)] <ANSI31>: ";
  r.text = true;
  r.keywords = {"?", "Solid", "User"};
  Reply a = c.Ask(r);
  auto hatch = std::make_unique<Hatch>();
  c.db().applyCurrentProperties(*hatch);
  if (a.kind == Reply::Kind::Keyword && a.text == "Solid") {
    hatch->patternName = "SOLID";
    hatch->solidFill = true;
  } else if (a.kind == Reply::Kind::Keyword && a.text == "User") {
    double angle = c.GetNumber("指定十字光标线的角度 <0>: ", 0.0).value_or(0);
    double spacing = c.GetNumber("指定行距 <1>: ", 1.0).value_or(1);
    std::string twice = c.GetKeyword("是否双向图案填充区域? [是(Y)/否(N)] <N>: ", {"Yes", "No"}, "No");
    // Tested only after all three questions, so a string sent with the answers has them consumed.
    // Written as a negation so that NaN is refused too.
    if (!(spacing > 0)) {
      c.Print("行距必须大于零。");
      return;
    }
    hatch->patternName = "_USER";
    hatch->solidFill = false;
    hatch->patternType = 0;
    hatch->patternAngle = angle;
    hatch->patternScale = spacing;
    hatch->patternDouble = twice == "Yes";
    auto line = [&](double deg) {
      HatchPatternLine l;
      l.angle = deg;
      double rad = degToRad(deg);
      // The step from one line to the next is at right angles to the line and as long as the
      // spacing: with spacing 2, angle 0 gives (0,2) and angle 90 gives (-2,0).
      l.offset = {-spacing * std::sin(rad), spacing * std::cos(rad)};
      return l;
    };
    hatch->patternLines.push_back(line(angle));
    if (hatch->patternDouble) hatch->patternLines.push_back(line(angle + 90));
  } else if (a.kind == Reply::Kind::Keyword) {
    // Of the keywords offered, only "?" is left to arrive here.
    c.Print("该选项不可用。");
    return;
  } else {
    // A typed name is put in capitals and not looked up here; Enter takes ANSI31. No pattern lines
    // are filled in on this branch.
    hatch->patternName = a.kind == Reply::Kind::Text ? upperAscii(a.text) : "ANSI31";
    hatch->solidFill = false;
    hatch->patternType = 1;
    hatch->patternScale = c.GetNumber("指定图案缩放比例 <1>: ", 1.0).value_or(1);
    hatch->patternAngle = c.GetNumber("指定图案角度 <0>: ", 0.0).value_or(0);
  }
  c.Print("选择定义图案填充边界的对象或 <直接图案填充>,");
  std::vector<Handle> sel = c.SelectObjects();
  // Each picked entity that can bound a hatch adds a path of its own; the others are passed over
  // without a message.
  for (Handle h : sel)
    if (Entity* e = c.db().entityByHandle(h))
      if (auto path = PathOf(*e)) {
        path->sourceBoundaries.clear();
        hatch->paths.push_back(std::move(*path));
      }
  if (hatch->paths.empty()) {
    c.Print("未找到有效的图案填充边界。");
    return;
  }
  c.Add(std::move(hatch));
}

// ---------------------------------------------------------------------------
// Regions: UNION, INTERSECT, SUBTRACT
// ---------------------------------------------------------------------------

std::vector<Entity*> RegionsOf(CommandContext& c, const std::vector<Handle>& sel) {
  // Callers cast what they get to Region without checking, so nothing but regions may enter this
  // list.
  std::vector<Entity*> out;
  int other = 0;
  for (Entity* e : Editable(c, sel))
    if (e->type() == EntityType::Region)
      out.push_back(e);
    else
      ++other;
  if (other) c.Print(std::to_string(other) + " 个不是实体或面域。");
  return out;
}

// Combines `others` into `target`; each one used is erased.  A union
// takes them all in one overlay (uniting a thousand parcels pair by pair
// rebuilt and read back the growing region a thousand times); the others
// one by one, in order.
void Combine(CommandContext& c, Entity& target, const std::vector<Entity*>& others, int op) {
  // Changing comes before the first alteration of the target and touch after the last; the
  // commands here that alter geometry keep that order.
  c.Changing(target);
  std::vector<Entity*> used;
  for (Entity* o : others)
    if (o != &target && !o->erased() && std::find(used.begin(), used.end(), o) == used.end()) used.push_back(o);
  if (op == 0) {
    hostgeom::RegionUnion(target, {used.begin(), used.end()});
    for (Entity* o : used) c.Erase(*o);
  } else {
    // The result accumulates in the target: with a and b it is first combined with a, and that
    // result with b.
    for (Entity* o : used) {
      hostgeom::RegionBoolean(static_cast<Region&>(target), *o, op);
      c.Erase(*o);
    }
  }
  c.db().touch(target);
}

void BooleanCommand(CommandContext& c, int op) {
  auto regions = RegionsOf(c, c.SelectObjects());
  if (regions.size() < 2) {
    c.Print("至少需要两个实体或共面的面域。");
    return;
  }
  // The first region is altered in place and keeps its identity; the rest are used up. With fewer
  // than two, nothing has been touched yet.
  Combine(c, *regions.front(), {regions.begin() + 1, regions.end()}, op);
}

// Combine does not serve here, because it erases each operand after one use while a cutter is
// needed for every target.
void SubtractCommand(CommandContext& c) {
  c.Print("选择要从中减去的实体或面域...");
  auto targets = RegionsOf(c, c.SelectObjects());
  c.Print("选择要减去的实体或面域...");
  auto cutters = RegionsOf(c, c.SelectObjects());
  if (targets.empty() || cutters.empty()) return;
  // Each cutter is used on every target; it is erased after the last.
  for (Entity* t : targets) {
    c.Changing(*t);
    for (Entity* k : cutters)
      if (k != t) hostgeom::RegionBoolean(static_cast<Region&>(*t), *k, 2);
    c.db().touch(*t);
  }
  // A region picked both as target and as cutter is not cut by itself, and it stays in the
  // drawing.
  for (Entity* k : cutters)
    if (std::find(targets.begin(), targets.end(), k) == targets.end()) c.Erase(*k);
}

}  // namespace

void RegisterDrawCommands(CommandRegistry& r) {
  r.Add({"LINE", "L"}, LineCommand);
  r.Add({"RECTANG", "RECTANGLE"}, RectangCommand);
  r.Add({"HATCH", "-HATCH"}, HatchCommand);
  // The number reaches Combine unchanged: 0 takes its single overlay, other values the one-by-one
  // loop.
  r.Add({"UNION"}, [](CommandContext& c) { BooleanCommand(c, 0); });
  r.Add({"INTERSECT"}, [](CommandContext& c) { BooleanCommand(c, 1); });
  r.Add({"SUBTRACT"}, SubtractCommand);
}

}  // namespace dravik::cad
