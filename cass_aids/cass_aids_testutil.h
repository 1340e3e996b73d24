// A running CAD with one new drawing and the scripted platform, for the
// tests of the CASS compilation aids, with helpers for survey-sized
// drawings.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/command_line.h"
#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"

namespace dravik::cass_aids::testing {

// Survey-sized coordinates: a point near (500000, 2500000).
host::Point3 At(double dx, double dy, double z = 0);

class CassAidsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a registered command by its control name, as the menu does.
  void Run(const std::string& control);
  // Stops the CAD: every later lookup finds none.
  void StopCad();

  // A closed lightweight polyline through the vertices (offsets from At(0, 0)).
  host::EntityPtr Closed(const std::vector<std::pair<double, double>>& offsets, const std::string& layer = "0");
  // An axis-parallel closed rectangle w × h with its lower-left corner at At(dx, dy).
  host::EntityPtr Rectangle(double dx, double dy, double w, double h, const std::string& layer = "0");
  host::EntityPtr Text(const std::string& layer, const std::string& s, double height, double dx = 0, double dy = 0);

  // The entity as it stands now (by its handle); nullptr when erased.
  host::EntityPtr Fresh(const host::EntityPtr& e) const;
  // Model-space entities of a kind ("AcDbText"), in creation order.
  host::Entities OfKind(const std::string& objectName) const;
  int Count() const { return ms->Count(); }

  // The strings sent to the command line, in order.
  std::vector<std::string> Sent() const;
  // What the command line printed (prompts excluded).
  std::vector<std::string> Printed() const;
  std::vector<std::string> Prompts() const { return user.Prompts(); }
  // Every prompt and printed line, joined.
  std::string Transcript() const { return user.TranscriptText(); }
  // The message boxes shown, as "title | text".
  std::vector<std::string> Boxes() const;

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

}  // namespace dravik::cass_aids::testing
