// A running CAD with one new drawing and the scripted platform, and small
// helpers to build survey-sized drawings, tile images and data files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/command_line.h"
#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"
#include "shell/host/error.h"

namespace dravik::drawing_tools::testing {

// Survey-sized coordinates: a point near (500000, 2500000).
host::Point3 At(double dx, double dy, double z = 0);

class DrawingToolsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  host::EntityPtr Line(const std::string& layer, double dx = 0, double dy = 0);
  host::EntityPtr Text(const std::string& layer, const std::string& s, double dx = 0, double dy = 0);
  host::EntityPtr Circle(const std::string& layer, double dx, double dy, double radius);
  host::EntityPtr Polyline(const std::string& layer, const std::vector<double>& xy);
  static void Code(const host::EntityPtr& e, const std::string& app, const std::string& code);
  // The entity as it stands now (nullptr when erased).
  host::EntityPtr Fresh(const host::EntityPtr& e) const;
  int CountOf(const std::string& objectName) const;
  std::vector<host::EntityPtr> OfKind(const std::string& objectName) const;

  // The strings sent to the command line, in order.
  std::vector<std::string> Sent() const;
  // What the command line printed (prompts excluded).
  std::vector<std::string> Printed() const;
  // The prompts the user was asked.
  std::vector<std::string> Prompts() const { return user.Prompts(); }
  // The message boxes shown, as "title|text".
  std::vector<std::string> Boxes() const;
  int Filedia() const;
  // The entity's draw-order rank set by DRAWORDER (front > 0, back < 0; 0
  // when never moved).
  long Rank(const host::EntityPtr& e) const;

  // A small picture file (PNG bytes, whatever the extension) at a Windows
  // path of the test's drives.
  void WriteImage(const std::string& windowsPath, int width = 4, int height = 2);
  // Writes a text file of the test's drives (GBK, CR LF), making folders.
  void WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines);
  // A drawing file holding one line from (x1, y1) to (x2, y2) at a Windows
  // path of the test's drives.
  void WriteDrawing(const std::string& windowsPath, double x1, double y1, double x2, double y2);
  // The bytes of a file of the test's drives ("" when missing).
  std::string Bytes(const std::string& windowsPath) const;
  bool Exists(const std::string& windowsPath) const;

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  std::shared_ptr<cad::CadSession> session;
  host::DocumentPtr doc;
  host::BlockPtr ms;
};

// The bytes of text lines as GBK with CR LF.
std::string GbkLines(const std::vector<std::string>& lines);

}  // namespace dravik::drawing_tools::testing
