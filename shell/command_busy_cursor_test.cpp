// The command registry shows the busy cursor while a command runs, takes it
// away while a modal dialog of the command waits for the user, and leaves
// none behind however the command ends.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include <vector>

#include "shell/commands.h"
#include "shell/host/error.h"
#include "testsupport/qt_app.h"

namespace dravik::shell {
namespace {

// The override cursor's shape; an arrow when none is set (the windows' own).
Qt::CursorShape Shape() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c ? c->shape() : Qt::ArrowCursor;
}

TEST(CommandBusyCursor, ShownWhileACommandWorksNeverWhileItWaitsForTheUser) {
  testsupport::EnsureQtApp();
  auto& commands = CommandRegistry::Instance();
  auto& dialogs = DialogRegistry::Instance();
  std::vector<Qt::CursorShape> seen;
  dialogs.Register("BusyTest", [] { return new QDialog; });
  commands.Register("BusyTest_Command1", [&](int) {
    seen.push_back(Shape());
    QTimer::singleShot(0, [&] {
      seen.push_back(Shape());  // the dialog waits for the user
      if (QWidget* d = dialogs.Loaded("BusyTest")) d->close();
    });
    dialogs.Show("BusyTest", ShowMode::Modal);
    seen.push_back(Shape());
  });
  commands.Register("BusyTest_Command2", [&](int) {
    seen.push_back(Shape());
    host::Raise(host::kInvalidArgument, "a failing step");
  });
  commands.Register("BusyTest_Command3", [&](int) { throw std::runtime_error("not the host's"); });

  EXPECT_TRUE(commands.Run("BusyTest_Command1"));
  seen.push_back(Shape());
  EXPECT_TRUE(commands.Run("BusyTest_Command2"));
  seen.push_back(Shape());
  EXPECT_THROW(commands.Run("BusyTest_Command3"), std::runtime_error);
  seen.push_back(Shape());
  EXPECT_EQ(seen, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::ArrowCursor, Qt::WaitCursor, Qt::ArrowCursor,
                                                Qt::WaitCursor, Qt::ArrowCursor, Qt::ArrowCursor}));

  for (const char* name : {"BusyTest_Command1", "BusyTest_Command2", "BusyTest_Command3"}) commands.Unregister(name);
  dialogs.Unregister("BusyTest");
}

}  // namespace
}  // namespace dravik::shell
