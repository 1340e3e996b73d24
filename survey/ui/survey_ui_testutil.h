// What the tests of the survey dialogs share: a Qt application for the
// windows (offscreen), a temporary folder, the oracle programs, and a
// fixture with the scripted platform and our CAD running with one drawing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/host_session.h"
#include "cad/scripted_user.h"
#include "platform/scripted.h"
#include "shell/host/automation.h"

namespace dravik::survey::testing {

// The one QApplication of the test program.
void EnsureQtApp();

// Runs testdata/zone_oracle.py with the arguments; its standard output, and
// its exit status in *status.
std::string RunZoneOracle(const std::vector<std::string>& args, int* status = nullptr);

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// The scripted platform, our CAD with one new drawing, and the connect
// step's boxes shown through the platform.
class SurveyUiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the CAD (when asked) and opens a new drawing.
    void StartCad();
    host::DocumentPtr Doc() const;
    host::BlockPtr ModelSpace() const { return Doc()->ModelSpace(); }
    // The boxes shown so far, as "title|text" lines.
    std::vector<std::string> Boxes() const;
    std::string LastBoxText() const { return ui.boxes.shown.empty() ? "" : ui.boxes.shown.back().text; }

    platform::ScriptedPlatform ui;
    cad::ScriptedUser user;
    cad::CadServer server{user};
};

}  // namespace dravik::survey::testing
