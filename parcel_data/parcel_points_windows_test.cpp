// The dialogs frmzb and YDBP: initial boxes, placement, the block choice,
// and their controls run by name as the toolbar and the runner run them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "parcel_data/boundary_point_dialog.h"
#include "parcel_data/land_approval_dialog.h"
#include "parcel_data/parcel_points_testutil.h"
#include "parcel_data/registration.h"
#include "shell/commands.h"
#include "shell/menu_host.h"
#include "shell/toolbar_shared.h"
#include "testsupport/qt_app.h"

namespace dravik::parcel_data {
namespace {

// Runs both dialogs on the shared CAD session, partly through direct calls and partly through the
// command registry, so the registered names are tested along with the handlers.
class WindowsTest : public testing::ParcelPointsTest {
 protected:
  void SetUp() override {
    // Qt needs its application object before a widget is constructed, and the registered commands
    // return at once without one.
    testsupport::EnsureQtApp();
    ParcelPointsTest::SetUp();
    RegisterParcelDataCommands();
  }
  void TearDown() override {
    // Only dialogs that are loaded are deleted, so the next test starts from a newly built form
    // with its initial boxes.
    for (const char* form : {kFrmzbForm, kYdbpForm})
      if (QWidget* w = shell::DialogRegistry::Instance().Loaded(form)) delete w;
    ParcelPointsTest::TearDown();
  }
  // Form loads the dialog on first use and the reference stays good until TearDown, so repeated
  // calls within a test reach the same window.
  frmzb& Frmzb() { return *qobject_cast<frmzb*>(shell::DialogRegistry::Instance().Form(kFrmzbForm)); }
};

TEST_F(WindowsTest, FrmzbStartsWithItsInitialBoxesUnderTheToolbar) {
  frmzb& w = Frmzb();
  EXPECT_EQ(w.windowTitle().toStdString(), "处理线坐标");
  const BoundaryPointSettings s = w.Settings();
  EXPECT_EQ(s.digitCount, "4");
  EXPECT_EQ(s.prefix, "");
  EXPECT_EQ(s.labelHeight, "4.0");
  EXPECT_EQ(s.startNumber, "1");
  EXPECT_EQ(s.offsetMultiple, "1.5");
  EXPECT_EQ(s.longSide, "0");
  EXPECT_EQ(s.shortSide, "0");
  EXPECT_FALSE(s.everyOther || s.insertSymbol || s.sideLengths || s.eraseTexts);
  // The block button is open at the start although insertSymbol is still false; it closes only
  // once Check1_Click has run with the box clear.
  EXPECT_TRUE(w.Command(2)->isEnabled());
  const shell::TwipsRect bar = shell::MaiFrmShared().Place();
  // The dialog's left edge lines up with the toolbar's and its top touches the toolbar's lower
  // edge; both are converted from twips before comparing with pixels.
  EXPECT_EQ(w.x(), shell::TwipsToPixels(bar.left));
  EXPECT_EQ(w.y(), shell::TwipsToPixels(bar.top + bar.height));
  EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  for (const char* control : {"Text1_0", "Text1_3", "Text2_0", "Text3_1", "Check1_3", "Command8", "List2"})
    EXPECT_TRUE(w.findChild<QWidget*>(control)) << control;
}

TEST_F(WindowsTest, SymbolBoxEnablesTheBlockChoice) {
  frmzb& w = Frmzb();
  w.Check1(1)->setChecked(true);
  // The 1 travels through the registry as the control index, so this also checks that Check1
  // receives it.
  ASSERT_TRUE(shell::CommandRegistry::Instance().Run("frmzb_Check1", 1));
  EXPECT_TRUE(w.Command(2)->isEnabled());
  w.Check1(1)->setChecked(false);
  w.Check1_Click(1);
  EXPECT_FALSE(w.Command(2)->isEnabled());
  // A click on another check box must not reopen the button while box 1 is clear.
  w.Check1_Click(0);
  EXPECT_FALSE(w.Command(2)->isEnabled());
}

// The name is kept whole in its own field: a name longer than the
// caption's old 20-character slice still reaches the commands.
TEST_F(WindowsTest, BlockChoiceByNameKeepsTheWholeName) {
  frmzb& w = Frmzb();
  auto& commands = shell::CommandRegistry::Instance();
  // The surrounding blanks must be gone from both the caption and the stored name.
  ui.inputs.Type("  JZD  ");
  ASSERT_TRUE(commands.Run("frmzb_Command2_MouseDown", 2));
  EXPECT_EQ(w.Command(2)->text().toStdString(), "拾取指定插入块：JZD");
  EXPECT_EQ(w.Settings().blockName, "JZD");
  // Twenty-five letters, five more than the old slice held.
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  ui.inputs.Type(longName);
  w.Command2_MouseDown(2);
  EXPECT_EQ(w.Settings().blockName, longName);
  // An answer of blanks only clears the name and leaves the caption with nothing after its colon.
  ui.inputs.Type("   ");
  w.Command2_MouseDown(2);
  EXPECT_EQ(w.Command(2)->text().toStdString(), "拾取指定插入块：");
  EXPECT_EQ(w.BlockName(), "");
  ui.inputs.Cancel();
  w.Command2_MouseDown(2);
  EXPECT_EQ(w.BlockName(), "");
  w.Command2_MouseDown(1);  // the left button is the pick
  // Four questions were asked: JZD, the long name, the blanks and the cancelled one. The left
  // button must not add a fifth.
  EXPECT_EQ(ui.inputs.asked.size(), 4u);
}

TEST_F(WindowsTest, BlockChoiceByPickKeepsTheCaptionForOtherEntities) {
  frmzb& w = Frmzb();
  DefineBlock("JZD");
  WillPick(ms->InsertBlock({1, 1, 0}, "JZD", 1, 1, 1, 0));
  ASSERT_TRUE(shell::CommandRegistry::Instance().Run("frmzb_Command2"));
  EXPECT_EQ(w.BlockName(), "JZD");
  // A line is no block insertion, so the earlier choice has to survive this pick.
  WillPick(ms->AddLine({0, 0, 0}, {1, 1, 0}));
  w.Command2_Click();
  EXPECT_EQ(w.Command(2)->text().toStdString(), "拾取指定插入块：JZD");
}

// A run through the registry fills the lists; a double-click zooms to the
// row's point.
TEST_F(WindowsTest, CoordinateOutputFillsTheListsAndTheRowsZoom) {
  frmzb& w = Frmzb();
  w.Text3(1)->setText("5");
  // The first side runs 3 across and 4 up, so its length is 5; the last vertex is repeated, which
  // makes the second side zero long.
  WillSelect({Lw({100, 200, 103, 204, 103, 204})});
  auto& commands = shell::CommandRegistry::Instance();
  ASSERT_TRUE(commands.Run("frmzb_Command1"));
  ASSERT_EQ(w.List2()->count(), 2);
  // The number is padded to the four digits set at the start, and y is written before x.
  EXPECT_EQ(w.List2()->item(0)->text().toStdString(), "0002,204.000,103.000, S:5.00");
  EXPECT_EQ(w.List1()->count(), 0);
  w.List2()->setCurrentRow(0);
  ASSERT_TRUE(commands.Run("frmzb_List2_DblClick"));
  // The row text has y first, so the zoom must swap the two numbers back to centre on x 103, y
  // 204.
  EXPECT_NEAR(session->ActiveState()->viewCenter.x, 103, 1e-9);
  EXPECT_NEAR(session->ActiveState()->viewCenter.y, 204, 1e-9);
  ASSERT_TRUE(commands.Run("frmzb_List1_DblClick"));  // no row: nothing happens
  EXPECT_NEAR(session->ActiveState()->viewCenter.x, 103, 1e-9);
}

// Checks the initial texts and disabled controls, then runs the button once and reads the file it
// wrote, which is named after box 0.
TEST_F(WindowsTest, YdbpDefaultsAndItsButton) {
  auto* w = qobject_cast<YDBP*>(shell::DialogRegistry::Instance().Form(kYdbpForm));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), "建设项目用地红线坐标制作");
  const ProjectBoxes boxes = w->Boxes();
  EXPECT_EQ(boxes[0], "广州市萝岗区2011年度第9批次建设用地");
  EXPECT_EQ(boxes[2], "440116");
  EXPECT_EQ(boxes[3], "0");
  EXPECT_EQ(boxes[17], "38");
  EXPECT_FALSE(w->Check1()->isEnabled());
  EXPECT_FALSE(w->Text1(3)->isEnabled());
  EXPECT_FALSE(w->Combo1()->isEnabled());
  ASSERT_EQ(w->Combo1()->count(), 7);
  EXPECT_EQ(w->Combo1()->itemText(6).toStdString(), "其它");
  EXPECT_EQ(w->Combo1()->currentText().toStdString(), "Combo1");

  w->Text1(0)->setText("项目A");
  // A closed triangle with three vertices and no repeated start point.
  WillSelect({Lw({500000, 2500000, 500010, 2500000, 500010, 2500010}, true)});
  ASSERT_TRUE(shell::CommandRegistry::Instance().Run("YDBP_Command1"));
  const auto lines = *Lines("d:\\项目A.txt");
  EXPECT_EQ(lines[1], "项目名称=项目A");
  // Point 4 repeats the first corner to close the ring. The line gives y first, then x with 38 in
  // front: 500000 becomes 38500000.
  EXPECT_EQ(lines.back(), "4,1,2500000.000,38500000.000");
}

// The names are written out as literals, so renaming a form constant or a command breaks this test
// before it breaks a menu.
TEST_F(WindowsTest, SheetMenuItemsAndDialogsAreRegistered) {
  auto& commands = shell::CommandRegistry::Instance();
  for (const char* name : {"FCK_vu整理_插入规划地形图", "FCK_vu整理_打开数字化图", "frmzb_Command3", "frmzb_Command4",
                           "frmzb_Command5", "frmzb_Command6", "frmzb_Command7", "frmzb_Command8", "YDBP_Check1"})
    EXPECT_TRUE(commands.Has(name)) << name;
  EXPECT_TRUE(shell::DialogRegistry::Instance().Has("frmzb"));
  EXPECT_TRUE(shell::DialogRegistry::Instance().Has("YDBP"));
  // The menu host's items that reach them are enabled.
  shell::RegisterShellCommands();
  // Has looks at the command registry alone; Enabled is asked here about the menu items, after the
  // shell's own commands are registered.
  for (const char* item : {"FCK_STSZ_chulixianzhubiao", "FCK_shujuchuli_baopiwenjianshuchu",
                           "FCK_vu整理_插入规划地形图", "FCK_vu整理_打开数字化图"})
    EXPECT_TRUE(commands.Enabled(item)) << item;
}

}  // namespace
}  // namespace dravik::parcel_data
