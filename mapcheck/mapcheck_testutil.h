// A running CAD with one new drawing, the scripted platform, and small
// helpers to build survey-sized drawings and the CASS files the checks read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/command_line.h"
#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"
#include "shell/host/error.h"

namespace dravik::mapcheck::testing {

// Survey-sized coordinates: a point near (500000, 2500000).
host::Point3 At(double dx, double dy, double z = 0);

class MapcheckTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A lightweight polyline of two vertices near the origin of the sheet,
  // on a layer (made when missing).
  host::EntityPtr Polyline(const std::string& layer, double dx = 0, double dy = 0);
  host::EntityPtr Line(const std::string& layer, double dx = 0, double dy = 0);
  host::EntityPtr Text(const std::string& layer, const std::string& s, double dx = 0, double dy = 0);
  host::EntityPtr Point(const std::string& layer, double dx = 0, double dy = 0);
  host::EntityPtr Circle(const std::string& layer, double dx, double dy, double radius);
  // Sets the entity's record of app: 1001 app, 1000 code.
  static void Code(const host::EntityPtr& e, const std::string& app, const std::string& code);
  // The entity as it stands now (by its handle).
  host::EntityPtr Fresh(const host::EntityPtr& e) const;
  bool HasLayer(const std::string& name) const;
  // The entity's layer as it stands now, in upper case (layer names have
  // no case).
  std::string LayerOf(const host::EntityPtr& e) const;
  int CountOf(const std::string& objectName) const;

  // The strings sent to the command line, in order.
  std::vector<std::string> Sent() const;
  // What the command line printed (prompts excluded).
  std::vector<std::string> Printed() const;
  // The prompts the user was asked.
  std::vector<std::string> Prompts() const { return user.Prompts(); }

  // Writes a text file of the test's drives (GBK, CR LF), making folders.
  void WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines);
  // The bytes of a file of the test's drives ("" when missing).
  std::string Bytes(const std::string& windowsPath) const;
  // The CASS folder "D:\CASS70" stored under "casspath=", with the given
  // work.def and index.ini lines.
  void CassFiles(const std::vector<std::string>& workDef, const std::vector<std::string>& indexIni);

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  std::shared_ptr<cad::CadSession> session;
  host::DocumentPtr doc;
  host::BlockPtr ms;
};

// The bytes of text lines as GBK with CR LF, for comparing report files.
std::string GbkLines(const std::vector<std::string>& lines);

}  // namespace dravik::mapcheck::testing
