// The vertices of the automation layer's polylines and their widths,
// bulges, closing and elevation, and the coordinates of the kinds that have
// them: what EntityImpl (host_entity.cpp) answers for these members.
#include "cad/host/host_vertices.h"

#include <cmath>

#include "cad/db/entities.h"
#include "cad/host/host_internal.h"

namespace dravik::cad::hostpoly {

using host::Raise;

namespace {

// n is the vertex count, so valid indices run from 0 to n - 1 and an empty polyline refuses every
// index. Negative values are sorted out before the cast to the unsigned size type.
void checkIndex(int i, std::size_t n) {
  if (i < 0 || static_cast<std::size_t>(i) >= n) Raise(host::kInvalidArgument, "顶点索引越界");
}

}  // namespace

// Gives one flat array whose stride depends on the kind: two numbers per vertex for an LwPolyline,
// three for the others. An LwPolyline's height is not in the array and is read through Elevation.
// The type test before each cast is what makes the static_cast valid.
std::vector<double> Coordinates(const Entity& e) {
  std::vector<double> out;
  if (e.type() == EntityType::LwPolyline) {
    const auto& points = static_cast<const LwPolyline&>(e).points;
    out.reserve(2 * points.size());
    for (const auto& p : points) out.push_back(p.x), out.push_back(p.y);
    return out;
  }
  if (e.type() == EntityType::Polyline) {
    const auto& vertices = static_cast<const Polyline&>(e).vertices;
    out.reserve(3 * vertices.size());
    for (const auto& v : vertices) out.insert(out.end(), {v.location.x, v.location.y, v.location.z});
    return out;
  }
  if (e.type() == EntityType::Point) {
    auto p = static_cast<const PointEntity&>(e).location;
    return {p.x, p.y, p.z};
  }
  if (e.type() == EntityType::Solid) {
    for (const auto& p : static_cast<const Solid&>(e).corners) out.insert(out.end(), {p.x, p.y, p.z});
    return out;
  }
  // NotSupported does not return, which is why no value follows it here or in the other getters.
  NotSupported(e, "Coordinates");
}

// The array length is checked before anything is changed, so a refused array leaves the entity as
// it was. The array replaces all vertices, and their number may grow or shrink.
void SetCoordinates(Entity& e, const std::vector<double>& c) {
  if (e.type() == EntityType::LwPolyline) {
    auto& pl = static_cast<LwPolyline&>(e);
    // At least two vertices of two numbers each. {0,0, 10,0, 10,5} has six numbers and makes three
    // vertices; five numbers are refused.
    if (c.size() < 4 || c.size() % 2) Raise(host::kInvalidArgument, "坐标数组无效");
    std::size_t n = c.size() / 2;
    pl.points.resize(n);
    for (std::size_t i = 0; i < n; ++i) pl.points[i] = {c[2 * i], c[2 * i + 1]};
    // An empty list stays empty, as the polyline then stores no values per vertex. A filled one
    // must keep the length of points: going from three to five vertices turns {1,0,0} into
    // {1,0,0,0,0}, and shrinking drops values from the end.
    if (!pl.bulges.empty()) pl.bulges.resize(n, 0);
    if (!pl.startWidths.empty()) pl.startWidths.resize(n, 0);
    if (!pl.endWidths.empty()) pl.endWidths.resize(n, 0);
  } else if (e.type() == EntityType::Polyline) {
    auto& pl = static_cast<Polyline&>(e);
    if (c.size() < 6 || c.size() % 3) Raise(host::kInvalidArgument, "坐标数组无效");
    std::size_t n = c.size() / 3;
    PolyVertex proto;
    // Added vertices take the bulge, widths and other properties of the last one.
    if (!pl.vertices.empty()) proto = pl.vertices.back();
    // The handle must not be copied along, or several vertices would carry the same one.
    proto.handle = 0;
    // resize uses proto only for vertices it appends; those already there keep their handles,
    // bulges and widths and just get a new location below.
    pl.vertices.resize(n, proto);
    for (std::size_t i = 0; i < n; ++i) pl.vertices[i].location = {c[3 * i], c[3 * i + 1], c[3 * i + 2]};
  } else if (e.type() == EntityType::Point) {
    if (c.size() != 3) Raise(host::kInvalidArgument, "坐标数组无效");
    static_cast<PointEntity&>(e).location = {c[0], c[1], c[2]};
  } else {
    NotSupported(e, "Coordinates");
  }
}

host::Point3 Coordinate(const Entity& e, int i) {
  if (e.type() == EntityType::LwPolyline) {
    const auto& pl = static_cast<const LwPolyline&>(e);
    checkIndex(i, pl.points.size());
    // z is given as 0 whatever the polyline's elevation is; a caller that needs the height asks
    // Elevation.
    return {pl.points[i].x, pl.points[i].y, 0};
  }
  if (e.type() == EntityType::Polyline) {
    const auto& pl = static_cast<const Polyline&>(e);
    checkIndex(i, pl.vertices.size());
    return ToHost(pl.vertices[i].location);
  }
  NotSupported(e, "Coordinate");
}

void SetCoordinate(Entity& e, int i, const host::Point3& p) {
  if (e.type() == EntityType::LwPolyline) {
    auto& pl = static_cast<LwPolyline&>(e);
    checkIndex(i, pl.points.size());
    // The z of p is dropped, since these vertices hold only x and y.
    pl.points[i] = {p.x, p.y};
  } else if (e.type() == EntityType::Polyline) {
    auto& pl = static_cast<Polyline&>(e);
    checkIndex(i, pl.vertices.size());
    pl.vertices[i].location = ToDb(p);
  } else {
    NotSupported(e, "Coordinate");
  }
}

void AddVertex(Entity& e, int i, const host::Point3& p) {
  if (e.type() != EntityType::LwPolyline) NotSupported(e, "AddVertex");
  auto& pl = static_cast<LwPolyline&>(e);
  // Unlike checkIndex this lets i equal the vertex count, the place after the last vertex. With
  // three vertices 0 to 3 are accepted and 4 is refused.
  if (i < 0 || i > static_cast<int>(pl.points.size())) Raise(host::kInvalidArgument, "顶点索引越界");
  pl.insertVertex(static_cast<std::size_t>(i), {p.x, p.y});
}

// A bulge is the tangent of a quarter of the arc's included angle: 0 is a straight segment and 1 a
// half circle. Of the old-style polylines only 2D ones answer.
double GetBulge(const Entity& e, int i) {
  if (e.type() == EntityType::LwPolyline) {
    const auto& pl = static_cast<const LwPolyline&>(e);
    checkIndex(i, pl.points.size());
    return pl.bulge(i);
  }
  if (e.type() == EntityType::Polyline && static_cast<const Polyline&>(e).is2d()) {
    const auto& pl = static_cast<const Polyline&>(e);
    checkIndex(i, pl.vertices.size());
    return pl.vertices[i].bulge;
  }
  NotSupported(e, "GetBulge");
}

std::vector<double> Bulges(const Entity& e) {
  std::vector<double> out;
  if (e.type() == EntityType::LwPolyline) {
    const auto& pl = static_cast<const LwPolyline&>(e);
    out.reserve(pl.points.size());
    // Read through bulge(i) and not from the bulges list, which may be empty. The result has one
    // value per vertex either way, in vertex order.
    for (std::size_t i = 0; i < pl.points.size(); ++i) out.push_back(pl.bulge(i));
  } else if (e.type() == EntityType::Polyline && static_cast<const Polyline&>(e).is2d()) {
    const auto& pl = static_cast<const Polyline&>(e);
    out.reserve(pl.vertices.size());
    for (const auto& v : pl.vertices) out.push_back(v.bulge);
  } else {
    NotSupported(e, "Bulges");
  }
  return out;
}

void SetBulge(Entity& e, int i, double b) {
  if (e.type() == EntityType::LwPolyline) {
    auto& pl = static_cast<LwPolyline&>(e);
    checkIndex(i, pl.points.size());
    // Goes through the setter because the bulges list may still be empty, so it cannot be indexed
    // directly.
    pl.setBulge(i, b);
  } else if (e.type() == EntityType::Polyline && static_cast<Polyline&>(e).is2d()) {
    auto& pl = static_cast<Polyline&>(e);
    checkIndex(i, pl.vertices.size());
    pl.vertices[i].bulge = b;
  } else {
    NotSupported(e, "SetBulge");
  }
}

// Both widths are written together, and only after the type and index tests have passed.
void GetWidth(const Entity& e, int i, double& sw, double& ew) {
  if (e.type() == EntityType::LwPolyline) {
    const auto& pl = static_cast<const LwPolyline&>(e);
    checkIndex(i, pl.points.size());
    // Without widths per vertex the constant width stands for both ends: a constantWidth of 2
    // gives sw = 2 and ew = 2 at every valid index.
    sw = pl.hasWidths() ? pl.startWidth(i) : pl.constantWidth;
    ew = pl.hasWidths() ? pl.endWidth(i) : pl.constantWidth;
    return;
  }
  if (e.type() == EntityType::Polyline && static_cast<const Polyline&>(e).is2d()) {
    const auto& pl = static_cast<const Polyline&>(e);
    checkIndex(i, pl.vertices.size());
    sw = pl.vertices[i].startWidth;
    ew = pl.vertices[i].endWidth;
    return;
  }
  NotSupported(e, "GetWidth");
}

void SetWidth(Entity& e, int i, double sw, double ew) {
  if (e.type() == EntityType::LwPolyline) {
    auto& pl = static_cast<LwPolyline&>(e);
    checkIndex(i, pl.points.size());
    pl.setWidth(i, sw, ew);
  } else if (e.type() == EntityType::Polyline && static_cast<Polyline&>(e).is2d()) {
    auto& pl = static_cast<Polyline&>(e);
    checkIndex(i, pl.vertices.size());
    // Only this vertex changes; the polyline's default widths stay as they are.
    pl.vertices[i].startWidth = sw;
    pl.vertices[i].endWidth = ew;
  } else {
    NotSupported(e, "SetWidth");
  }
}

bool Closed(const Entity& e) {
  if (e.type() == EntityType::LwPolyline) return static_cast<const LwPolyline&>(e).closed;
  // No is2d test here or in SetClosed: 3D polylines can be closed too, while bulges and widths are
  // refused for them.
  if (e.type() == EntityType::Polyline) return static_cast<const Polyline&>(e).closed();
  NotSupported(e, "Closed");
}

void SetClosed(Entity& e, bool c) {
  if (e.type() == EntityType::LwPolyline)
    static_cast<LwPolyline&>(e).closed = c;
  else if (e.type() == EntityType::Polyline)
    static_cast<Polyline&>(e).setClosed(c);
  else
    NotSupported(e, "Closed");
}

double ConstantWidth(const Entity& e) {
  if (e.type() == EntityType::LwPolyline) {
    const auto& pl = static_cast<const LwPolyline&>(e);
    // Varying widths have no constant width, as the automation interface says.
    if (pl.hasWidths()) Raise(host::kInvalidInput, "多段线宽度不一致");
    return pl.constantWidth;
  }
  if (e.type() == EntityType::Polyline && static_cast<const Polyline&>(e).is2d()) {
    const auto& pl = static_cast<const Polyline&>(e);
    // The width every segment starts and ends with; none when they differ.
    const double w = pl.vertices.empty() ? pl.defaultStartWidth : pl.vertices.front().startWidth;
    // Every start and end width is compared exactly with the first start width. Vertices (2,2) and
    // (2,2) give 2, while (2,2) and (2,3) raise.
    for (const PolyVertex& v : pl.vertices)
      if (v.startWidth != w || v.endWidth != w) Raise(host::kInvalidInput, "多段线宽度不一致");
    // With no vertices the loop tests nothing, so the two default widths have to agree instead.
    if (pl.vertices.empty() && pl.defaultEndWidth != w) Raise(host::kInvalidInput, "多段线宽度不一致");
    return w;
  }
  NotSupported(e, "ConstantWidth");
}

void SetConstantWidth(Entity& e, double w) {
  // Tested before any change. NaN needs the isfinite test, because w < 0 is false for it.
  if (!std::isfinite(w) || w < 0) Raise(host::kInvalidArgument, "宽度无效");
  if (e.type() == EntityType::LwPolyline) {
    auto& pl = static_cast<LwPolyline&>(e);
    pl.constantWidth = w;
    // The widths per vertex are dropped, so that the one width holds for the whole polyline.
    pl.startWidths.clear();
    pl.endWidths.clear();
  } else if (e.type() == EntityType::Polyline && static_cast<Polyline&>(e).is2d()) {
    // An old-style polyline keeps its widths on its vertices; the default
    // widths serve vertices added later.
    auto& pl = static_cast<Polyline&>(e);
    pl.defaultStartWidth = pl.defaultEndWidth = w;
    for (PolyVertex& v : pl.vertices) v.startWidth = v.endWidth = w;
  } else {
    NotSupported(e, "ConstantWidth");
  }
}

double Elevation(const Entity& e) {
  if (e.type() == EntityType::LwPolyline) return static_cast<const LwPolyline&>(e).elevation;
  if (e.type() == EntityType::Polyline && static_cast<const Polyline&>(e).is2d())
    return static_cast<const Polyline&>(e).elevation;
  NotSupported(e, "Elevation");
}

void SetElevation(Entity& e, double z) {
  if (e.type() == EntityType::LwPolyline)
    static_cast<LwPolyline&>(e).elevation = z;
  else if (e.type() == EntityType::Polyline && static_cast<Polyline&>(e).is2d()) {
    auto& pl = static_cast<Polyline&>(e);
    pl.elevation = z;
    // Each vertex has its own z and must follow the elevation, or Coordinates would go on giving
    // the old heights. An LwPolyline has just the one value.
    for (auto& v : pl.vertices) v.location.z = z;
  } else
    NotSupported(e, "Elevation");
}

}  // namespace dravik::cad::hostpoly
