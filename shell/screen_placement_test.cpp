// Where windows go on a 1280 × 800 screen with the toolbar at its start
// place (40, 100) – (778, 156); and a dialog shown again while it is up,
// on the test's own screen.
#include "shell/screen_placement.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cctype>
#include <string>
#include <vector>

#include "shell/commands.h"
#include "testsupport/qt_app.h"

namespace dravik::shell {
namespace {

const QRect kScreen(0, 0, 1280, 800);
const QRect kToolbar(40, 100, 739, 57);

struct Case {
  const char* what;
  QRect frame;
  int head;
  QSize minimum;  // empty: the frame's own size (a window of fixed size)
  QRect toolbar;
  QRect expected;
};

class PlaceOnScreenTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlaceOnScreenTest, LandsWhollyOnTheScreenWithItsHeadFree) {
  const Case& c = GetParam();
  WindowFrame w{c.frame, c.head, c.minimum.isEmpty() ? c.frame.size() : c.minimum};
  const QRect placed = PlaceOnScreen(w, kScreen, c.toolbar);
  EXPECT_EQ(placed, c.expected) << c.what;
  if (c.frame.width() <= kScreen.width() && c.frame.height() <= kScreen.height())
    EXPECT_TRUE(kScreen.contains(placed)) << c.what;
  if (!c.toolbar.isEmpty())
    EXPECT_FALSE(QRect(placed.left(), placed.top(), placed.width(), c.head).intersects(c.toolbar)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlaceOnScreenTest,
    ::testing::Values(
        Case{"a docked dialog that fits stays", QRect(40, 157, 574, 340), 22, {}, kToolbar, QRect(40, 157, 574, 340)},
        Case{"the body may lie under the toolbar, the head not",
             QRect(600, 40, 300, 300),
             22,
             {},
             kToolbar,
             QRect(600, 40, 300, 300)},
        Case{"the report viewer below the screen comes up, below the toolbar and shorter", QRect(480, 177, 800, 700),
             22, QSize(300, 200), kToolbar, QRect(480, 157, 800, 643)},
        Case{"a wide editor past the right edge moves left",
             QRect(800, 200, 900, 500),
             22,
             {},
             kToolbar,
             QRect(380, 200, 900, 500)},
        Case{"a title bar under the toolbar moves below it",
             QRect(40, 120, 500, 300),
             22,
             {},
             kToolbar,
             QRect(40, 157, 500, 300)},
        Case{"the drawing window taller than the screen fits on it", QRect(30, 90, 1200, 820), 42, QSize(300, 200),
             kToolbar, QRect(30, 0, 1200, 800)},
        Case{"the drawing window with its menu under the toolbar goes below it", QRect(0, 80, 1200, 500), 42,
             QSize(300, 200), kToolbar, QRect(0, 157, 1200, 500)},
        Case{"a window of fixed size too tall to go below goes above",
             QRect(100, 120, 400, 700),
             22,
             {},
             kToolbar,
             QRect(100, 0, 400, 700)},
        Case{"a window of fixed size that fits neither below nor above goes beside",
             QRect(100, 10, 400, 780),
             22,
             {},
             QRect(40, 5, 739, 57),
             QRect(779, 10, 400, 780)},
        Case{"without the toolbar only the screen counts",
             QRect(-50, -10, 300, 200),
             22,
             {},
             QRect(),
             QRect(0, 0, 300, 200)},
        Case{"a window larger than the screen keeps its title bar on it",
             QRect(100, 50, 1500, 900),
             22,
             {},
             QRect(),
             QRect(0, 0, 1500, 900)}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // The case's own words, blanks and commas as underscores.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Windows nothing may cover (the report viewer, the settings): away from
// the toolbar and a dialog docked under it at (40, 157) – (613, 496).
struct ClearCase {
  const char* name;
  QRect frame;
  std::vector<QRect> covers;
  QRect expected;
};

const QRect kDocked(40, 157, 574, 340);

class PlaceClearTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(PlaceClearTest, MeetsNoCoverWhereThereIsRoom) {
  const ClearCase& c = GetParam();
  const WindowFrame w{c.frame, 22, QSize(400, 300)};
  const QRect placed = PlaceClear(w, kScreen, c.covers);
  EXPECT_EQ(placed, c.expected);
  EXPECT_TRUE(kScreen.contains(placed));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlaceClearTest,
    ::testing::Values(
        ClearCase{"AClearPlaceStays", QRect(800, 200, 400, 300), {kToolbar, kDocked}, QRect(800, 200, 400, 300)},
        // The viewer's old place, under the toolbar: beside the dialog, below
        // the toolbar, made narrower.
        ClearCase{"TheLargestRoomBesideTheDockedDialog",
                  QRect(1, 0, 802, 622),
                  {kToolbar, kDocked},
                  QRect(614, 157, 666, 622)},
        ClearCase{
            "ShorterBelowABandAcrossTheTop", QRect(0, 0, 800, 800), {QRect(0, 0, 1280, 60)}, QRect(0, 60, 800, 740)},
        ClearCase{
            "NoRoomLeavesItWhereItIs", QRect(100, 100, 500, 400), {QRect(0, 0, 1280, 800)}, QRect(100, 100, 500, 400)}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

// A dialog up already, dragged into the screen's bottom right corner and
// its menu item chosen again: it comes back wholly onto the screen, its
// head clear of the toolbar, as one shown afresh is placed.
TEST(ScreenPlacementOfWindows, ADialogShownAgainComesBackOntoTheScreen) {
  testsupport::EnsureQtApp();
  QWidget toolbar(nullptr, Qt::FramelessWindowHint | Qt::Tool);
  toolbar.setGeometry(kToolbar);
  toolbar.show();
  // a toolbar of before, gone once this one runs, takes nothing with it
  auto* earlier = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool);
  new ScreenPlacement(earlier);
  new ScreenPlacement(&toolbar);
  delete earlier;
  DialogRegistry& dialogs = DialogRegistry::Instance();
  dialogs.SetOwner(&toolbar);
  dialogs.Register("TEST_OffScreen", [] {
    auto* w = new QWidget(nullptr, Qt::Tool);
    w->setFixedSize(300, 200);
    return w;
  });
  ASSERT_TRUE(dialogs.Show("TEST_OffScreen", ShowMode::Modeless));
  QWidget* w = dialogs.Loaded("TEST_OffScreen");
  ASSERT_TRUE(testsupport::WaitFor([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
  const QRect screen = w->screen()->availableGeometry();
  w->move(screen.bottomRight() - QPoint(40, 20));
  ASSERT_FALSE(screen.contains(w->frameGeometry()));
  ASSERT_TRUE(dialogs.Show("TEST_OffScreen", ShowMode::Modeless));
  EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y();
  EXPECT_EQ(w->size(), QSize(300, 200));
  EXPECT_FALSE(w->frameGeometry().intersects(toolbar.frameGeometry()));
  dialogs.Unregister("TEST_OffScreen");
  dialogs.SetOwner(nullptr);
}

}  // namespace
}  // namespace dravik::shell
