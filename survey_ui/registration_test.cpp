// The dialogs as the menu host's launchers open them.
#include "survey_ui/registration.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

#include "shell/commands.h"
#include "shell/menu_host.h"
#include "survey_ui/projection_dialog.h"
#include "survey_ui/stake_out_dialog.h"
#include "survey_ui/survey_ui_testutil.h"

namespace dravik::survey {
namespace {

// Runs the real launch commands against the process-wide registries. Registration is repeated
// before each test, which relies on it doing nothing the second time.
class LauncherTest : public SurveyUiTest {
 protected:
  void SetUp() override {
    SurveyUiTest::SetUp();
    shell::RegisterShellCommands();
    RegisterSurveyCommands();
  }
  void TearDown() override {
    // The registries outlive a test, so a dialog left loaded would be found by the next one. The
    // dialogs go before the base fixture is torn down.
    for (const char* form : {"HDcal", "Iangle", "zbfy", "tool"})
      if (QWidget* loaded = dialogs().Loaded(form)) delete loaded;
    SurveyUiTest::TearDown();
  }
  static shell::DialogRegistry& dialogs() { return shell::DialogRegistry::Instance(); }
  static shell::CommandRegistry& commands() { return shell::CommandRegistry::Instance(); }
};

TEST_F(LauncherTest, ProjectionDialogIsOneInstanceThatClosingUnloads) {
  for (const char* item : {"FCK_STSZ_taoyingjishuan", "FCK_STSZ_zhubiaofangyangjishuan",
                           "FCK_STSZ_Ijiaojishuan_常用计算", "FCK_STSZ_Ijiaojishuan"})
    EXPECT_TRUE(commands().Enabled(item)) << item;

  ASSERT_TRUE(commands().Run("FCK_STSZ_taoyingjishuan"));
  auto* first = qobject_cast<HDcal*>(dialogs().Loaded("HDcal"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // 117 differs from the 114 of a fresh dialog, so this box tells a reshown instance from a new
  // one.
  first->Text(7)->setText("117");
  ASSERT_TRUE(commands().Run("FCK_STSZ_taoyingjishuan"));
  EXPECT_EQ(dialogs().Loaded("HDcal"), first);  // shown again, not made again
  EXPECT_EQ(first->Text(7)->text().toStdString(), "117");

  // Closed with its close box, it is unloaded; the next launch starts afresh.
  first->close();
  // No event loop is running here, so the deferred deletion has to be delivered by hand before the
  // dialog counts as unloaded.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(dialogs().Loaded("HDcal"), nullptr);
  ASSERT_TRUE(commands().Run("FCK_STSZ_taoyingjishuan"));
  auto* second = qobject_cast<HDcal*>(dialogs().Loaded("HDcal"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Text(7)->text().toStdString(), "114");
}

TEST_F(LauncherTest, StakeOutIsModalUntilAPickShowsItModeless) {
  StartCad();
  // The queued point has east as x and north as y; the pick below consumes it.
  user.Queue(cad::Answer::AtPoint({496573.073, 2532163.233, 0}));
  bool picked = false;
  // Run blocks while the dialog is modal, so the pick is scheduled beforehand and fires from the
  // event loop of that wait. A failed ASSERT leaves only the lambda, with picked still false,
  // which the check after Run then catches.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<zbfy*>(dialogs().Loaded("zbfy"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isModal());
    w->Command22_Click(0);  // hides the window, which ends the modal wait
    picked = true;
  });
  ASSERT_TRUE(commands().Run("FCK_STSZ_zhubiaofangyangjishuan"));
  ASSERT_TRUE(picked);
  auto* w = qobject_cast<zbfy*>(dialogs().Loaded("zbfy"));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  // The X box holds the north value, that is the point's y, written with four decimals.
  EXPECT_EQ(w->Text22(2)->text().toStdString(), "2532163.2330");
}

}  // namespace
}  // namespace dravik::survey
