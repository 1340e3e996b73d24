// A running CAD with one new drawing and the scripted platform, for the
// tests of the boundary-point, coordinate-list, approval and sheet commands.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/command_line.h"
#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"

namespace dravik::parcel_data::testing {

class ParcelPointsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A lightweight polyline through x, y pairs.
  host::EntityPtr Lw(const std::vector<double>& xy, bool closed = false);
  host::EntityPtr Text(const std::string& s, double x, double y, double height = 1);
  // A block of a small circle (made once).
  void DefineBlock(const std::string& name);
  // Entities of model space of that kind, in creation order.
  host::Entities OfKind(const std::string& objectName) const;

  // Answers queued for the command line.
  void WillPick(const host::EntityPtr& e, host::Point3 at = {1, 1, 0});
  void WillSelect(const host::Entities& entities);
  void WillType(const std::string& text);
  void WillEnter();
  void WillEsc();
  void WillPoint(double x, double y);

  // Lines of a written text file (nothing when missing), and its bytes.
  std::optional<std::vector<std::string>> Lines(const std::string& windowsPath) const;
  std::string Bytes(const std::string& windowsPath) const;
  void WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines);
  bool Exists(const std::string& windowsPath) const;

  std::vector<std::string> Sent() const;
  std::vector<std::string> Printed() const;
  // The text files shown in the viewer, in order.
  std::vector<std::string> Shown() const;

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  std::shared_ptr<cad::CadSession> session;
  host::DocumentPtr doc;
  host::BlockPtr ms;
};

}  // namespace dravik::parcel_data::testing
