// The parcel command tests run on the shared CAD session, with parcels made
// with their records.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cad/command_line/command_line.h"
#include "testsupport/cad_session.h"

namespace dravik::parcel_geometry::testing {

class ParcelDrawingTest : public testsupport::SessionTestWith<{.recordConnectBoxes = true}> {
 protected:
  // The command line of its own: what the commands sent, apart from the
  // session's.
  ParcelDrawingTest();
  ~ParcelDrawingTest() override;

  // A closed lightweight polyline on the layer; with items it carries the
  // record "SOUTH", items 1, 2, ... in order.
  host::EntityPtr Parcel(const std::vector<double>& xy, const std::string& layer,
                         const std::vector<std::string>& items = {});
  // The same record filled to item 21: item 3 the owner, the rest given.
  static std::vector<std::string> Items(const std::string& owner,
                                        const std::vector<std::pair<int, std::string>>& set = {}, int last = 21);
  std::string Item(const host::EntityPtr& e, int n);
  int RegionCount();
  std::vector<std::string> ReportLines();

  std::unique_ptr<cad::CadCommandLine> commandLine;
};

}  // namespace dravik::parcel_geometry::testing
