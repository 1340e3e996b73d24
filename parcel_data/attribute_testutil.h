// The attribute editor's tests run on the shared CAD session (the connect
// step's boxes kept apart in connectBoxes), with builders of parcels and
// their records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/cad_session.h"
#include "testsupport/qt_app.h"

namespace dravik::parcel_data::testing {

class ParcelDrawingTest : public testsupport::SessionTestWith<{.recordConnectBoxes = true}> {
 protected:
  // A polyline through x, y pairs on a layer (made when missing).
  host::EntityPtr Parcel(const std::string& layer, const std::vector<double>& xy, bool closed = true);
  // A closed 10 x 4 rectangle with its lower left corner at (x, y).
  host::EntityPtr Rectangle(const std::string& layer, double x = 0, double y = 0);
  // Sets one application's record: 1001 app, then 1000 strings.
  static void SetRecord(const host::EntityPtr& e, const std::string& app, const std::vector<std::string>& strings);
  // Every application's items as text, in order (GetXData("")).
  static std::vector<std::string> AllItems(const host::EntityPtr& e) { return Items(e, ""); }
  static std::vector<std::int16_t> AllCodes(const host::EntityPtr& e) { return e->GetXData("").types; }
  // One application's items as text, its name first.
  static std::vector<std::string> Items(const host::EntityPtr& e, const std::string& app);

  void WillPick(const host::EntityPtr& e) { user.Queue(cad::Answer::Pick(e->Handle())); }
  void WillPress(cad::Answer a) { user.Queue(std::move(a)); }
  // The texts of the message boxes shown, in order.
  std::vector<std::string> BoxTexts() const;
};

}  // namespace dravik::parcel_data::testing
