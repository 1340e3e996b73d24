/*
 * Drives the parcel attribute editor with clicks, keys and mouse presses, or with named commands,
 * then reads the outcome from its labels, boxes and form. One fixture builds a bare window for
 * each test; the other adds a scripted drawing for loading and saving. Tests that run commands by
 * name or touch the drawing take their editor from the dialog registry, since that is the one such
 * commands reach. The registry outlives a test, so those tests close the editor they loaded.
 */
#include "parcel_data/attribute_editor_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "parcel_data/attribute_testutil.h"
#include "parcel_data/registration.h"
#include "shell/commands.h"
#include "shell/menu_host.h"

namespace dravik::parcel_data {
namespace {

// The ground tells a box's state: lavender marks a box the chosen group locks, pink the notes box
// until a group is chosen.
const QColor kLavender(192, 192, 255);
const QColor kPink(255, 192, 192);

QColor Base(QWidget* w) { return w->palette().color(QPalette::Base); }

// Closes the next popup menu without a choice and notes its name in *name.
void CloseNextPopup(QString* name, int tries = 100) {
  // Looks after 10 ms and arms itself again while no popup is up, so 100 tries last about a
  // second; after that *name stays as it was. Call it before the event that opens the menu, and
  // keep the string alive until the polling ends.
  QTimer::singleShot(10, [=] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      if (tries > 0) CloseNextPopup(name, tries - 1);
      return;
    }
    *name = menu->objectName();
    menu->close();
  });
}

// Goes straight to the box whatever has the focus, so Enter can be pressed in an unfocused box.
// The carriage return gives the event character code 13.
void PressEnter(QWidget* box) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(box, &press);
}

class HydjTest : public ::testing::Test {
 protected:
  // No widget can be made before the QApplication exists, and the commands must be registered
  // before a test clicks an option that runs one.
  void SetUp() override {
    testsupport::EnsureQtApp();
    shell::RegisterShellCommands();
    RegisterParcelDataCommands();
    editor = std::make_unique<HYDJ>();
  }
  // Box 53 is a QPlainTextEdit kept apart from the line edits, whose array ends at 52; QWidget is
  // their common base.
  QWidget* Box(int i) const {
    if (i == kNotesBox) return editor->Notes();
    return editor->Text1(i);
  }
  std::unique_ptr<HYDJ> editor;
};

TEST_F(HydjTest, TheEditorOpensEmptyWithTheCadastreCodesAndNoGroup) {
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("vu数据清理"));
  EXPECT_EQ(editor->objectName(), "HYDJ");
  EXPECT_TRUE(editor->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(editor->minimumSize(), editor->maximumSize());
  for (int k = 0; k < kGroupCount; ++k) EXPECT_FALSE(editor->Option1(k)->isChecked());
  for (int i = kFirstFieldBox; i <= kLastFieldBox; ++i) {
    EXPECT_TRUE(editor->Text1(i)->text().isEmpty());
    EXPECT_FALSE(editor->Text1(i)->isReadOnly());
  }
  // Captions count from 0 and boxes from 2, so label r belongs to box r + 2: label 0 to box 2,
  // label 51 to the notes box 53.
  EXPECT_EQ(editor->Label1(0)->text(), "OBJECTID");
  EXPECT_EQ(editor->Label1(50)->text(), "SHAPE_LEN");
  EXPECT_EQ(editor->Label1(51)->text(), QStringLiteral("界线记事"));
  EXPECT_EQ(editor->Label2(0)->text(), QStringLiteral("图层"));
  EXPECT_EQ(editor->Label2(1)->text(), QStringLiteral("句柄"));
  EXPECT_EQ(editor->Label2(2)->text(), QStringLiteral("属性"));
  EXPECT_EQ(Base(editor->Notes()), kPink);
  EXPECT_EQ(editor->Command3()->toolTip().left(4), QStringLiteral("可将界线"));
  // The control names a session addresses.
  for (const char* name : {"Text1_2", "Text1_52", "Text1_53", "Option1_6", "Option2", "Label2_1", "Label1_15",
                           "Command1", "Command2", "Command3", "Frame1", "Label3"})
    EXPECT_NE(editor->findChild<QWidget*>(name), nullptr) << name;
}

TEST_F(HydjTest, ChoosingAGroupSetsCaptionsReadOnlyBoxesAndRecordSize) {
  // Text from before the choice, to show below that choosing a group empties the boxes.
  editor->Text1(9)->setText("typed");
  editor->Option1(1)->click();  // 统征
  EXPECT_EQ(editor->Label1(3)->text(), QStringLiteral("座落"));
  EXPECT_EQ(editor->Label1(9)->text(), QStringLiteral("源长度"));
  EXPECT_TRUE(editor->Label1(10)->text().isEmpty());
  EXPECT_EQ(editor->Label2(2)->text(), "18");
  EXPECT_TRUE(editor->Text1(9)->text().isEmpty());
  EXPECT_TRUE(editor->Text1(4)->isReadOnly());
  EXPECT_EQ(Base(editor->Text1(4)), kLavender);
  EXPECT_FALSE(editor->Text1(5)->isReadOnly());
  EXPECT_NE(Base(editor->Text1(5)), kLavender);
  EXPECT_TRUE(editor->Text1(30)->isReadOnly());
  EXPECT_FALSE(editor->Notes()->isReadOnly());
  EXPECT_NE(Base(editor->Notes()), kPink);

  // X selects no group and changes nothing else.
  editor->Option2()->click();
  EXPECT_FALSE(editor->Option1(1)->isChecked());
  EXPECT_EQ(editor->Label1(3)->text(), QStringLiteral("座落"));
  EXPECT_EQ(editor->Label2(2)->text(), "18");
  EXPECT_FALSE(editor->Form().group);

  // 地籍 after 统征 opens every box again and keeps YWID editable.
  editor->Option1(0)->click();
  EXPECT_FALSE(editor->Text1(50)->isReadOnly());
  EXPECT_TRUE(editor->Text1(49)->isReadOnly());
  EXPECT_EQ(editor->Label2(2)->text(), "59");
}

// Every group's captions read whole in their labels at this machine's
// fonts, and no label lies over another: not the rows' captions over each
// other, not the record size over the legend.
TEST_F(HydjTest, EveryGroupsCaptionsReadWholeAndApart) {
  // Run for the opening state and again after each choice, because a choice rewrites the captions.
  // The label array has kMaxRows + 1 entries, hence the inclusive bound.
  auto checkCaptions = [&](const std::string& group) {
    for (int r = 0; r <= kMaxRows; ++r) {
      QLabel* label = editor->Label1(r);
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
          << group << ": " << label->text().toStdString();
    }
  };
  checkCaptions("opening");
  for (int k = 0; k < kGroupCount; ++k) {
    editor->Option1(k)->click();
    checkCaptions(editor->Option1(k)->text().toStdString());
  }
  std::vector<QWidget*> captions;
  for (auto* label : editor->findChildren<QLabel*>()) captions.push_back(label);
  for (auto* option : editor->findChildren<QRadioButton*>()) captions.push_back(option);
  for (QWidget* a : captions) {
    // The options sit inside the frame, so their own positions are relative to it; mapTo() brings
    // every rectangle into the window's coordinates, where they can be compared.
    const QRect place(a->mapTo(editor.get(), QPoint(0, 0)), a->size());
    EXPECT_TRUE(editor->rect().contains(place)) << a->objectName().toStdString();
    // Comparing addresses takes each pair once and keeps a widget from being tested against
    // itself.
    for (QWidget* b : captions)
      if (a < b)
        EXPECT_FALSE(place.intersects(QRect(b->mapTo(editor.get(), QPoint(0, 0)), b->size())))
            << a->objectName().toStdString() << " / " << b->objectName().toStdString();
  }
  // Room enough, and no more than a screen of 1280 by 800 has for it.
  EXPECT_LE(editor->width(), 420);
  EXPECT_LE(editor->height(), 640);
}

// A value the group does not let the user change shows in dark text on the
// lavender, scrolls and is selected and copied like any other, and typing
// does not change it.
TEST_F(HydjTest, ReadOnlyValuesAreDarkSelectableAndNeverEdited) {
  editor->show();
  QApplication::setActiveWindow(editor.get());
  AttributeForm form = editor->Form();
  ChooseGroup(form, ParcelLayerGroup::Cadastre);
  const std::string number = "440101001001JC00005";  // a 19-character parcel number
  // Set after the group is chosen, because choosing one empties the boxes.
  form.boxes[4] = number;
  editor->SetForm(form);
  QLineEdit* box = editor->Text1(4);
  ASSERT_TRUE(box->isReadOnly());
  ASSERT_TRUE(box->isEnabled());

  // Contrast of text against its ground, as the accessibility guidelines
  // measure it: at least 4.5 to 1.
  auto luminance = [](const QColor& c) {
    // Undoes the sRGB curve: a channel of 192 is 0.753 of full scale and about 0.527 in linear
    // light.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const QPalette& p = box->palette();
  const double ground = luminance(p.color(QPalette::Active, QPalette::Base));
  const double text = luminance(p.color(QPalette::Active, QPalette::Text));
  EXPECT_EQ(Base(box), kLavender);
  // The lavender's luminance is about 0.56, so the text may reach about 0.086: 0.61 / 0.136 is
  // about 4.5, while black would give about 12. Max over min serves whichever of the two is
  // lighter.
  EXPECT_GE((std::max(ground, text) + 0.05) / (std::min(ground, text) + 0.05), 4.5);

  // The whole value is there to scroll to and select; a click focuses it,
  // Tab passes it by.
  EXPECT_EQ(box->text().toStdString(), number);
  EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_End);
  EXPECT_EQ(box->cursorPosition(), static_cast<int>(number.size()));
  // Shift+Home selects from the caret back to the start, so it takes the whole value only because
  // End went first.
  QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(box->selectedText().toStdString(), number);
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), number);
  // Typing, deleting and pasting leave it as it was.
  QTest::keyClicks(box, "9");
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box->text().toStdString(), number);
  EXPECT_EQ(editor->Form().boxes[4], number);
}

TEST_F(HydjTest, EnterRunsThroughTheLandSupplyBoxesAndOffersThePrefixes) {
  editor->show();
  editor->activateWindow();
  QApplication::setActiveWindow(editor.get());
  editor->Option1(3)->click();  // 供地
  Box(13)->setFocus();
  PressEnter(Box(13));
  EXPECT_EQ(editor->focusWidget(), Box(14));
  PressEnter(Box(14));
  EXPECT_EQ(editor->focusWidget(), Box(16));  // box 15 is skipped
  QString popped;
  // Armed before the press, because Enter in box 16 opens the prefix menu. Dismissing the menu
  // without a choice still lets the focus go on to box 17.
  CloseNextPopup(&popped);
  PressEnter(Box(16));
  EXPECT_EQ(editor->focusWidget(), Box(17));
  EXPECT_EQ(popped, QStringLiteral("FCK_dov资"));
  PressEnter(Box(17));
  EXPECT_EQ(editor->focusWidget(), Box(kNotesBox));
  PressEnter(Box(15));  // nothing
  EXPECT_EQ(editor->focusWidget(), Box(kNotesBox));
}

TEST_F(HydjTest, OnlyTheDocumentNumberCaptionPopsThePrefixesUp) {
  for (int label : {14, 16, 15}) {
    QString popped;
    if (label == 15) CloseNextPopup(&popped);
    // A QLabel has no clicked() signal, so the press itself is sent to the label.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(editor->Label1(label), &press);
    EXPECT_EQ(popped, label == 15 ? QStringLiteral("FCK_dov资") : QString()) << label;
  }
}

TEST_F(HydjTest, APrefixReplacesTheDocumentNumberOfTheLoadedEditor) {
  auto& dialogs = shell::DialogRegistry::Instance();
  auto* loaded = qobject_cast<HYDJ*>(dialogs.Form(kHydjForm));  // made, not shown
  ASSERT_NE(loaded, nullptr);
  // Old text in box 17 tells a replacement from an addition; the text in box 3 shows that other
  // boxes are left alone.
  loaded->Text1(17)->setText("old");
  loaded->Text1(3)->setText("kept");
  ASSERT_TRUE(shell::CommandRegistry::Instance().Run("FCK_dov资_dov资号"));
  EXPECT_EQ(loaded->Text1(17)->text(), QStringLiteral("dov资[]号"));
  ASSERT_TRUE(shell::CommandRegistry::Instance().Run("FCK_dov资_dov字号"));
  EXPECT_EQ(loaded->Text1(17)->text(), QStringLiteral("dov字[]号"));
  EXPECT_EQ(loaded->Text1(3)->text(), "kept");
  loaded->close();
}

// The keys reach the loaded editor by name, as a session sends them.
TEST_F(HydjTest, EnterByNameMovesAlongTheLoadedEditorsBoxes) {
  auto* loaded = qobject_cast<HYDJ*>(shell::DialogRegistry::Instance().Form(kHydjForm));
  ASSERT_NE(loaded, nullptr);
  loaded->show();
  loaded->activateWindow();
  QApplication::setActiveWindow(loaded);
  loaded->Option1(3)->click();  // 供地
  auto& commands = shell::CommandRegistry::Instance();
  // The name carries the box and the argument the character code: 13 is Enter, 65 the letter A.
  ASSERT_TRUE(commands.Run("HYDJ_Text1_13_KeyPress", 13));
  EXPECT_EQ(loaded->focusWidget(), loaded->Text1(14));
  ASSERT_TRUE(commands.Run("HYDJ_Text1_14_KeyPress", 65));  // not Enter: stays
  EXPECT_EQ(loaded->focusWidget(), loaded->Text1(14));
  ASSERT_TRUE(commands.Run("HYDJ_Text1_14_KeyPress", 13));
  EXPECT_EQ(loaded->focusWidget(), loaded->Text1(16));
  // The focus is still in box 16 here: the box named in the command decides where Enter leads.
  // Enter in box 16 is left out because it would open the prefix menu.
  ASSERT_TRUE(commands.Run("HYDJ_Text1_17_KeyPress", 13));
  EXPECT_EQ(loaded->focusWidget(), loaded->Notes());
  loaded->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // unloaded, as a user's close unloads it
}

class HydjDrawingTest : public testing::ParcelDrawingTest {
 protected:
  void SetUp() override {
    testsupport::EnsureQtApp();
    shell::RegisterShellCommands();
    RegisterParcelDataCommands();
    // This override hides the base fixture's SetUp, so it has to be called explicitly for the
    // drawing session to be set up.
    ParcelDrawingTest::SetUp();
  }
};

TEST_F(HydjDrawingTest, TheEditorsButtonsLoadAndSaveThroughTheirCommands) {
  auto parcel = Rectangle("征地");
  SetRecord(parcel, "SOUTH", {"888888", "oid", "ysdm", "2020"});
  auto& dialogs = shell::DialogRegistry::Instance();
  auto* editor = qobject_cast<HYDJ*>(dialogs.Form(kHydjForm));
  ASSERT_NE(editor, nullptr);

  // Queued before the click, because click() runs the command before it returns and the command
  // asks for the pick on the way.
  WillPick(parcel);
  editor->Command1()->click();
  EXPECT_TRUE(editor->Option1(4)->isChecked());
  EXPECT_EQ(editor->Label2(0)->text(), QStringLiteral("征地"));
  EXPECT_EQ(editor->Label2(1)->text(), QString::fromStdString(parcel->Handle()));

  editor->Text1(5)->setText(QStringLiteral("项目"));
  editor->Notes()->setPlainText(QStringLiteral("记事"));
  editor->Command2()->click();
  // Item 0 is the application name, which puts box 5 at item 5; the notes of box 53 go to item 20.
  // Saving also lengthens the record, from 5 items (the name and four strings) to 27.
  const auto items = Items(parcel, "SOUTH");
  ASSERT_EQ(items.size(), 27u);
  EXPECT_EQ(items[5], "项目");
  EXPECT_EQ(items[20], "记事");
  EXPECT_TRUE(editor->Text1(5)->text().isEmpty());
  EXPECT_TRUE(editor->Label2(1)->text().isEmpty());
  EXPECT_EQ(All("AcDbHatch").size(), 1u);

  // A parcel loaded and left when the editor closes gets its width back.
  WillPick(parcel);
  editor->Command1()->click();
  EXPECT_DOUBLE_EQ(parcel->ConstantWidth(), 1.0);
  editor->close();
  // Closing leaves a deferred deletion that waits for an event loop, which this test does not run;
  // sending the posted events by hand completes the unloading.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_DOUBLE_EQ(parcel->ConstantWidth(), 0.0);
  // Loaded() only looks the editor up; Form() would make a new one and hide whether the old one is
  // gone.
  EXPECT_EQ(dialogs.Loaded(kHydjForm), nullptr);
}

}  // namespace
}  // namespace dravik::parcel_data
