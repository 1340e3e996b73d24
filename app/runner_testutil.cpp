#include "app/runner_testutil.h"

#include <QApplication>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "cad/window/sample_drawing.h"

namespace dravik::app::testing {

namespace fs = std::filesystem;

namespace {

void EnsureQtApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

std::string ShellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

void RunnerTest::SetUp() {
  EnsureQtApp();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir = fs::temp_directory_path() /
        ("dravik_runner_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
}

void RunnerTest::TearDown() { fs::remove_all(dir); }

std::string RunnerTest::Write(const std::string& name, const std::string& text) {
  const fs::path path = dir / fs::u8path(name);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

int RunnerTest::Run(const std::string& session, RunOptions options) {
  options.session = Write("session.txt", session);
  return Run(options);
}

int RunnerTest::Run(const RunOptions& options) {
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

std::string WriteSample(const fs::path& dir) {
  const std::string path = (dir / "sample.dxf").string();
  cad::WriteSampleDrawing(path);
  return path;
}

std::string RunPython(const std::string& script, const std::vector<std::string>& args, int* status) {
  std::string command = std::string(DRAVIK_ORACLE_PYTHON) + " -c " + ShellQuoted(script);
  for (const auto& a : args) command += " " + ShellQuoted(a);
  command += " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    *status = -1;
    return output;
  }
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  *status = pclose(pipe);
  return output;
}

}  // namespace dravik::app::testing
