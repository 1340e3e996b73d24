// A running CAD with one new drawing and the scripted platform, with small
// helpers for survey-sized drawings and the files the commands write.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/command_line.h"
#include "cad/host_session.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"

namespace dravik::inspection::testing {

// Survey-sized coordinates: a point near (500000, 2500000).
host::Point3 At(double dx, double dy, double z = 0);

class InspectionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  host::EntityPtr Text(const std::string& layer, const std::string& s, double dx, double dy);
  // A lightweight polyline through the points (offsets from At(0, 0)).
  host::EntityPtr Polyline(const std::vector<std::pair<double, double>>& offsets);
  host::EntityPtr Fresh(const host::EntityPtr& e) const { return doc->HandleToObject(e->Handle()); }
  // The entities of model space of one kind, in creation order.
  host::Entities All(const std::string& objectName) const;

  // What the command line printed (prompts excluded) and the prompts asked.
  std::vector<std::string> Printed() const;
  std::vector<std::string> Prompts() const { return user.Prompts(); }

  void WriteFile(const std::string& windowsPath, const std::vector<std::string>& lines);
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

}  // namespace dravik::inspection::testing
