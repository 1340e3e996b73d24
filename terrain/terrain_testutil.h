// A running CAD with one new drawing, the scripted platform, and helpers to
// build small survey-sized drawings of spot heights, contours, vegetation
// symbols and control points.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/command_line.h"
#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"
#include "shell/host/error.h"

namespace dravik::terrain::testing {

// Survey-sized coordinates: a point near (500000, 2500000).
host::Point3 At(double dx, double dy, double z = 0);

class TerrainTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A block definition of a small circle of that radius about its origin
  // (made once).
  void DefineBlock(const std::string& name, double radius = 0.2);
  host::EntityPtr Insert(const std::string& block, const std::string& layer, double dx, double dy, double z = 0);
  host::EntityPtr Text(const std::string& layer, const std::string& s, double dx, double dy, double height = 1);
  host::EntityPtr Point(const std::string& layer, double dx, double dy, double z = 0);
  host::EntityPtr Line(const std::string& layer, host::Point3 a, host::Point3 b);
  host::EntityPtr Circle(const std::string& layer, double dx, double dy, double radius);
  // A lightweight polyline through the points (dx, dy pairs), open.
  host::EntityPtr Polyline(const std::string& layer, const std::vector<double>& dxdy);

  // The entity as it stands now (by its handle).
  host::EntityPtr Fresh(const host::EntityPtr& e) const;
  // The entity's layer as it stands now, upper case (layer names have no case).
  std::string LayerOf(const host::EntityPtr& e) const;
  bool HasLayer(const std::string& name) const;
  // Entities of model space of that kind ("AcDbText" ...), in creation order.
  host::Entities OfKind(const std::string& objectName) const;
  // The Esc key is held down at the given poll of the key state.
  void EscAtPoll(int n) { ui.keys.PressEscAtPoll(n); }
  // An on-screen selection answered with these entities.
  void Select(const host::Entities& entities);

  // The strings sent to the command line, in order.
  std::vector<std::string> Sent() const;
  // What the command line printed (prompts excluded).
  std::vector<std::string> Printed() const;
  // The prompts the user was asked.
  std::vector<std::string> Prompts() const { return user.Prompts(); }

  // Writes a text file of the test's drives (GBK, CR LF), making folders.
  void WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines);
  // The bytes of a file ("" when missing).
  std::string Bytes(const std::string& windowsPath) const;

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  std::shared_ptr<cad::CadSession> session;
  host::DocumentPtr doc;
  host::BlockPtr ms;
};

// The bytes of text lines as GBK with CR LF, for comparing report files.
std::string GbkLines(const std::vector<std::string>& lines);

}  // namespace dravik::terrain::testing
