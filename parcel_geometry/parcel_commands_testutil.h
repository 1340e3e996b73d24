// A drawing on our CAD for the parcel command tests: the scripted platform,
// a scripted user at the command line, and parcels made with their records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cad/command_line.h"
#include "cad/host_session.h"
#include "cad/scripted_user.h"
#include "platform/scripted.h"

namespace dravik::parcel_geometry::testing {

class ParcelDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A closed lightweight polyline on the layer; with items it carries the
  // record "SOUTH", items 1, 2, ... in order.
  host::EntityPtr Parcel(const std::vector<double>& xy, const std::string& layer,
                         const std::vector<std::string>& items = {});
  // The same record filled to item 21: item 3 the owner, the rest given.
  static std::vector<std::string> Items(const std::string& owner, const std::vector<std::pair<int, std::string>>& set = {},
                                        int last = 21);
  std::string Item(const host::EntityPtr& e, int n);
  int RegionCount();
  std::vector<std::string> ReportLines();

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  std::shared_ptr<cad::CadSession> session;
  std::unique_ptr<cad::CadCommandLine> commandLine;
  host::DocumentPtr doc;
};

}  // namespace dravik::parcel_geometry::testing
