// The shell's commands that reach the drawing, on our CAD: "设定CAD对话框"
// and the settings dialog's "." button.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

#include "cad/command_line/command_line.h"
#include "cad/host/host_session.h"
#include "platform/scripted.h"
#include "shell/commands.h"
#include "shell/host/connect.h"
#include "shell/menu_host_testutil.h"
#include "shell/settings_dialog.h"

namespace dravik::shell {
namespace {

using cad::Answer;

// A scripted user that can look at the screen when a prompt is shown.
class WatchingUser : public cad::ScriptedUser {
 public:
  std::function<void()> onAsk;
  Answer Ask(cad::PromptKind kind, const std::string& prompt) override {
    if (onAsk) onAsk();
    return ScriptedUser::Ask(kind, prompt);
  }
};

class ShellOnCadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::SetApplicationServer(&server);
    host::SetConnectUi({[](char, const std::string&, const std::string&) {}, [](const std::string&) { return true; }});
    session = server.Start();
    commandLine = std::make_unique<cad::CadCommandLine>(*session);
    session->SetCommandLine(commandLine.get());
    doc = session->NewDrawing();
  }
  void TearDown() override {
    session->SetCommandLine(nullptr);
    host::SetApplicationServer(nullptr);
    host::SetConnectUi({});
    host::ResetApplicationReferences();
  }
  // A parcel boundary whose data holds the given items after the
  // application name.
  std::string Boundary(const std::vector<std::string>& items) {
    auto line = doc->ModelSpace()->AddPoint({10, 20, 0});
    host::XDataArrays x;
    x.push(1001, std::string("SOUTH"));
    for (const auto& s : items) x.push(1000, s);
    line->SetXData(x);
    return line->Handle();
  }

  testing::ScopedRegistrations reg;
  platform::ScriptedPlatform ui;
  WatchingUser user;
  cad::CadServer server{user};
  std::shared_ptr<cad::CadSession> session;
  std::unique_ptr<cad::CadCommandLine> commandLine;
  host::DocumentPtr doc;
};

TEST_F(ShellOnCadTest, FileDialogsBackOnSendsFiledia1) {
  doc->SetVariable("FILEDIA", std::int32_t{0});
  CommandRegistry::Instance().Run("FCK_STSZ_duihuakuangfs");
  EXPECT_EQ(commandLine->Sent(), std::vector<std::string>{"filedia\r1\r"});
  EXPECT_EQ(std::get<std::int32_t>(doc->GetVariable("FILEDIA")), 1);
  EXPECT_EQ(session->WindowState(), 3);  // brought up maximised first
}

TEST_F(ShellOnCadTest, TheDotButtonTakesTheOwnersOfAPickedParcel) {
  const std::string handle = Boundary({"141101", "44010100", "张村/李村"});
  Seting d;
  user.Queue(Answer::Pick(handle, {10, 20, 0}));
  d.Command5_Click();
  EXPECT_EQ(d.Value(7), "张村/李村");
  EXPECT_EQ(user.Prompts(), std::vector<std::string>{"请选择范围线："});
}

// A class code of another application before the parcel record does not
// shift the items: the owners are still item 3 of the parcel record.
TEST_F(ShellOnCadTest, TheDotButtonReadsTheParcelRecordWhateverComesBeforeIt) {
  auto point = doc->ModelSpace()->AddPoint({10, 20, 0});
  host::XDataArrays x;
  x.push(1001, std::string("GISID"));
  x.push(1000, std::string("40900201"));
  point->SetXData(x);
  host::XDataArrays parcel;
  parcel.push(1001, std::string("SOUTH"));
  for (const char* item : {"141101", "44010100", "张村/李村"}) parcel.push(1000, std::string(item));
  point->SetXData(parcel);
  Seting d;
  user.Queue(Answer::Pick(point->Handle(), {10, 20, 0}));
  d.Command5_Click();
  EXPECT_EQ(d.Value(7), "张村/李村");
}

TEST_F(ShellOnCadTest, TheDotButtonLeavesTheBoxOnAMissedPickOrShortData) {
  const std::string shortData = Boundary({"141101", "44010100"});
  Seting d;
  d.Text(7)->setText("..市..区");
  user.Queue(Answer::EscKey());
  d.Command5_Click();
  EXPECT_EQ(d.Value(7), "..市..区");
  user.Queue(Answer::Pick(shortData, {10, 20, 0}));
  d.Command5_Click();
  EXPECT_EQ(d.Value(7), "..市..区");
  EXPECT_TRUE(ui.boxes.shown.empty());
}

// Opened modal from the tools menu, the dialog would block every click in
// the drawing window: it is off screen while the user picks, and back with
// the owners afterwards.
TEST_F(ShellOnCadTest, TheDotButtonStepsAsideForThePickOfTheModalDialog) {
  const std::string handle = Boundary({"141101", "44010100", "张村/李村"});
  std::optional<bool> visibleDuringPick;
  Seting* dialog = nullptr;
  user.onAsk = [&] { visibleDuringPick = dialog && dialog->isVisible(); };
  user.Queue(Answer::Pick(handle, {10, 20, 0}));
  QTimer::singleShot(0, [&] {
    dialog = qobject_cast<Seting*>(DialogRegistry::Instance().Loaded("Seting"));
    ASSERT_NE(dialog, nullptr);
    dialog->Command5_Click();
  });
  std::optional<bool> visibleAfter;
  std::string owners;
  QTimer::singleShot(0, [&] {
    visibleAfter = dialog->isVisible();
    owners = dialog->Value(7);
    dialog->Command4_Click();
  });
  CommandRegistry::Instance().Run("FCK_nongcunqqyjseting");
  EXPECT_EQ(visibleDuringPick, std::optional<bool>(false));
  EXPECT_EQ(visibleAfter, std::optional<bool>(true));  // still the modal dialog
  EXPECT_EQ(owners, "张村/李村");
}

}  // namespace
}  // namespace dravik::shell
