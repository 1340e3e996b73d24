// A running CAD with one new drawing, the scripted user and platform, and
// helpers for survey-sized house drawings (x about 500000, y about 2500000).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"

namespace dravik::settlement::testutil {

inline constexpr double kX = 500000;
inline constexpr double kY = 2500000;

class SettlementTest : public ::testing::Test {
 protected:
  SettlementTest();
  ~SettlementTest() override;

  // A lightweight polyline through x, y pairs relative to (kX, kY), on a
  // layer (made when missing).
  host::EntityPtr Lw(const std::string& layer, const std::vector<double>& xy, bool closed = false);
  // A closed square house of side `side` with its lower-left corner at
  // (dx, dy) relative to (kX, kY).
  host::EntityPtr House(const std::string& layer, double dx, double dy, double side = 10, bool closed = true);
  // An old-style 2D polyline through x, y pairs relative to (kX, kY).
  host::EntityPtr Old2d(const std::string& layer, const std::vector<double>& xy);
  host::EntityPtr Text(const std::string& layer, const std::string& s, double dx, double dy, double height = 1);
  // The record of app: 1001 app, 1000 code.
  static void Code(const host::EntityPtr& e, const std::string& code, const std::string& app = "Radoz");
  static std::string CodeOf(const host::EntityPtr& e);
  void AddLinetype(const std::string& name);
  // The user's on-screen selection: these entities.
  void WillSelect(const host::Entities& entities);
  void WillType(const std::vector<std::string>& answers);
  host::Entities AddedSince(int count) const;
  bool LayerIsOn(const std::string& name) const;
  bool HasLayer(const std::string& name) const;
  // The entity's layer in upper case (layer names have no case).
  static std::string LayerOf(const host::EntityPtr& e);
  cad::Point2 ViewCenter() const;
  double ViewHeight() const;
  // Strings sent to the command line, in order.
  std::vector<std::string> Sent() const;
  // Lines written on the command line (prompts of questions excluded).
  std::vector<std::string> Printed() const;
  // The boxes shown, as "title|icon|text".
  std::vector<std::string> Boxes() const;

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  host::DocumentPtr doc;
  host::BlockPtr ms;
  std::vector<std::string> connectBoxes;
};

}  // namespace dravik::settlement::testutil
