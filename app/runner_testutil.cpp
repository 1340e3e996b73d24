/*
 * Supports tests that run scripted sessions. The fixture gives a test a folder of its own, writes
 * session and input files there, runs the session in-process and keeps its transcript and error
 * text for whole-line lookups. The free functions prepare input: command lines taken from the
 * registry, and drawings made by the sample writer or by a Python script run through the shell.
 * SetUp has to come first, since Write builds its paths from the folder it makes.
 */
#include "app/runner_testutil.h"

#include "app/registration.h"
#include "cad/window/sample_drawing.h"
#include "platform/basic_text.h"
#include "shell/commands.h"
#include "testsupport/files.h"
#include "testsupport/qt_app.h"

namespace dravik::app::testing {

namespace fs = std::filesystem;

namespace {

std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote added and the quoting reopened: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

void RunnerTest::SetUp() {
  testsupport::EnsureQtApp();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder_ = std::make_unique<testsupport::TempDir>(std::string("dravik_runner_") + info->test_suite_name() + "_" +
                                                   info->name());
  dir = folder_->path();
}

void RunnerTest::TearDown() { folder_.reset(); }

std::string RunnerTest::Write(const std::string& name, const std::string& text) {
  const fs::path path = dir / fs::u8path(name);
  testsupport::WriteBytes(path, text);
  return path.string();
}

int RunnerTest::Run(const std::string& session, RunOptions options) {
  options.session = Write("session.txt", session);
  return Run(options);
}

int RunnerTest::Run(const RunOptions& options) {
  // Both streams are emptied first, so a test that compares two runs must copy the first one's
  // output before the second.
  out.str("");
  err.str("");
  return RunSession(options, out, err);
}

bool RunnerTest::Said(const std::string& line) const {
  std::istringstream in(out.str());
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

std::string RunnerTest::LastLine() const {
  std::istringstream in(out.str());
  std::string last;
  for (std::string l; std::getline(in, l);) last = l;
  return last;
}

// True needs at least one numbered line report and each of them about missing input; text without
// such reports gives false.
bool OnlyMissingInputsFailed(const std::string& messages) {
  std::istringstream in(messages);
  bool missing = false;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("第 ", 0) != 0 || l.find(" 行: ") == std::string::npos) continue;
    if (l.find(" 无法运行，缺少") == std::string::npos) return false;
    missing = true;
  }
  return missing;
}

std::vector<std::string> RegisteredCommandLines() {
  RegisterAllCommands();
  std::vector<std::string> lines;
  for (const auto& name : shell::CommandRegistry::Instance().Names()) {
    // The registry is shared by the whole process, so commands registered by other tests, in
    // either case, are left out.
    if (platform::basic::EqualsNoCase(std::string_view(name).substr(0, 5), "test_")) continue;
    // The suffix is 10 characters long; X_MouseDown yields three lines, ending in 1, 2 and 4.
    const bool mouseDown = name.size() > 10 && name.compare(name.size() - 10, 10, "_MouseDown") == 0;
    if (!mouseDown)
      lines.push_back(name);
    else
      for (int button : {1, 2, 4}) lines.push_back(name + " " + std::to_string(button));
  }
  return lines;
}

std::string WriteSample(const fs::path& dir) {
  const std::string path = (dir / "sample.dxf").string();
  cad::WriteSampleDrawing(path);
  return path;
}

std::string RunPython(const std::string& script, const std::vector<std::string>& args, int* status) {
  std::string command = std::string(DRAVIK_ORACLE_PYTHON) + " -c " + ShellQuoted(script);
  for (const auto& a : args) command += " " + ShellQuoted(a);
  return testsupport::RunShell(command + " 2>&1", status);
}

std::string WritePolylineDrawing(const std::string& file, const std::string& points, bool closed, std::string* error) {
  int status = 0;
  const std::string out = RunPython(
      "import sys, ezdxf\n"
      "d = ezdxf.new()\n"
      "p = d.modelspace().add_lwpolyline(" +
          points + ", close=" + (closed ? "True" : "False") +
          ")\n"
          "d.saveas(sys.argv[1])\n"
          "print(p.dxf.handle, end='')\n",
      {file}, &status);
  // The script prints the handle without a newline, so it fits straight into a session line.
  if (status == 0) return out;
  if (error) *error = out;
  return {};
}

std::string CheckPointSession(const fs::path& dir, std::string* drawing) {
  *drawing = (dir / "check.dxf").string();
  std::string error;
  // The first two vertices lie 0.05 apart, the last two 0.2.
  const std::string handle =
      WritePolylineDrawing(*drawing, "[(100, 200), (100.03, 200.04), (300, 400), (300.2, 400)]", false, &error);
  EXPECT_FALSE(handle.empty()) << error;
  return "command FCK_STSZ_tongjipinmian\ntext 10\npick " + handle + "\n";
}

}  // namespace dravik::app::testing
