// A running CAD with one new drawing, scripted user answers and scripted
// boxes, for the tests of the polyline checks.  Coordinates are survey
// sized (x about 500000, y about 2500000) so that precision faults show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"

namespace dravik::mapcheck::testutil {

// The corner of the test sheet.
inline constexpr double kX = 500000;
inline constexpr double kY = 2500000;

class PolyCheckTest : public ::testing::Test {
 protected:
  PolyCheckTest();
  ~PolyCheckTest() override;

  // A lightweight polyline through x, y pairs given relative to (kX, kY).
  host::EntityPtr Lw(const std::vector<double>& xy, bool closed = false);
  // An old-style 2D polyline through x, y pairs relative to (kX, kY), z 0.
  host::EntityPtr Old2d(const std::vector<double>& xy);
  // The user's on-screen selection: these entities.
  void WillSelect(const host::Entities& entities);
  // Model-space entities added since the model space held `count`.
  host::Entities AddedSince(int count) const;
  // The view's centre and height.
  cad::Point2 ViewCenter() const;
  double ViewHeight() const;
  // The boxes shown, as "title|icon|text".
  std::vector<std::string> Boxes() const;

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  host::DocumentPtr doc;
  host::BlockPtr ms;
  // The connect step's boxes (a missing CAD).
  std::vector<std::string> connectBoxes;
};

}  // namespace dravik::mapcheck::testutil
