// A running CAD with one new drawing and the scripted platform, with small
// builders of parcels and their records, for the attribute editor's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/host_session.h"
#include "cad/scripted_user.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"

namespace dravik::parcel_data::testing {

// The QApplication of the test program (offscreen), made on first use.
void EnsureApp();

class ParcelDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A polyline through x, y pairs on a layer (made when missing).
  host::EntityPtr Parcel(const std::string& layer, const std::vector<double>& xy, bool closed = true);
  // A closed 10 x 4 rectangle with its lower left corner at (x, y).
  host::EntityPtr Rectangle(const std::string& layer, double x = 0, double y = 0);
  // Sets one application's record: 1001 app, then 1000 strings.
  static void SetRecord(const host::EntityPtr& e, const std::string& app, const std::vector<std::string>& strings);
  // Every application's items as text, in order (GetXData("")).
  static std::vector<std::string> AllItems(const host::EntityPtr& e);
  static std::vector<std::int16_t> AllCodes(const host::EntityPtr& e);
  // One application's items as text, its name first.
  static std::vector<std::string> Items(const host::EntityPtr& e, const std::string& app);
  // Model space entities of one kind ("AcDbHatch", "AcDbText").
  host::Entities All(const std::string& objectName) const;
  bool HasLayer(const std::string& name) const;

  void WillPick(const host::EntityPtr& e) { user.Queue(cad::Answer::Pick(e->Handle())); }
  void WillPress(cad::Answer a) { user.Queue(std::move(a)); }
  // The texts of the message boxes shown, in order.
  std::vector<std::string> BoxTexts() const;

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  std::shared_ptr<cad::CadSession> session;
  host::DocumentPtr doc;
  host::BlockPtr ms;
  std::vector<std::string> connectBoxes;
};

}  // namespace dravik::parcel_data::testing
