// The fixture of the runner's tests: a folder of its own, session files
// written into it, RunSession called in this process with a Qt application
// for the dialogs, and the independent readers of what a run leaves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "testsupport/files.h"

namespace dravik::app::testing {

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file below the test's folder (folders made as needed).
  std::string Write(const std::string& name, const std::string& text);
  // Runs the session text with the options given (session filled in).
  int Run(const std::string& session, RunOptions options = {});
  int Run(const RunOptions& options);
  std::string Out() const { return out.str(); }
  std::string Err() const { return err.str(); }
  // Whether the transcript holds the line.
  bool Said(const std::string& line) const;
  // The transcript's last line, where a script looks for why a run ended.
  std::string LastLine() const;

  std::filesystem::path dir;  // the test's own folder, removed at its end
  std::ostringstream out, err;

 private:
  std::unique_ptr<testsupport::TempDir> folder_;
};

// The command line of every registered command, as a session names it:
// a mouse-down handler once with each button (1, 2, 4); the commands other
// tests of this program register ("test_…") left out.
std::vector<std::string> RegisteredCommandLines();

// Whether the only failures a run's messages tell are commands that stopped
// for want of an input the run did not supply ("第 N 行: 命令 X 无法运行，缺少文件
// …", "缺少文件夹 …"): such a run ends with status 1 by design.
bool OnlyMissingInputsFailed(const std::string& messages);

// The sample sheet as a DXF file in the folder; returns its path.
std::string WriteSample(const std::filesystem::path& dir);

// A drawing made by ezdxf that holds one lightweight polyline through the
// points (a Python list of (x, y) pairs); the polyline's handle, "" when
// ezdxf failed (its message in *error).
std::string WritePolylineDrawing(const std::string& file, const std::string& points, bool closed,
                                 std::string* error = nullptr);

// The plane accuracy statistics on a drawing of two pairs of points, each
// a check point and its map point, on one polyline: a report into
// D:\watch.txt and a sheet added to the workbook.  The drawing is written
// to dir/check.dxf (*drawing), the session returned.
std::string CheckPointSession(const std::filesystem::path& dir, std::string* drawing);

// Runs the oracle's Python with a script given as text: its standard
// output and errors, its exit status in *status.
std::string RunPython(const std::string& script, const std::vector<std::string>& args, int* status);

}  // namespace dravik::app::testing
