// The parcel geometry tests run on the shared CAD session, with builders of
// parcel drawings and independent checks of region results: GEOS through
// its C API, and GDAL (its Python binding, which carries GEOS).
#pragma once

#include <string>
#include <vector>

#include "testsupport/cad_session.h"

namespace dravik::parcel_geometry::testing {

// A vertex of a parcel outline: x, y and the bulge of the segment to the
// next vertex.
struct V {
  double x, y, bulge = 0;
};

// How the inputs of an oracle's check are combined.
enum class Overlay { Union, Intersection, Difference };

class ParcelTest : public testsupport::CadSessionTest {
 protected:
  // A closed lightweight polyline on the layer (made when missing).
  host::EntityPtr Parcel(const std::vector<V>& ring, const std::string& layer = "独有宗地", int color = 256);
  host::EntityPtr Rect(double x0, double y0, double x1, double y1, const std::string& layer = "独有宗地",
                       int color = 256);
  // The parcel record of application SOUTH: the code and further strings.
  static void Record(const host::EntityPtr& e, const std::vector<std::string>& items);
  static std::vector<std::string> RecordOf(const host::EntityPtr& e);

  bool PrintedHas(const std::string& part) const;
  // The handles of model space, in order.
  std::vector<std::string> Handles() const;
  // The polylines left in the drawing that a command made (not among
  // `before`), oldest first.
  host::Entities NewPolylines(const std::vector<std::string>& before) const;
  // GEOS's answer (GeosCheck) against our result polylines: the same area
  // and as many rings.
  static void ExpectOracle(const std::vector<std::vector<V>>& inputs, Overlay op, const host::Entities& rings);

  // Well-known text of a closed polyline's outline (arcs as chords).
  static std::string Wkt(const host::EntityPtr& polyline);
  static std::string Wkt(const std::vector<V>& ring);
};

// Where a case runs: near the origin, in survey coordinates, and with the
// zone number in front of x.
struct Place {
  const char* name;  // for a test's name
  double x, y;
};
inline constexpr Place kPlaces[] = {{"Origin", 0, 0}, {"Survey", 500000, 2500000}, {"ZonePrefixed", 40500000, 3500000}};
std::vector<V> Moved(const std::vector<V>& ring, const Place& at);

// GEOS's verdict (its C API) on one result: the first input combined with
// each of the others in turn by `op`, arcs as chords of at most a degree on
// both sides; `rings` are our result polylines (outer rings and holes,
// combined by symmetric difference).  The area of the symmetric difference
// between GEOS's answer and ours, GEOS's area, and its rings (outer rings
// and holes).
struct GeosVerdict {
  double mismatch = -1;
  double area = -1;
  int rings = -1;
};
GeosVerdict GeosCheck(const std::vector<std::vector<V>>& inputs, Overlay op, const host::Entities& rings);

// GEOS's centroid of a polygon (its C API).
host::Point3 GeosCentroid(const std::vector<V>& ring);

// GDAL's verdict on one result: `expression` combines the polygons a, b, c
// ... (Python names bound to the WKT given) with Union, Difference and
// Intersection; `rings` are the result polylines (outer rings and holes,
// combined by symmetric difference).  Returns the area of the symmetric
// difference between GDAL's answer and ours, and GDAL's area.
struct OracleVerdict {
  double mismatch = -1;
  double area = -1;
};
OracleVerdict GdalCheck(const std::vector<std::string>& inputs, const std::string& expression,
                        const std::vector<std::string>& rings);

}  // namespace dravik::parcel_geometry::testing
