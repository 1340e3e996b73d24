// The tests of the boundary-point, coordinate-list, approval and sheet
// commands run on the shared CAD session; their drawings are given in the
// sheet's own coordinates.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testsupport/cad_session.h"

namespace dravik::parcel_data::testing {

class ParcelPointsTest : public testsupport::CadSessionTest {
 protected:
  // A lightweight polyline through x, y pairs.
  host::EntityPtr Lw(const std::vector<double>& xy, bool closed = false);
  host::EntityPtr Text(const std::string& s, double x, double y, double height = 1) {
    return ms->AddText(s, {x, y, 0}, height);
  }
  // A block of a small circle (made once).
  void DefineBlock(const std::string& name) { CadSessionTest::DefineBlock(name, 0.5); }

  // Answers queued for the command line.
  void WillPick(const host::EntityPtr& e, host::Point3 at = {1, 1, 0}) {
    user.Queue(cad::Answer::Pick(e->Handle(), at));
  }
  void WillType(const std::string& text) { user.Queue(cad::Answer::Typed(text)); }
  void WillEnter() { user.Queue(cad::Answer::EnterKey()); }
  void WillEsc() { user.Queue(cad::Answer::EscKey()); }
  void WillPoint(double x, double y) { user.Queue(cad::Answer::AtPoint({x, y, 0})); }

  // Lines of a written text file (nothing when missing).
  std::optional<std::vector<std::string>> Lines(const std::string& windowsPath) const;
  // The text files shown in the viewer, in order.
  std::vector<std::string> Shown() const;
};

}  // namespace dravik::parcel_data::testing
