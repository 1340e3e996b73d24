/*
 * Builds parcels as polylines, writes and reads their application records, and collects message
 * box texts, so that tests can compare plain strings.
 */
#include "parcel_data/attribute_testutil.h"

namespace dravik::parcel_data::testing {

host::EntityPtr ParcelDrawingTest::Parcel(const std::string& layer, const std::vector<double>& xy, bool closed) {
  auto e = ms->AddLightWeightPolyline(xy);
  e->SetClosed(closed);
  return OnLayer(e, layer);
}

host::EntityPtr ParcelDrawingTest::Rectangle(const std::string& layer, double x, double y) {
  // Corners run anticlockwise: (0, 0) gives 0,0, 10,0, 10,4 and 0,4. The closed flag supplies the
  // last side, so the first corner is not repeated.
  return Parcel(layer, {x, y, x + 10, y, x + 10, y + 4, x, y + 4});
}

void ParcelDrawingTest::SetRecord(const host::EntityPtr& e, const std::string& app,
                                  const std::vector<std::string>& strings) {
  host::XDataArrays x;
  // The name must come first: in extended data it opens the group its strings belong to.
  x.push(1001, app);
  for (const auto& s : strings) x.push(1000, s);
  e->SetXData(x);
}

std::vector<std::string> ParcelDrawingTest::Items(const host::EntityPtr& e, const std::string& app) {
  std::vector<std::string> out;
  for (const auto& v : e->GetXData(app).values) out.push_back(host::VarToString(v));
  return out;
}

std::vector<std::string> ParcelDrawingTest::BoxTexts() const {
  std::vector<std::string> out;
  for (const auto& box : ui.boxes.shown) out.push_back(box.text);
  return out;
}

}  // namespace dravik::parcel_data::testing
