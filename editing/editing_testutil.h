// A running CAD with one new drawing and the scripted platform, with small
// helpers to build survey-sized drawings for the editing commands.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/command_line.h"
#include "cad/scripted_user.h"
#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"
#include "shell/host/error.h"

namespace dravik::editing::testing {

// Survey-sized coordinates: a point near (500000, 2500000).
host::Point3 At(double dx, double dy, double z = 0);

class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Entities near the sheet origin, on a layer (made when missing).
  host::EntityPtr Polyline(const std::string& layer, double dx = 0, double dy = 0);
  host::EntityPtr Line(const std::string& layer, double dx = 0, double dy = 0);
  host::EntityPtr Text(const std::string& layer, const std::string& s, double dx = 0, double dy = 0);
  host::EntityPtr Point(const std::string& layer, double dx = 0, double dy = 0, double z = 0);
  host::EntityPtr Circle(const std::string& layer, double dx, double dy, double radius);
  // An on-screen selection answered by a window over the whole sheet.
  static cad::Answer Everything() { return cad::Answer::WindowSel(At(-100, -100), At(1000, 1000)); }
  // Sets the entity's record of app: 1001 app, 1000 value.
  static void Code(const host::EntityPtr& e, const std::string& app, const std::string& value);
  // The entity as it stands now (by its handle); nullptr when erased.
  host::EntityPtr Fresh(const host::EntityPtr& e) const;
  bool Gone(const host::EntityPtr& e) const;
  int CountOf(const std::string& objectName) const;
  // The entities of model space of one kind, oldest first.
  host::Entities All(const std::string& objectName) const;
  int SetCount(const std::string& name) const;
  // The handles of the drawing's gripped selection.
  std::vector<std::string> Gripped() const;

  // The strings sent to the command line, in order.
  std::vector<std::string> Sent() const;
  // What the command line printed (prompts excluded).
  std::vector<std::string> Printed() const;
  std::vector<std::string> Prompts() const { return user.Prompts(); }

  // Writes a text file of the test's drives (GBK, CR LF), making folders.
  void WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines);
  // Writes raw bytes to a file of the test's drives.
  void WriteBytes(const std::string& windowsPath, const std::string& bytes);
  // The bytes of a file of the test's drives ("" when missing).
  std::string Bytes(const std::string& windowsPath) const;
  bool Exists(const std::string& windowsPath) const;
  // Whether the report file was shown in the viewer, and how many times.
  int NotepadShown() const;

  platform::ScriptedPlatform ui;
  cad::ScriptedUser user;
  cad::CadServer server{user};
  std::shared_ptr<cad::CadSession> session;
  host::DocumentPtr doc;
  host::BlockPtr ms;
};

// The bytes of text lines as GBK with CR LF, for comparing report files.
std::string GbkLines(const std::vector<std::string>& lines);

}  // namespace dravik::editing::testing
