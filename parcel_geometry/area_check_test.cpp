/*
 * Drives the dialog through its public handlers with queued user answers and checks the list
 * texts, the view centre and the entities drawn. The fixture owns one dialog created directly,
 * while the last test goes through the command and dialog registries and gets a form of its own.
 * Expected rows are written out in full, so a change to the row format or the sort order shows up
 * here as well.
 */
#include "parcel_geometry/area_check.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "parcel_geometry/area_rows.h"
#include "parcel_geometry/parcel_geometry_testutil.h"
#include "parcel_geometry/registration.h"
#include "shell/commands.h"
#include "shell/host/connect.h"
#include "shell/menu_host.h"
#include "testsupport/qt_app.h"

namespace dravik::parcel_geometry {
namespace {

using cad::Answer;
using testing::ParcelTest;

// Copies the list's texts from top to bottom, so that order and content are compared together.
std::vector<std::string> Lines(QListWidget* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

class AreaCheckTest : public ParcelTest {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is constructed.
    testsupport::EnsureQtApp();
    ParcelTest::SetUp();
    w = new AreaCheck;
  }
  void TearDown() override {
    // The dialog is never closed in these tests, so its delete on close does not run and the
    // fixture frees it, before the drawing goes.
    delete w;
    ParcelTest::TearDown();
  }
  void List(const std::vector<host::EntityPtr>& picked) {
    std::vector<std::string> handles;
    for (const auto& e : picked) handles.push_back(e->Handle());
    // The answer has to be waiting before the click, because the handler asks for the selection
    // while it runs.
    user.Queue(Answer::HandleSel(handles));
    w->Command1_Click();
  }
  AreaCheck* w = nullptr;
};

TEST_F(AreaCheckTest, ControlsCarryTheirNamesAndCaptions) {
  EXPECT_EQ(w->objectName(), "AreaCheck");
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("面积分析"));
  EXPECT_EQ(w->findChild<QLabel*>("Label1_0")->text(), QString::fromUtf8("全部面积："));
  EXPECT_EQ(w->findChild<QLabel*>("Label1_1")->text(), QString::fromUtf8("有相似面积："));
  EXPECT_EQ(w->findChild<QLabel*>("Label1_2")->text(), QString::fromUtf8("相似面积限差(平方)："));
  EXPECT_EQ(w->findChild<QLineEdit*>("Text1")->text(), "2");
  EXPECT_EQ(w->findChild<QPushButton*>("Command1")->text(), QString::fromUtf8("获取多义线"));
  EXPECT_EQ(w->findChild<QPushButton*>("Command3")->text(), QString::fromUtf8("标注引线"));
  EXPECT_TRUE(w->findChild<QListWidget*>("List1"));
  EXPECT_TRUE(w->findChild<QListWidget*>("List2"));
}

TEST_F(AreaCheckTest, ListingSortsTheSelectedPolylinesAndPairsSimilarAreas) {
  auto small = Rect(0, 0, 10, 10);      // 100
  auto large = Rect(100, 0, 130, 10);   // 300
  auto near = Rect(200, 0, 209.9, 10);  // 99
  auto twin = Rect(0, 0, 10, 10);       // on top of `small`
  auto text = ms->AddText("x", {0, 0, 0}, 2);
  List({small, large, near, twin, text});
  const std::string r100 = "100     , 0, 0, 10, 10";
  // The text entity is filtered out. The exchanges leave 300, `small`, `twin`, 99. The first two
  // hundreds agree in area, min x and min y and get three marks; `twin` and 99 differ by 1, below
  // the limit of 2, and share only min y, which gives one mark. The max x of 209.9 shows as 210.
  EXPECT_EQ(Lines(w->List1()), (std::vector<std::string>{"300     , 100, 0, 130, 10", r100 + " ,*,*,*", r100 + ",*",
                                                         "99      , 200, 0, 210, 10"}));
  // The twin appears twice: without marks as the second row of the first pair, then with its mark
  // as the opening row of the next pair.
  EXPECT_EQ(Lines(w->List2()), (std::vector<std::string>{r100 + " ,*,*,*", r100, kPairSeparator, r100 + ",*",
                                                         "99      , 200, 0, 210, 10", kPairSeparator}));
}

// A parcel shows the area GEOS gives it wherever it lies: near the origin,
// in survey coordinates and with the zone number in front.
TEST_F(AreaCheckTest, AParcelShowsOneAreaWhereverItLies) {
  // 723.53415 square metres, with a corner on a straight run.
  const std::vector<testing::V> corners = {{0, 0}, {25, 0}, {25, 28.941366}, {11.3, 28.941366}, {0, 28.941366}};
  for (const testing::Place& at : testing::kPlaces) {
    SCOPED_TRACE(at.name);
    const std::vector<testing::V> ring = testing::Moved(corners, at);
    const double want = testing::GeosCheck({ring}, testing::Overlay::Union, {}).area;
    // Guards the expected value itself: 25 by 28.941366 is 723.53415, and a shift to large
    // coordinates must not disturb it.
    ASSERT_NEAR(want, 723.53415, 1e-6);
    List({Parcel(ring)});
    ASSERT_EQ(w->List1()->count(), 1);
    // The expected area goes through the same rounding as the listed one, so both sides read
    // 723.53.
    EXPECT_EQ(RowArea(Lines(w->List1())[0]), RowArea(AreaRow(want, 0, 0, 0, 0)));
    // rfind at position 0 tests for a prefix. The blank after the number makes sure the listed
    // area does not go on with further digits.
    EXPECT_EQ(Lines(w->List1())[0].rfind(AreaText(want) + " ", 0), 0u) << Lines(w->List1())[0];
  }
}

TEST_F(AreaCheckTest, ACancelledSelectionEmptiesBothLists) {
  List({Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)});
  // Both lists must hold something first, or the emptiness checked below would prove nothing.
  ASSERT_EQ(w->List1()->count(), 2);
  user.Queue(Answer::EscKey());
  w->Command1_Click();
  EXPECT_EQ(w->List1()->count(), 0);
  EXPECT_EQ(w->List2()->count(), 0);
}

TEST_F(AreaCheckTest, NoCadRunningStillClearsTheListsAndShowsNothing) {
  List({Rect(0, 0, 10, 10)});
  // Without an application server the lookup finds no CAD, so the selection comes back empty and
  // no answer is used.
  host::SetApplicationServer(nullptr);
  w->Command1_Click();
  EXPECT_EQ(w->List1()->count(), 0);
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(AreaCheckTest, DoubleClicksZoomWithTheirMarginsAndTheSeparatorDoesNothing) {
  // The areas are 4001 and 4000, near enough to form a pair under the limit of 2; the height of
  // 40.01 is listed as 40.
  List({Rect(0, 0, 100, 40.01), Rect(500, 0, 600, 40)});
  auto* state = session->ActiveState().get();
  w->List1()->setCurrentRow(0);
  w->List1_DblClick();
  // Box -50..130 by -30..70: centre (40, 20).
  EXPECT_NEAR(state->viewCenter.x, 40, 1e-9);
  EXPECT_NEAR(state->viewCenter.y, 20, 1e-9);
  ASSERT_EQ(w->List2()->count(), 3);
  w->List2()->setCurrentRow(1);
  w->List2_DblClick();
  // The second row's box, widened by 20 on each side, runs from 480 to 620 and from -20 to 60, so
  // its centre is (550, 20).
  EXPECT_NEAR(state->viewCenter.x, 550, 1e-9);
  EXPECT_NEAR(state->viewCenter.y, 20, 1e-9);
  w->List2()->setCurrentRow(2);  // the separator
  w->List2_DblClick();
  // The view is still where the previous double click left it.
  EXPECT_NEAR(state->viewCenter.x, 550, 1e-9);
}

TEST_F(AreaCheckTest, LeaderLinesRunUnderEachPickedTextUntilAnotherKindIsPicked) {
  auto text = ms->AddText("宗地", {100, 200, 0}, 2.5);
  host::Point3 lo, hi;
  text->GetBoundingBox(lo, hi);
  auto line = ms->AddLine({0, 0, 0}, {1, 1, 0});
  // Each round takes a pick and then a point. The first point has a height of 7, which must not
  // appear in the leader's coordinates.
  user.Queue({Answer::Pick(text->Handle()), Answer::AtPoint({50, 50, 7}), Answer::Pick(text->Handle()),
              Answer::AtPoint({60, 40, 0}), Answer::Pick(line->Handle()), Answer::AtPoint({0, 0, 0})});
  w->Command3_Click();
  const auto leaders = All("AcDb2dPolyline");
  ASSERT_EQ(leaders.size(), 2u);
  const double d = 0.2 * (hi.y - lo.y);
  EXPECT_EQ(leaders[0]->Coordinates(), (std::vector<double>{50, 50, 0, lo.x - d, lo.y - d, 0, hi.x + d, lo.y - d, 0}));
  EXPECT_EQ(user.Pending(), 1u) << "the pick of a line ends the command before its point";
}

TEST_F(AreaCheckTest, TheRunnerReachesTheDialogsControlsByName) {
  auto& commands = shell::CommandRegistry::Instance();
  RegisterParcelGeometryCommands();
  for (const char* name :
       {"FCK_STSZ_hebingzhongdi", "FCK_STSZ_qiumianxiangjiao", "FCK_STSZ_chaiqiezhongdi", "FCK_DianBaimianxianjiao",
        "AreaCheck_Command1", "AreaCheck_Command3", "AreaCheck_List1_DblClick", "AreaCheck_List2_DblClick"})
    EXPECT_TRUE(commands.Has(name)) << name;
  EXPECT_TRUE(shell::DialogRegistry::Instance().Has(kAreaCheckForm));
  // The menu host's items that reach them are enabled.
  shell::RegisterShellCommands();
  for (const char* item :
       {"FCK_STSZ_hebingzhongdi", "FCK_STSZ_qiumianxiangjiao", "FCK_STSZ_chaiqiezhongdi", "FCK_STSZ_mianjifenxi"})
    EXPECT_TRUE(commands.Enabled(item)) << item;
  auto a = Rect(0, 0, 10, 10);
  user.Queue(Answer::HandleSel({a->Handle()}));
  // Running the command by name loads the registered dialog, a separate object from `w`, whose
  // lists stay empty.
  commands.Run("AreaCheck_Command1");
  auto* form = qobject_cast<AreaCheck*>(shell::DialogRegistry::Instance().Loaded(kAreaCheckForm));
  ASSERT_TRUE(form);
  EXPECT_EQ(Lines(form->List1()), (std::vector<std::string>{"100     , 0, 0, 10, 10"}));
  // The argument 0 is the list row to act on. Its box 0 to 10, widened by 50 on the left and 30 on
  // the right, runs from -50 to 40, hence the centre at -5.
  commands.Run("AreaCheck_List1_DblClick", 0);
  EXPECT_NEAR(session->ActiveState()->viewCenter.x, -5, 1e-9);
  // The dialog goes with this test's drawing.  The registrations stay: a
  // subsystem registers once a process, and a later test of this program
  // that registers again finds them there.
  delete form;
}

}  // namespace
}  // namespace dravik::parcel_geometry
