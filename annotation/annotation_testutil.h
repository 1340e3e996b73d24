// A running CAD with one new drawing, the scripted platform, and small
// helpers to build survey-sized drawings of annotation texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"

namespace dravik::annotation::testing {

// Survey-sized coordinates: a point near (500000, 2500000).
host::Point3 At(double dx, double dy, double z = 0);

class AnnotationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A single-line text of height 3 at At(dx, dy), on a layer (made when
  // missing).
  host::EntityPtr Text(const std::string& layer, const std::string& s, double dx = 0, double dy = 0);
  host::EntityPtr Polyline(const std::string& layer, double dx = 0, double dy = 0);
  void AddLayers(const std::vector<std::string>& names);
  // The user's next on-screen selection: these entities.
  void WillSelect(const host::Entities& entities);
  // Sets the entity's record of app: 1001 app, 1000 code.
  static void Code(const host::EntityPtr& e, const std::string& app, const std::string& code);
  // The entity's record of one application, as its strings after the 1001.
  static std::vector<std::string> Record(const host::EntityPtr& e, const std::string& app);
  bool HasLayer(const std::string& name) const;
  bool HasSet(const std::string& name) const;
  // Entities of model space of one kind ("AcDbText", "AcDbCircle").
  host::Entities All(const std::string& objectName) const;

  // The strings sent to the command line, in order.
  std::vector<std::string> Sent() const;
  // What the command line printed (prompts and the host's own count of
  // selected objects excluded).
  std::vector<std::string> Printed() const;
  std::vector<std::string> Prompts() const { return user.Prompts(); }
  // The boxes the connect step showed: "title|icon|text".
  std::vector<std::string> connectBoxes;

  // Writes a text file of the test's drives (GBK, CR LF), making folders.
  void WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines);
  // The bytes of a file of the test's drives ("" when missing).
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

}  // namespace dravik::annotation::testing
