#include "survey/ui/survey_ui_testutil.h"

#include <QApplication>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "shell/host/connect.h"

namespace dravik::survey::testing {

void EnsureQtApp() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "survey_ui_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

std::string RunZoneOracle(const std::vector<std::string>& args, int* status) {
    std::string command = std::string(DRAVIK_ORACLE_PYTHON) + " " + DRAVIK_TEST_DATA_DIR + "/zone_oracle.py";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return out;
    }
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    const int rc = pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

void SurveyUiTest::SetUp() {
    EnsureQtApp();
    host::SetApplicationServer(&server);
    host::SetConnectUi({[](char icon, const std::string& title, const std::string& text) {
                            platform::MsgBox(text, icon == 'C' ? platform::Icon::Critical : platform::Icon::Information,
                                             platform::Buttons::Ok, title);
                        },
                        [](const std::string&) { return true; }});
}

void SurveyUiTest::TearDown() {
    host::SetApplicationServer(nullptr);
    host::SetConnectUi({});
    host::ResetApplicationReferences();
}

void SurveyUiTest::StartCad() { server.Start()->NewDrawing(); }

host::DocumentPtr SurveyUiTest::Doc() const { return server.Session()->ActiveDocument(); }

std::vector<std::string> SurveyUiTest::Boxes() const {
    std::vector<std::string> lines;
    for (const auto& b : ui.boxes.shown) lines.push_back(b.title + "|" + b.text);
    return lines;
}

}  // namespace dravik::survey::testing
