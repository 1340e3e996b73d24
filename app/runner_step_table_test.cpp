// Every kind of step through the runner's table of steps: the heading the
// transcript shows it under, how a failure or an unanswered question names
// it, and whether a modal dialog shown before it holds it.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <stdexcept>
#include <string>

#include "app/runner.h"
#include "app/runner_testutil.h"
#include "shell/commands.h"
#include "shell/widgets.h"

namespace dravik::app {
namespace {

using testing::RunnerTest;

class RunnerStepTableTest : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    auto& commands = shell::CommandRegistry::Instance();
    if (commands.Has("test_show_stepform")) return;
    // A modal dialog with a box to set, a disabled one and a menu item; a
    // command that shows it, one of its own, one of no form, one failing.
    shell::DialogRegistry::Instance().Register("test_stepform", [] {
      auto* d = new QDialog;
      d->setObjectName("test_stepform");
      d->setModal(true);
      (new QLineEdit(d))->setObjectName("Text1");
      auto* off = new QLineEdit(d);
      off->setObjectName("Text2");
      off->setEnabled(false);
      (new QAction(d))->setObjectName("Menu1");
      return d;
    });
    commands.Register("test_show_stepform",
                      [](int) { shell::DialogRegistry::Instance().Show("test_stepform", shell::ShowMode::Modal); });
    commands.Register("test_stepform_ok", [](int) {});
    commands.Register("test_step_noop", [](int) {});
    commands.Register("test_step_fails", [](int) { throw std::runtime_error("步骤失败"); });
  }
};

TEST_F(RunnerStepTableTest, EachStepIsHeadedAndNamedAsItsKindSays) {
  const struct {
    const char* session;
    const char* heading;
    const char* named;  // where the run names the step; nullptr: nowhere but at a stop
  } cases[] = {
      {"command test_step_fails 0\n", "== test_step_fails 0", "(命令 test_step_fails 0 异常结束: 步骤失败)"},
      {"command test_step_fails\n", "== test_step_fails", "(命令 test_step_fails 异常结束: 步骤失败)"},
      {"drop D:\\a.png\n", "== drop D:\\a.png", nullptr},
      {"set test_stepform.Text2 甲\n", "== set test_stepform.Text2 甲",
       "(set test_stepform.Text2 异常结束: test_stepform.Text2 不可用)"},
      {"show test_stepform.Menu1\n", "== show test_stepform.Menu1",
       "(show test_stepform.Menu1 异常结束: test_stepform.Menu1 是菜单项: 用 command test_stepform_Menu1 运行)"},
      {"setting 键 \" 值\"\n", "== setting 键 \" 值\"", nullptr},
      {"type line\n", "== type line", "  第 1 行 type line: ? 指定第一个点: "},
  };
  for (const auto& c : cases) {
    Run(c.session);
    EXPECT_TRUE(Said(c.heading)) << c.session << Out();
    if (c.named) {
      EXPECT_TRUE(Said(c.named)) << c.session << Out();
    }
  }
}

// A modal dialog holds the steps after the one that showed it while they
// act on it: its controls, its commands, settings; any other step ends it.
TEST_F(RunnerStepTableTest, AModalDialogHoldsTheStepsThatActOnIt) {
  const struct {
    const char* step;
    bool held;
  } cases[] = {
      {"set test_stepform.Text1 甲", true},
      {"show test_stepform.Text1", true},
      {"command test_stepform_ok", true},
      {"setting 键 值", true},
      {"show MAPcheck.Command3", false},
      {"command test_step_noop", false},
      {"drop D:\\a.png", false},
      {"type redraw", false},
  };
  for (const auto& c : cases) {
    Run("command test_show_stepform\n" + std::string(c.step) + "\n");
    const std::string out = Out();
    const std::size_t shown = out.find("[Dialog] test_stepform (modal)");
    const std::size_t closed = out.find("[Dialog] test_stepform -> closed");
    const std::size_t step = out.find("\n== ", shown);
    ASSERT_TRUE(shown != std::string::npos && closed != std::string::npos && step != std::string::npos) << out;
    EXPECT_EQ(step < closed, c.held) << c.step << "\n" << out;
  }
}

}  // namespace
}  // namespace dravik::app
