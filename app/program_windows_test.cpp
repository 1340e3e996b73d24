// The program's windows as main() puts them up, the toolbar beside our
// CAD's drawing window, run in the application's own event loop: the CAD
// behaves as a program apart, whose closing ends it alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/registration.h"
#include "cad/db/drawing_readers.h"
#include "cad/db/entities.h"
#include "cad/window/cad_main_window.h"
#include "cad/window/interactive_cad.h"
#include "platform/scripted.h"
#include "shell/host/connect.h"
#include "shell/toolbar.h"
#include "testsupport/qt_app.h"

namespace dravik::app {
namespace {

class ProgramWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApp();
    cad = std::make_unique<cad::InteractiveCad>();
    host::SetApplicationServer(cad.get());
    RegisterAllCommands();
    cad->Start();
    toolbar = shell::StartToolbar();
  }
  void TearDown() override {
    toolbar.reset();
    host::SetApplicationServer(nullptr);
    host::ResetApplicationReferences();
    cad.reset();
    QGuiApplication::setQuitOnLastWindowClosed(true);
  }

  // Runs `step` in the application's own event loop, as a click does,
  // and whatever it leaves to the loop: how many times the program was
  // asked to end meanwhile.
  static int QuitsAfter(const std::function<void()>& step) {
    struct QuitCounter : QObject {
      int quits = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Quit) ++quits;
        return false;
      }
    } counter;
    qApp->installEventFilter(&counter);
    QTimer::singleShot(0, qApp, [step] {
      step();
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
    QApplication::exec();
    qApp->removeEventFilter(&counter);
    return counter.quits;
  }

  platform::ScriptedPlatform platform;
  std::unique_ptr<cad::InteractiveCad> cad;
  std::unique_ptr<shell::MaiFrm> toolbar;
};

// The drawing window's × with nothing changed, and with a changed drawing
// not saved (否): the CAD ends, the toolbar and the program go on, and the
// next command finds no CAD until it starts one, which brings the window
// back.
TEST_F(ProgramWindows, ClosingTheDrawingWindowEndsTheCadAlone) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed, 否" : "unchanged");
    if (!cad->Session()) cad->Start();
    cad::CadMainWindow& window = cad->Window();
    ASSERT_TRUE(window.isVisible());
    ASSERT_TRUE(toolbar->isVisible());
    if (changed) {
      cad::PauseDrawingReaders();
      cad->Session()->ActiveState()->db().add(std::make_unique<cad::Line>(cad::Point3{0, 0, 0}, cad::Point3{1, 1, 0}));
      platform.boxes.Queue(platform::Answer::No);
    }
    platform.boxes.shown.clear();
    EXPECT_EQ(QuitsAfter([&] { window.close(); }), 0);
    EXPECT_EQ(platform.boxes.shown.size(), changed ? 1u : 0u);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(cad->Session(), nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    // A box closed after it ends nothing either.
    EXPECT_EQ(QuitsAfter([] {
                QWidget box;
                box.show();
                box.close();
              }),
              0);
    EXPECT_TRUE(toolbar->isVisible());

    EXPECT_TRUE(host::CreateObject(host::kCadProgId)->Alive());
    EXPECT_TRUE(window.isVisible());
  }
}

}  // namespace
}  // namespace dravik::app
