#include "app/runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/dxf_io.h"
#include "cad/entities.h"
#include "shell/commands.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::app {
namespace {

namespace fs = std::filesystem;

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dravik_runner_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto& registry = shell::CommandRegistry::Instance();
    // A command that asks for a point and a text and writes the text there.
    if (!registry.Has("test_put_text"))
      registry.Register("test_put_text", [](int) {
        if (!host::ConnectPreamble()) return;
        auto doc = host::AcadApp()->ActiveDocument();
        auto p = doc->Utility().GetPoint(std::nullopt, "指定点:");
        auto t = doc->Utility().GetString(true, "注记内容:");
        doc->ModelSpace()->AddText(t, p, 2.0);
      });
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) {
    const auto path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  int Run(const RunOptions& o) {
    out.str("");
    err.str("");
    return RunSession(o, out, err);
  }

  fs::path dir;
  std::ostringstream out, err;
};

TEST_F(RunnerTest, RunsTheCommandsWithTheirAnswersAndSaves) {
  const auto session = Write("s.txt", "command test_put_text\npoint 500000 2500000\ntext 人民路\n");
  const auto result = (dir / "out.dxf").string();
  ASSERT_EQ(Run({session, "", result}), 0) << err.str();
  EXPECT_NE(out.str().find("? 指定点:"), std::string::npos) << out.str();
  auto d = cad::readDxfFile(result);
  ASSERT_EQ(d->modelSpace().size(), 1u);
  const auto& text = static_cast<const cad::Text&>(d->modelSpace()[0]);
  EXPECT_EQ(text.text, "人民路");
  EXPECT_EQ(text.insertion, (cad::Point3{500000, 2500000, 0}));
}

TEST_F(RunnerTest, AnswersACommandLeavesDoNotReachTheNext) {
  const auto session = Write("s.txt",
                             "command test_put_text\npoint 1 2\ntext 甲\ntext 多余\n"
                             "command test_put_text\npoint 3 4\ntext 乙\n");
  const auto result = (dir / "out.dxf").string();
  ASSERT_EQ(Run({session, "", result}), 0) << err.str();
  EXPECT_NE(out.str().find("(剩余 1 个未用的回答)"), std::string::npos) << out.str();
  auto d = cad::readDxfFile(result);
  ASSERT_EQ(d->modelSpace().size(), 2u);
  EXPECT_EQ(static_cast<const cad::Text&>(d->modelSpace()[1]).text, "乙");
}

TEST_F(RunnerTest, BadInputIsReportedAndNothingRuns) {
  const auto result = (dir / "never.dxf").string();
  struct Case {
    std::string session, drawing, expect;
  } cases[] = {
      {Write("a.txt", "command no_such_command\n"), "", "未知命令 no_such_command"},
      {Write("b.txt", "command test_put_text\npoint 1\n"), "", "第 2 行"},
      {(dir / "missing.txt").string(), "", "无法读取会话文件"},
      {Write("c.txt", "command test_put_text\n"), Write("bad.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n"),
       "无法打开图形"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run({c.session, c.drawing, result}), 1) << c.session;
    EXPECT_NE(err.str().find(c.expect), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(result));
  }
}

}  // namespace
}  // namespace dravik::app
