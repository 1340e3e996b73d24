// The command line's table tests: a CAD session with one new drawing, the
// strings sent to its command line, and what the drawing and the command
// line's output hold after.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "cad/command_line/command_line.h"
#include "cad/db/entities.h"
#include "cad/host/scripted_user.h"

namespace dravik::cad::testutil {

class CommandLineSession : public ::testing::Test {
 protected:
  void SetUp() override {
    session = server.Start();
    doc = session->NewDrawing();
    s = session->ActiveState();
  }
  void Send(const std::string& text) { doc->SendCommand(text); }
  CadCommandLine& cl() { return static_cast<CadCommandLine&>(*session->GetCommandLine()); }
  Drawing& db() { return s->db(); }
  Entity& AddLine(Point3 a, Point3 b, const char* layer = "0") {
    Entity& e = db().add(std::make_unique<Line>(a, b));
    e.layer = db().addLayer(layer).name;
    return e;
  }
  bool Printed(const std::string& line) {
    const auto& out = cl().Output();
    return std::find(out.begin(), out.end(), line) != out.end();
  }
  // The previous selection: every entity on the layer.
  void SelectLayer(const std::string& layer) {
    host::SelectionFilter f;
    f.codes.push_back(8);
    f.values.push_back(layer);
    auto set = doc->SelectionSets().Add("t" + std::to_string(++sets_));
    set->Select(host::SelectMode::All, std::nullopt, std::nullopt, f);
  }

  ScriptedUser user;
  CadServer server{user};
  std::shared_ptr<CadSession> session;
  host::DocumentPtr doc;
  DocStatePtr s;

 private:
  int sets_ = 0;
};

}  // namespace dravik::cad::testutil
