/*
 * Draws test parcels and measures a command's result polylines against regions computed by GEOS
 * and GDAL. Outlines, inputs and results alike, go through Densify, which turns arcs into chords,
 * so both sides carry the same kind of approximation. The inputs are combined into the expected
 * region and the result rings into another; the area of their symmetric difference is the error.
 * The GDAL check does this in a Python process fed with text such as Wkt writes. A verdict keeps
 * its -1 defaults when its oracle fails.
 */
#include "parcel_geometry/parcel_geometry_testutil.h"

#include <geos_c.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <sstream>

namespace dravik::parcel_geometry::testing {

host::EntityPtr ParcelTest::Parcel(const std::vector<V>& ring, const std::string& layer, int color) {
  std::vector<double> xy;
  for (const V& v : ring) xy.insert(xy.end(), {v.x, v.y});
  auto pl = ms->AddLightWeightPolyline(xy);
  // The polyline is created from x and y alone, so the bulges are set afterwards, by vertex index.
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (ring[i].bulge != 0) pl->SetBulge(static_cast<int>(i), ring[i].bulge);
  pl->SetClosed(true);
  doc->Layers().Add(layer);
  pl->SetLayer(layer);
  pl->SetColor(color);
  return pl;
}

host::EntityPtr ParcelTest::Rect(double x0, double y0, double x1, double y1, const std::string& layer, int color) {
  return Parcel({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, layer, color);
}

void ParcelTest::Record(const host::EntityPtr& e, const std::vector<std::string>& items) {
  host::XDataArrays x;
  // Group 1001 names the application and has to come before the 1000 strings that belong to it.
  x.push(1001, std::string("SOUTH"));
  for (const auto& s : items) x.push(1000, s);
  e->SetXData(x);
}

// The values come without their group codes; for a record made by Record the application name is
// the first.
std::vector<std::string> ParcelTest::RecordOf(const host::EntityPtr& e) {
  std::vector<std::string> out;
  const host::XDataArrays x = e->GetXData("");
  for (std::size_t i = 0; i < x.size(); ++i) out.push_back(host::VarToString(x.values[i]));
  return out;
}

bool ParcelTest::PrintedHas(const std::string& part) const {
  for (const auto& line : Printed())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

std::vector<std::string> ParcelTest::Handles() const {
  std::vector<std::string> out;
  for (int i = 0; i < ms->Count(); ++i) out.push_back(ms->Item(i)->Handle());
  return out;
}

// The list in before has to be taken with Handles ahead of the command. A polyline changed in
// place keeps its handle and is not returned.
host::Entities ParcelTest::NewPolylines(const std::vector<std::string>& before) const {
  host::Entities out;
  for (const auto& e : All("AcDbPolyline"))
    if (std::find(before.begin(), before.end(), e->Handle()) == before.end()) out.push_back(e);
  return out;
}

void ParcelTest::ExpectOracle(const std::vector<std::vector<V>>& inputs, Overlay op, const host::Entities& rings) {
  const auto verdict = GeosCheck(inputs, op, rings);
  // A failed check leaves the area at -1 and stops here. A positive area also gives the relative
  // limit below a meaning: for an area of 100 the mismatch must stay under 0.01.
  ASSERT_GT(verdict.area, 0);
  // Arcs are compared as chords of one degree on both sides; an arc that
  // came back as a straight segment would miss by whole per cent.
  EXPECT_LT(verdict.mismatch, 1e-4 * verdict.area);
  EXPECT_EQ(verdict.rings, static_cast<int>(rings.size()));
}

namespace {

// The outline with each arc as chords of at most 1 degree.
std::vector<std::pair<double, double>> Densify(const std::vector<V>& ring) {
  std::vector<std::pair<double, double>> out;
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const V& p = ring[i];
    const V& q = ring[(i + 1) % n];
    // Only the start of each segment is emitted; its end is the start of the next, and the modulo
    // joins the last vertex to the first.
    out.emplace_back(p.x, p.y);
    if (p.bulge == 0) continue;
    const double dx = q.x - p.x, dy = q.y - p.y, c = std::hypot(dx, dy);
    // The bulge is the tangent of a quarter of the arc's angle, negative when the arc runs
    // clockwise: bulge 1 gives pi, a half circle.
    const double theta = 4 * std::atan(p.bulge);
    // Signed distance from the chord's midpoint to the centre, along the chord's left normal. It
    // is about 0 for a half circle; for a larger arc the tangent changes sign and the centre moves
    // to the other side.
    const double h = (c / 2) / std::tan(theta / 2);
    const double cx = (p.x + q.x) / 2 - dy / c * h, cy = (p.y + q.y) / 2 + dx / c * h;
    const double r = std::hypot(p.x - cx, p.y - cy), a0 = std::atan2(p.y - cy, p.x - cx);
    // At least two steps, so that even a slight arc gets one point off its chord; a half circle
    // gets about 180.
    const int steps = std::max(2, static_cast<int>(std::fabs(theta) / (M_PI / 180)));
    for (int k = 1; k < steps; ++k) {
      const double a = a0 + theta * k / steps;
      out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
  }
  return out;
}

// Our polyline as its corners and bulges.
std::vector<V> RingOf(const host::EntityPtr& polyline) {
  const std::vector<double> c = polyline->Coordinates();
  std::vector<V> ring;
  for (std::size_t i = 0; i + 1 < c.size(); i += 2)
    ring.push_back({c[i], c[i + 1], polyline->GetBulge(static_cast<int>(i / 2))});
  return ring;
}

}  // namespace

std::vector<V> Moved(const std::vector<V>& ring, const Place& at) {
  std::vector<V> out;
  // A shift leaves the arcs' angles alone, so the bulges carry over unchanged.
  for (const V& v : ring) out.push_back({v.x + at.x, v.y + at.y, v.bulge});
  return out;
}

GeosVerdict GeosCheck(const std::vector<std::vector<V>>& inputs, Overlay op, const host::Entities& rings) {
  GEOSContextHandle_t h = GEOS_init_r();
  auto polygon = [&](const std::vector<V>& ring) {
    std::vector<double> xy;
    for (const auto& [x, y] : Densify(ring)) xy.insert(xy.end(), {x, y});
    // GEOS accepts a ring only when its last point repeats the first.
    xy.insert(xy.end(), {xy[0], xy[1]});
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
    // The polygon takes over the ring, and the ring the sequence, so destroying g frees all three.
    GEOSGeometry* g = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
    if (GEOSisValid_r(h, g) == 1) return g;
    // Chords of an arc, rounded at survey coordinates, may touch: repaired.
    GEOSGeometry* fixed = GEOSMakeValid_r(h, g);
    GEOSGeom_destroy_r(h, g);
    return fixed;
  };
  // `a` gives way to `made`.
  auto replace = [&](GEOSGeometry*& a, GEOSGeometry* made) {
    // The new geometry was computed from the old one before this call, so the old one can go now.
    GEOSGeom_destroy_r(h, a);
    a = made;
  };
  GEOSGeometry* want = polygon(inputs.at(0));
  for (std::size_t i = 1; i < inputs.size(); ++i) {
    GEOSGeometry* b = polygon(inputs[i]);
    // Inputs are folded from the left, so Difference over three of them gives (a - b) - c.
    replace(want, op == Overlay::Union          ? GEOSUnion_r(h, want, b)
                  : op == Overlay::Intersection ? GEOSIntersection_r(h, want, b)
                                                : GEOSDifference_r(h, want, b));
    GEOSGeom_destroy_r(h, b);
  }
  GEOSGeometry* ours = nullptr;
  for (const auto& r : rings) {
    GEOSGeometry* g = polygon(RingOf(r));
    if (!ours) {
      ours = g;
      continue;
    }
    // Symmetric difference turns a ring inside another into a hole, in whatever order they come:
    // areas 100 and 4 leave 96.
    replace(ours, GEOSSymDifference_r(h, ours, g));
    GEOSGeom_destroy_r(h, g);
  }
  GeosVerdict v;
  // GEOS returns null when an operation fails. Without result rings a null here is expected and is
  // handled further down.
  if (!want || (!ours && !rings.empty())) {
    ADD_FAILURE() << "GEOS oracle failed: " << (want ? "our rings" : "its answer");
    GEOS_finish_r(h);
    return v;
  }
  GEOSArea_r(h, want, &v.area);
  v.rings = 0;
  // A single polygon counts as one part, and one with a hole adds 2. Points and lines, which
  // touching inputs can leave, are passed over.
  for (int i = 0; i < GEOSGetNumGeometries_r(h, want); ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, want, i);
    if (GEOSGeomTypeId_r(h, part) == GEOS_POLYGON && GEOSisEmpty_r(h, part) != 1)
      v.rings += 1 + GEOSGetNumInteriorRings_r(h, part);
  }
  if (ours) {
    GEOSGeometry* diff = GEOSSymDifference_r(h, want, ours);
    GEOSArea_r(h, diff, &v.mismatch);
    GEOSGeom_destroy_r(h, diff);
    GEOSGeom_destroy_r(h, ours);
  } else {
    // With no result rings the whole expected area is missing.
    v.mismatch = v.area;
  }
  GEOSGeom_destroy_r(h, want);
  GEOS_finish_r(h);
  return v;
}

host::Point3 GeosCentroid(const std::vector<V>& ring) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<double> xy;
  for (const auto& [x, y] : Densify(ring)) xy.insert(xy.end(), {x, y});
  xy.insert(xy.end(), {xy[0], xy[1]});
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
  GEOSGeometry* g = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  GEOSGeometry* c = GEOSGetCentroid_r(h, g);
  host::Point3 out{};
  GEOSGeomGetX_r(h, c, &out.x);
  GEOSGeomGetY_r(h, c, &out.y);
  GEOSGeom_destroy_r(h, c);
  GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
  return out;
}

std::string ParcelTest::Wkt(const std::vector<V>& ring) {
  std::ostringstream s;
  // Seventeen significant digits bring a double back unchanged from its text.
  s.precision(17);
  s << "POLYGON((";
  const auto pts = Densify(ring);
  for (const auto& [x, y] : pts) s << x << " " << y << ",";
  s << pts.front().first << " " << pts.front().second << "))";
  return s.str();
}

std::string ParcelTest::Wkt(const host::EntityPtr& polyline) { return Wkt(RingOf(polyline)); }

OracleVerdict GdalCheck(const std::vector<std::string>& inputs, const std::string& expression,
                        const std::vector<std::string>& rings) {
  std::ostringstream py;
  py << "import sys\nfrom osgeo import ogr\nG=ogr.CreateGeometryFromWkt\n";
  // Inputs are named a, b, c by position, and these are the names the expression uses.
  for (std::size_t i = 0; i < inputs.size(); ++i) py << char('a' + i) << "=G('" << inputs[i] << "')\n";
  py << "want=" << expression << "\nours=None\n";
  for (const auto& r : rings) py << "g=G('" << r << "')\nours=g if ours is None else ours.SymDifference(g)\n";
  py << "mis=want.GetArea() if ours is None else want.SymDifference(ours).GetArea()\n"
        "print(mis, want.GetArea())\n";
  QProcess p;
  p.start(DRAVIK_ORACLE_PYTHON, {"-c", QString::fromStdString(py.str())});
  OracleVerdict v;
  // The wait ends after 60 seconds. An uncaught Python exception gives a non-zero exit code and
  // leaves its message on standard error.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "GDAL oracle failed: " << p.readAllStandardError().toStdString();
    return v;
  }
  std::istringstream out(p.readAllStandardOutput().toStdString());
  // The order follows the script's print: mismatch first, then area.
  out >> v.mismatch >> v.area;
  return v;
}

}  // namespace dravik::parcel_geometry::testing
