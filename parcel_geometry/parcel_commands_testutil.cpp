/*
 * Builds parcels whose records Items fills and Parcel attaches to a new polyline, and reads back
 * through Item and ReportLines what a command left in the drawing and in its report file.
 */
#include "parcel_geometry/parcel_commands_testutil.h"

#include "parcel_geometry/parcel_xdata.h"

namespace dravik::parcel_geometry::testing {

ParcelDrawingTest::ParcelDrawingTest() : commandLine(std::make_unique<cad::CadCommandLine>(*session)) {
  session->SetCommandLine(commandLine.get());
}

// The session was given a raw pointer to the command line, which is destroyed after this body, so
// the pointer is cleared first.
ParcelDrawingTest::~ParcelDrawingTest() { session->SetCommandLine(nullptr); }

host::EntityPtr ParcelDrawingTest::Parcel(const std::vector<double>& xy, const std::string& layer,
                                          const std::vector<std::string>& items) {
  doc->Layers().Add(layer);
  auto e = doc->ModelSpace()->AddLightWeightPolyline(xy);
  e->SetClosed(true);
  e->SetLayer(layer);
  if (!items.empty()) {
    host::XDataArrays x;
    x.push(1001, std::string("SOUTH"));
    for (const auto& s : items) x.push(1000, s);
    e->SetXData(x);
  }
  return e;
}

std::vector<std::string> ParcelDrawingTest::Items(const std::string& owner,
                                                  const std::vector<std::pair<int, std::string>>& set, int last) {
  std::vector<std::string> items(last, "");
  items[0] = "code";
  if (last >= 2) items[1] = "G0001";
  if (last >= 3) items[2] = owner;
  // Given values go in last and win over the defaults. Numbers count from 1, so 20 fills index 19,
  // and none may exceed last.
  for (const auto& [n, v] : set) items[n - 1] = v;
  return items;
}

std::string ParcelDrawingTest::Item(const host::EntityPtr& e, int n) {
  // The marker tells an absent item from an empty one.
  return ParcelXData::Read(e).Item(n).value_or("<missing>");
}

int ParcelDrawingTest::RegionCount() { return CountOf("AcDbRegion"); }

std::vector<std::string> ParcelDrawingTest::ReportLines() { return ReadLines("d:\\watch.txt"); }

}  // namespace dravik::parcel_geometry::testing
