#include "mapcheck/poly_registration.h"

#include <gtest/gtest.h>

#include "mapcheck/poly_testutil.h"
#include "mapcheck/window_link.h"
#include "shell/commands.h"

namespace dravik::mapcheck {
namespace {

class PolyRegistrationTest : public PolyCheckTest {};

TEST_F(PolyRegistrationTest, ChecksRunByTheirControlNames) {
  RegisterPolylineChecks();
  RegisterPolylineChecks();  // twice is harmless
  auto& commands = shell::CommandRegistry::Instance();
  for (const auto& name : PolylineCheckNames()) EXPECT_TRUE(commands.Has(name)) << name;
  EXPECT_EQ(PolylineCheckNames().size(), 7u);

  // 删除冗余点 through the registry, as the dialog's button runs it.
  auto stub = Lw("0", {0, 0, 0.001, 0.001});
  WillSelect({stub});
  EXPECT_TRUE(commands.Run("MAPcheck_Command4"));
  EXPECT_TRUE(stub->Erased());
  EXPECT_EQ(user.Transcript().back(), "共处理:1个");
}

// The dialog as the checks see it: what its progress bar was told.
class RecordingWindow : public MapcheckWindow {
 public:
  void ShowProgress(int done, int total) override {
    shown.push_back(std::to_string(done) + "/" + std::to_string(total));
  }
  void ClearProgress() override { shown.push_back("clear"); }
  void BringToFront() override {}
  std::vector<std::string> shown;
};

// Every check walks a whole sheet: each shows its progress in the dialog
// and stops at Esc with the box, leaving what it has not reached untouched.
TEST_F(PolyRegistrationTest, EveryCheckShowsItsProgressAndStopsAtEsc) {
  RegisterPolylineChecks();
  auto& commands = shell::CommandRegistry::Instance();
  for (const auto& name : PolylineCheckNames()) {
    SCOPED_TRACE(name);
    server.Session()->NewDrawing();
    doc = server.Session()->ActiveDocument();
    ms = doc->ModelSpace();
    host::Entities items;
    if (name == "MAPcheck_Command9") {
      doc->Blocks().Add({0, 0, 0}, "gc013a")->AddCircle({0, 0, 0}, 0.2);
      for (int i = 0; i < 3; ++i) items.push_back(ms->InsertBlock({kX + 100.0 * i, kY, 0}, "gc013a", 1, 1, 1, 0));
    } else {
      // Point-like open lines that every check finds something in.
      for (int i = 0; i < 3; ++i) items.push_back(Lw("0", {100.0 * i, 0, 100.0 * i + 0.001, 0.001}));
    }
    WillSelect(items);
    if (name == "MAPcheck_autocad_POLYcl_bhxjc") user.Queue(cad::Answer::Typed("2"));
    RecordingWindow window;
    SetOpenWindow(&window);
    ui.boxes.shown.clear();
    ui.keys.PressEscAtPoll(ui.keys.polls() + 2);
    EXPECT_TRUE(commands.Run(name));
    SetOpenWindow(nullptr);
    ASSERT_FALSE(ui.boxes.shown.empty());
    EXPECT_EQ(ui.boxes.shown.back().text, "被用户中断！");
    EXPECT_EQ(ui.boxes.shown.size(), 1u) << "no closing report after Esc";
    EXPECT_EQ(window.shown, (std::vector<std::string>{"0/3", "1/3", "clear"}));
  }
}

}  // namespace
}  // namespace dravik::mapcheck
