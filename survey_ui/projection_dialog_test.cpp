/*
 * Drives the dialog as a user would, by setting texts and calling its event handlers directly, and
 * checks controls, messages, drawing entities and files. The fixture's recorders stand in for
 * message boxes, file dialogs, the viewer and the CAD, so a test queues its answers in the order
 * they will be asked before it calls the handler. Typing goes through the change handlers, which
 * makes the order of typing matter: in the forward scheme a longitude rewrites the first meridian.
 * Expected coordinates come either from fixed worked values or from the survey functions called
 * directly. Tests of drawing and picking start a CAD first, and the rest also cover what happens
 * without one.
 */
#include "survey_ui/projection_dialog.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <filesystem>

#include "platform/basic_text.h"
#include "platform/text_file.h"
#include "shell/toolbar_shared.h"
#include "survey/angle.h"
#include "survey/sheet_number.h"
#include "survey_ui/dxf_zone_change.h"
#include "survey_ui/survey_ui_testutil.h"

namespace dravik::survey {
namespace {

using platform::Answer;

// The dialog lives inside the span of the base fixture: it is made after the base SetUp and
// destroyed before the base TearDown, because its constructor already uses the program folder and
// the toolbar position.
class HDcalTest : public SurveyUiTest {
 protected:
  void SetUp() override {
    SurveyUiTest::SetUp();
    w = std::make_unique<HDcal>();
  }
  void TearDown() override {
    w.reset();
    SurveyUiTest::TearDown();
  }
  // Does what typing does to the change handlers, except that they run once for the whole text
  // instead of once for each key.
  void Type(int k, const char* text) { w->Text(k)->setText(QString::fromUtf8(text)); }
  std::string TextOf(int k) const { return w->Text(k)->text().toStdString(); }
  // The name must be one set in the dialog's Layout; an unknown one gives a null pointer, which is
  // dereferenced here.
  bool Enabled(const char* control) const { return w->Control(control)->isEnabled(); }

  std::unique_ptr<HDcal> w;
};

// ---------------------------------------------------------------------------
// Layout and the computations.

TEST_F(HDcalTest, StartsInForwardModeDockedUnderTheToolbar) {
  EXPECT_TRUE(w->Option2(0)->isChecked());
  EXPECT_EQ(TextOf(7), "114");
  EXPECT_FALSE(w->Text(8)->isEnabled());
  EXPECT_EQ(w->Text(8)->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
  EXPECT_EQ(w->Combo1()->currentText().toStdString(), "北京54坐标系");
  EXPECT_TRUE(w->Option1(1)->isChecked());
  EXPECT_FALSE(Enabled("Command2"));
  EXPECT_FALSE(Enabled("Command4"));
  // The sheet button is enabled although the results are empty, because its state is worked out
  // when a result text changes and none has changed yet.
  EXPECT_TRUE(Enabled("Command3"));
  EXPECT_TRUE(Enabled("Command7"));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(w->Label11(i)->text().isEmpty());
  EXPECT_EQ(w->windowTitle().toStdString(), "投影计算");
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  const shell::TwipsRect bar = shell::MaiFrmShared().Place();
  // The window's top left corner meets the toolbar's bottom left one. Top and height are added in
  // twips and converted once, so that rounding cannot differ by a pixel.
  EXPECT_EQ(w->pos(), QPoint(shell::TwipsToPixels(bar.left), shell::TwipsToPixels(bar.top + bar.height)));
}

TEST_F(HDcalTest, ForwardThenInverseGiveTheWorkedExample) {
  Type(2, "23");
  Type(3, "114.3");
  // Comes after the longitude, whose change handler has just written its own suggestion into this
  // box.
  Type(7, "114");
  w->Command1_Click();
  // rfind with position 0 can match at the start alone, so this compares the leading digits and
  // leaves the last ones, which depend on rounding, open. The easting below includes the 500 km:
  // the point lies about 51262.587 m east of the meridian.
  EXPECT_EQ(TextOf(5).rfind("2544670.3279", 0), 0u) << TextOf(5);
  EXPECT_EQ(TextOf(6).rfind("551262.5872", 0), 0u) << TextOf(6);

  // Copied before the scheme changes, since Option2_Click empties the result boxes.
  const std::string x = TextOf(5), y = TextOf(6);
  w->Option2_Click(1);
  EXPECT_EQ(w->Label(2)->text().toStdString(), "X(m)");
  EXPECT_EQ(w->Label(5)->text().toStdString(), "B(dd.mmss)");
  EXPECT_TRUE(TextOf(5).empty());  // switching mode empties the results
  Type(2, x.c_str());
  Type(3, y.c_str());
  w->Command1_Click();
  EXPECT_EQ(TextOf(5), "23.0000000");
  EXPECT_EQ(TextOf(6), "114.3000000");
  // Written by the change handler of the longitude result and not by the computation itself.
  EXPECT_EQ(w->Label(4)->text().toStdString(), "Lo=114.0000");
  EXPECT_TRUE(ui.boxes.shown.empty());
}

// The results, to fifteen significant digits, show whole in their boxes;
// so do the known data the user copies from them.
TEST_F(HDcalTest, ResultsShowWholeInTheirBoxes) {
  Type(2, "23");
  Type(3, "114.3");
  w->Command1_Click();
  // Moves the results into the known-data boxes too, so that the loop below measures all four
  // boxes with full-length numbers.
  Type(2, TextOf(5).c_str());
  Type(3, TextOf(6).c_str());
  w->show();
  for (int k : {2, 3, 5, 6}) {
    QLineEdit* box = w->Text(k);
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    // The 4 is two pixels of text margin on each side, the same allowance the dialog makes when it
    // sets the minimum width.
    const int room = box->width() - 2 * frame - 4;  // and the two pixels either side of the text
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), room) << k << ": " << TextOf(k);
  }
  // Makes sure the check above met a long text: fifteen digits and the decimal point are 16
  // characters, and a shorter number would fit without proving anything.
  EXPECT_GE(TextOf(5).size(), 16u) << TextOf(5);
}

// The inverse shows B and L rounded as angles.  Coordinates a tenth of a
// millimetre short of the worked example's point give 22°59′59.9999996″ and
// 114°29′59.9999…″, which used to show as 22.5960000 and 114.2960000.
TEST_F(HDcalTest, InverseCarriesSecondsIntoMinutesAndDegrees) {
  w->Option2_Click(1);
  Type(7, "114");
  // The first row is cut to four decimals and the second rounded to three; both must come back to
  // the same full minutes.
  const struct {
    const char *x, *y, *b, *l;
  } cases[] = {
      {"2544670.3279", "551262.5872", "23.0000000", "114.3000000"},
      {"2544670.328", "551262.588", "23.0000000", "114.3000000"},
  };
  for (const auto& c : cases) {
    Type(2, c.x);
    Type(3, c.y);
    w->Command1_Click();
    EXPECT_EQ(TextOf(5), c.b) << c.x;
    EXPECT_EQ(TextOf(6), c.l) << c.y;
  }
  // Half a millisecond short of the full minute stays short of it.
  const GaussPoint p = ZuoBiaoZhengSuan(22.5959995, 114.2959995, 114, {});
  // The angles were 22°59′59.995″ and 114°29′59.995″, which seven decimals can hold, so rounding
  // has nothing to carry. The default settings used above have to agree with the dialog's, or
  // another angle would come back.
  Type(2, platform::basic::CStr(p.x).c_str());
  Type(3, platform::basic::CStr(p.y).c_str());
  w->Command1_Click();
  EXPECT_EQ(TextOf(5), "22.5959995");
  EXPECT_EQ(TextOf(6), "114.2959995");
  EXPECT_TRUE(ui.boxes.shown.empty());
}

// An easting with the zone number in front, or any point farther than 6°
// from the meridian, is refused with the reason; the results stay.
TEST_F(HDcalTest, CoordinatesOutsideTheZoneAreRefused) {
  // In the first two rows 38 is the zone number in front of the easting 551262.587. The third has
  // a northing that is too large, and the last a longitude of 121°30′, which is 7.5° from the
  // meridian 114.
  const struct {
    int mode;
    const char *x, *y, *found;
  } cases[] = {
      {1, "2544670.328", "38551262.587", "Y坐标 38551262.587 不在投影带范围"},
      {2, "2544670.328", "38551262.587", "带号"},
      {1, "12544670.328", "551262.587", "X坐标 12544670.328"},
      {0, "23", "121.3", "经度 121.3000 离中央子午线 114.0000 超过6度"},
  };
  for (const auto& c : cases) {
    // Choosing the scheme comes first because it empties the results; the "old" texts typed later
    // would be lost otherwise.
    w->Option2_Click(c.mode);
    Type(2, c.x);
    Type(3, c.y);  // in forward mode this suggests a meridian
    Type(7, "114");
    Type(8, "117");
    Type(5, "old5");
    Type(6, "old6");
    // Each round must count its own message alone, as the recorder keeps those of earlier rounds.
    ui.boxes.shown.clear();
    w->Command1_Click();
    ASSERT_EQ(ui.boxes.shown.size(), 1u) << c.y;
    EXPECT_EQ(ui.boxes.shown[0].text.rfind("坐标超出投影范围！\r\n", 0), 0u) << ui.boxes.shown[0].text;
    EXPECT_NE(ui.boxes.shown[0].text.find(c.found), std::string::npos) << ui.boxes.shown[0].text;
    EXPECT_EQ(ui.boxes.shown[0].title, "提示");
    EXPECT_EQ(TextOf(5), "old5");
    EXPECT_EQ(TextOf(6), "old6");
  }
}

TEST_F(HDcalTest, ZoneChangeComputesThePointInTheOtherZone) {
  w->Option2_Click(2);
  EXPECT_TRUE(w->Text(8)->isEnabled());
  EXPECT_TRUE(Enabled("Command2"));
  EXPECT_TRUE(Enabled("Command4"));
  // Zone-change results are metres, from which no sheet number can be worked out.
  EXPECT_FALSE(Enabled("Command3"));
  Type(2, "2530000.5");
  Type(3, "500123.4");
  // The first meridian keeps its starting value of 114: in this scheme typing the easting does not
  // suggest another.
  Type(8, "117");
  w->Command1_Click();
  // Convert takes east before north and changes both in place, whereas the boxes are north first;
  // hence the crossed comparison below.
  double east = 500123.4, north = 2530000.5;
  ZoneChanger({{Ellipsoid::Beijing1954, true}, 114, 117}).Convert(east, north);
  EXPECT_NEAR(std::stod(TextOf(5)), north, 1e-6);
  EXPECT_NEAR(std::stod(TextOf(6)), east, 1e-6);
}

TEST_F(HDcalTest, InputThatIsNoNumberShowsTheBoxAndKeepsTheResults) {
  struct Case {
    int mode;
    int box;
    const char* text;
    // The reason starts with the label the box carries in that scheme, so box 2 is named B in
    // forward and box 3 is named Y in inverse.
    const char* why;
  } cases[] = {{0, 7, "", "“转换前”是空的"},
               {0, 2, "23a", "“B(dd.mmss)”不是数字：23a"},
               {2, 8, "", "“转换后”是空的"},
               {1, 3, "abc", "“Y(m)”不是数字：abc"}};
  for (const Case& c : cases) {
    w->Option2_Click(c.mode);
    Type(2, "2544670.3282");
    Type(3, "551262.5872");
    Type(7, "114");
    Type(8, "117");
    Type(5, "old5");
    Type(6, "old6");
    // The one wrong text is typed last, over boxes that are otherwise valid, so it alone can be
    // the reason. Typed earlier, an emptied first meridian would be filled again by the
    // longitude's suggestion.
    Type(c.box, c.text);
    ui.boxes.shown.clear();
    w->Command1_Click();
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.shown[0].text, std::string("错误的选项或输入！\r\n") + c.why);
    EXPECT_EQ(ui.boxes.shown[0].title, "提示");
    EXPECT_EQ(ui.boxes.shown[0].icon, platform::Icon::Critical);
    EXPECT_EQ(TextOf(5), "old5");
    EXPECT_EQ(TextOf(6), "old6");
  }
}

TEST_F(HDcalTest, ChangeHandlersWriteTooltipsAndSuggestedMeridians) {
  // Read as 117°30′, so the tooltip's decimal value is 117.5 and the suggested meridian 117.
  Type(3, "117.3");
  EXPECT_EQ(TextOf(7), "117.0000");
  EXPECT_EQ(w->Text(3)->toolTip().toStdString(),
            "弧度：" + platform::basic::Format(AngleChangeToRadian(117.3), "0.0000000") + "  10进制：117.50000");
  // Read as 23°30′30″: 23 + 30/60 + 30/3600 = 23.50833 degrees.
  Type(2, "23.3030");
  const QString tip = w->Text(2)->toolTip();
  EXPECT_EQ(tip.toStdString(), "弧度：0.4102978  10进制：23.50833");
  Type(2, "0");  // zero and text that is no number leave the tooltip
  EXPECT_EQ(w->Text(2)->toolTip(), tip);
  Type(2, "abc");
  EXPECT_EQ(w->Text(2)->toolTip(), tip);
  // A longitude that is no number must leave the meridian suggested before untouched.
  Type(3, "x");
  EXPECT_EQ(TextOf(7), "117.0000");
}

TEST_F(HDcalTest, SheetButtonFollowsTheResultBoxes) {
  Type(5, "23");
  Type(6, "114");
  EXPECT_TRUE(Enabled("Command3"));
  w->Command5_Click();
  EXPECT_FALSE(Enabled("Command3"));
  EXPECT_EQ(TextOf(7), "114");  // the meridians stay
  // One filled box is not enough; the button needs both.
  Type(5, "23");
  EXPECT_FALSE(Enabled("Command3"));
}

// ---------------------------------------------------------------------------
// Sheet numbers and frames.

TEST_F(HDcalTest, SheetNumbersOfAPoint) {
  Type(5, "39.5430");
  Type(6, "116.2825");
  w->Command3_Click();
  const char* numbers[7] = {"J50H005080", "J50G003040", "J50F002020", "J50E001010",
                            "J50D001005", "J50C001002", "J50B001001"};
  // The last ten characters are the sheet number. For index 4, with sheets of 20′ by 30′,
  // 39°54′30″ lies in the first row below 40° and 116°28′25″ in the fifth column east of 114°,
  // which gives J50D001005.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(platform::basic::Right(w->Label11(i)->text().toStdString(), 10), numbers[i]);
  EXPECT_EQ(w->Label11(0)->text().toStdString(), "1:5000  图号：J50H005080");
  EXPECT_EQ(w->Label11(1)->toolTip().toStdString(), "J-50-5-(24)");
  EXPECT_EQ(w->Label11(2)->toolTip().toStdString(), "J-50-5-B-4");
  EXPECT_EQ(w->Label11(3)->toolTip().toStdString(), "J-50-5-B");
  EXPECT_EQ(w->Label11(4)->toolTip().toStdString(), "J-50-5");
  // This label gets no old-style number, so the tooltip set when the dialog was built remains.
  EXPECT_EQ(w->Label11(0)->toolTip().toStdString(), "双击此处可展绘图幅");
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(HDcalTest, SheetNumberChecksKeepTheLabels) {
  // 89.60 means 89°60′, which is 90°. 23.3030abc passes the range check, which reads the leading
  // number, and fails when the whole text has to be a number. The box of blanks has to count as
  // empty.
  struct Case {
    const char* b;
    const char* l;
    const char* message;
  } cases[] = {{"91", "114", "纬度在0-90度之间"},
               {"45", "181", "经度在0-180度之间"},
               {"90", "114", "纬度90度处没有图幅，纬度须小于90度"},
               {"89.60", "114", "纬度90度处没有图幅，纬度须小于90度"},
               {"45", "180", "经度180度处没有图幅，经度须小于180度"},
               {"   ", "114", "数据不能为空！"},
               {"2544670.3", "551262.5", "纬度在0-90度之间"},  // plane coordinates
               {"23.3030abc", "114", "数据格式为其它错误！"}};
  for (const Case& c : cases) {
    ui.boxes.shown.clear();
    Type(5, c.b);
    Type(6, c.l);
    w->Command3_Click();
    ASSERT_EQ(ui.boxes.shown.size(), 1u) << c.message;
    EXPECT_EQ(ui.boxes.shown[0].text, c.message);
    EXPECT_EQ(ui.boxes.shown[0].title, "错误");
    // No row may leave a label behind, including the last one, which gets as far as computing the
    // numbers.
    EXPECT_TRUE(w->Label11(0)->text().isEmpty());
  }
  // The boxes turned red while the message showed have their colour back.
  EXPECT_NE(w->Text(5)->palette().color(QPalette::Base), QColor(255, 0, 0));
}

TEST_F(HDcalTest, SheetFrameIsDrawnAtItsCorners) {
  StartCad();
  Type(5, "39.5430");
  Type(6, "116.2825");
  // The sheet lies between 114° and 120°, so its corners are within 6° of the meridian 117.
  Type(7, "117");
  w->Command3_Click();
  w->Label11_Click(4);  // J50D001005
  auto ms = ModelSpace();
  ASSERT_EQ(ms->Count(), 2);
  const auto frame = ms->Item(0);
  EXPECT_TRUE(frame->Closed());
  const std::vector<double> v = frame->Coordinates();
  // Four corners of three coordinates each; the Closed flag supplies the last side, so the first
  // corner is not repeated.
  ASSERT_EQ(v.size(), 12u);
  // South-west, south-east, north-east, north-west: 39°40′ to 40°, 116° to 116°30′.
  const double corners[4][2] = {{39.40, 116}, {39.40, 116.30}, {40, 116.30}, {40, 116}};
  for (int k = 0; k < 4; ++k) {
    const GaussPoint p = ZuoBiaoZhengSuan(corners[k][0], corners[k][1], 117, {});
    // The drawing's first coordinate is east and its second north, while GaussPoint has north in x
    // and east in y.
    EXPECT_NEAR(v[3 * k], p.y, 1e-3) << k;
    EXPECT_NEAR(v[3 * k + 1], p.x, 1e-3) << k;
  }
  const auto label = ms->Item(1);
  EXPECT_EQ(label->TextString(), "J50D001005");
  EXPECT_EQ(label->Height(), 3200);
  EXPECT_EQ(label->Alignment(), host::Alignment::MiddleCenter);
  // The number sits midway between the south-west corner, at v[0] and v[1], and the north-east
  // one, at v[6] and v[7].
  EXPECT_NEAR(label->TextAlignmentPoint().x, (v[0] + v[6]) / 2, 1e-6);
  EXPECT_NEAR(label->TextAlignmentPoint().y, (v[1] + v[7]) / 2, 1e-6);
}

// A sheet that touches the pole is drawn: its two northern corners are the
// pole itself, on the central meridian.
TEST_F(HDcalTest, ASheetTouchingThePoleIsDrawn) {
  StartCad();
  Type(7, "105");
  // The caption alone decides which sheet is drawn: the handler uses the index to find the label,
  // so a 1:500,000 number under index 1 works.
  w->Label11(1)->setText("1:500000 图号：W48B002002");
  w->Label11_Click(1);
  EXPECT_TRUE(ui.boxes.shown.empty()) << LastBoxText();
  auto ms = ModelSpace();
  ASSERT_EQ(ms->Count(), 2);
  const std::vector<double> v = ms->Item(0)->Coordinates();
  ASSERT_EQ(v.size(), 12u);
  // South-west, south-east, north-east, north-west: 88° to 90°, 105° to 108°.
  const double corners[4][2] = {{88, 105}, {88, 108}, {90, 108}, {90, 105}};
  for (int k = 0; k < 4; ++k) {
    const GaussPoint p = ZuoBiaoZhengSuan(corners[k][0], corners[k][1], 105, {});
    EXPECT_NEAR(v[3 * k], p.y, 1e-3) << k;
    EXPECT_NEAR(v[3 * k + 1], p.x, 1e-3) << k;
  }
  // Both northern corners are the same point, so their eastings must agree although their
  // longitudes are 108° and 105°.
  EXPECT_NEAR(v[6], v[9], 1e-6);
  EXPECT_EQ(ms->Item(1)->TextString(), "W48B002002");
}

TEST_F(HDcalTest, SheetFrameCornersAreListedInTheReport) {
  // Row 24 of sheets 1′15″ high ends 30′ below 24°, at 23°30′. Column 9 of sheets 1′52.5″ wide
  // begins 8 widths, or 15′, east of 114°. The report's first corner is checked against these
  // values.
  w->Label11(0)->setText("1:5000  图号：F50H024009");
  // Selects listing instead of drawing, which is why this test needs no CAD.
  w->Option3(1)->setChecked(true);
  w->Label11_Click(0);
  const auto lines = platform::ReadTextLines(ui.Native("d:\\watch.txt"));
  ASSERT_TRUE(lines);
  // One line for the number and one for each corner, from south-west round to north-west.
  ASSERT_EQ(lines->size(), 5u);
  EXPECT_EQ((*lines)[0], "图号：F50H024009");
  // The south-west corner is exactly 23°30′ N 114°15′ E.
  const GaussPoint sw = ZuoBiaoZhengSuan(23.30, 114.15, 114, {});
  EXPECT_EQ((*lines)[1],
            "西南：   X：" + platform::basic::Format(sw.x, ".000") + "   Y：" + platform::basic::Format(sw.y, ".000"));
  EXPECT_EQ((*lines)[4].rfind("西北：   X：", 0), 0u);
  // The viewer must have been opened exactly once.
  ASSERT_EQ(ui.launcher.texts.size(), 1u);
}

// A report file that cannot be written is incomplete data to the sheet
// listing: its one box, no second one about the file, no viewer.
TEST_F(HDcalTest, SheetFrameListingThatCannotWriteTheReportSaysDataIncomplete) {
  std::filesystem::create_directories(ui.Native("d:\\watch.txt"));  // a folder in the file's place
  w->Label11(0)->setText("1:5000  图号：F50H024009");
  w->Option3(1)->setChecked(true);
  w->Label11_Click(0);
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBoxText(), "数据不完整！");
  EXPECT_TRUE(ui.launcher.texts.empty());
}

TEST_F(HDcalTest, SheetFrameFailures) {
  // The meridian is filled in but the label is still empty, so no sheet number can be found in it.
  w->Label11_Click(3);  // no number computed yet
  EXPECT_EQ(LastBoxText(), "数据不完整！");
  EXPECT_EQ(ui.boxes.shown.back().title, "提示");
  Type(7, "");
  w->Label11(3)->setText("1:50000 图号：J50E001010");
  w->Label11_Click(3);
  EXPECT_EQ(LastBoxText(), "请指定中央子午线！");
  EXPECT_EQ(ui.boxes.shown.back().title, "");
  // The box was red while the message showed and must have its normal colour again.
  EXPECT_NE(w->Text(7)->palette().color(QPalette::Base), QColor(255, 0, 0));
  // Not empty, so it gets past the handler's own check and fails where the text has to be a
  // number.
  Type(7, "11a");
  w->Label11_Click(3);
  EXPECT_EQ(LastBoxText(), "数据不完整！");
  // A meridian more than 6° from the sheet: the reason, nothing drawn.
  Type(7, "105");
  w->Label11_Click(3);
  EXPECT_EQ(LastBoxText().rfind("图幅超出投影范围，请检查“转换前”子午线！", 0), 0u) << LastBoxText();
  EXPECT_NE(LastBoxText().find("超过6度"), std::string::npos) << LastBoxText();
  // Drawing without a CAD: the connect step's box.
  Type(7, "117");
  // The meridian now suits the sheet, so the frame is computed and the command gets as far as
  // drawing, the step that needs the CAD.
  w->Label11_Click(3);
  EXPECT_NE(LastBoxText().find("没有运行或版本不符合"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The drawing: pick, plot.

TEST_F(HDcalTest, PickFillsTheKnownDataNorthFirst) {
  StartCad();
  w->Option2_Click(1);
  w->show();
  // The answer has to wait in the queue, because the handler does not return before the pick is
  // over. The point is given as east, north, and the boxes are expected to show north first,
  // rounded to three decimals.
  user.Queue(cad::Answer::AtPoint({496573.0734, 2532163.2336, 0}));
  w->Command2_Click();
  EXPECT_EQ(TextOf(2), "2532163.234");
  EXPECT_EQ(TextOf(3), "496573.073");
  EXPECT_TRUE(w->isVisible());
  EXPECT_NE(user.TranscriptText().find("拾取坐标:"), std::string::npos);
  // Cancelled: the boxes stay and the dialog comes back.
  user.Queue(cad::Answer::EscKey());
  w->Command2_Click();
  EXPECT_EQ(TextOf(2), "2532163.234");
  EXPECT_TRUE(w->isVisible());
}

TEST_F(HDcalTest, PickWithoutCadChangesNothing) {
  w->Option2_Click(1);
  w->show();
  Type(2, "1");
  // Looking up the CAD is silent: no message may appear, and the dialog has to come back with its
  // texts unchanged.
  w->Command2_Click();
  EXPECT_EQ(TextOf(2), "1");
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(HDcalTest, ZoneChangePointIsPlottedWithItsLabels) {
  StartCad();
  w->Option2_Click(2);
  Type(2, "2530000.5");
  Type(3, "500123.4");
  Type(8, "117");
  // Fills the result boxes, which the plot reads as its second point.
  w->Command1_Click();
  w->Command4_Click();
  auto ms = ModelSpace();
  // The line comes first, then the label of its start and that of its end.
  ASSERT_EQ(ms->Count(), 3);
  const std::vector<double> v = ms->Item(0)->Coordinates();
  ASSERT_EQ(v.size(), 6u);
  // Compared exactly, since the plotted start comes straight from the typed text; the end is
  // compared within a tolerance.
  EXPECT_EQ(v[0], 500123.4);
  EXPECT_EQ(v[1], 2530000.5);
  EXPECT_NEAR(v[3], std::stod(TextOf(6)), 1e-6);
  EXPECT_EQ(ms->Item(1)->TextString(), "北京54坐标系114");
  EXPECT_EQ(ms->Item(2)->TextString(), "北京54坐标系117");
  EXPECT_EQ(ms->Item(2)->Height(), 200);
}

// 展点 with a result box empty or mistyped draws nothing (it used to draw
// the line to the drawing's origin) and names the box.
TEST_F(HDcalTest, ZoneChangePointNeedsBothPoints) {
  StartCad();
  w->Option2_Click(2);
  Type(2, "2530000.5");
  Type(3, "500123.4");
  const struct {
    const char *x, *y, *why;
  } cases[] = {{"", "", "“计算结果X(m)”是空的"}, {"2530010.1", "5OO100", "“计算结果Y(m)”不是数字：5OO100"}};
  for (const auto& c : cases) {
    Type(5, c.x);
    Type(6, c.y);
    w->Command4_Click();
    EXPECT_EQ(LastBoxText(), std::string("展点需要两点的坐标！\r\n") + c.why);
    EXPECT_EQ(ModelSpace()->Count(), 0);
  }
}

// ---------------------------------------------------------------------------
// DXF文件换带

class ZoneChangeCommandTest : public HDcalTest {
 protected:
  // Sets up the state the command accepts: the zone-change scheme, 114 as the starting first
  // meridian and 117 as the second. The files go to a folder inside the test's own root, where the
  // tests can check that it stays empty.
  void SetUp() override {
    HDcalTest::SetUp();
    dir = ui.paths.root() / "program";
    std::filesystem::create_directories(dir);
    w->SetZoneChangeFolder(dir);
    w->Option2_Click(2);
    Type(8, "117");
  }
  std::filesystem::path dir;  // the program's folder
};

TEST_F(ZoneChangeCommandTest, RunsOnlyInZoneChangeModeWithTwoMeridians) {
  w->Option2_Click(0);
  w->Command7_Click();
  EXPECT_EQ(LastBoxText(), "此功能只应用于图形换带，请选择计算方案！");
  w->Option2_Click(2);
  for (const char* bad : {"   ", "", "117x"}) {
    Type(8, bad);
    w->Command7_Click();
    EXPECT_EQ(LastBoxText(), "中央子午线错误！") << bad;
  }
  // One message for the wrong scheme and one for each of the three bad meridians; none of these
  // runs got as far as a question.
  EXPECT_EQ(ui.boxes.shown.size(), 4u);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(ZoneChangeCommandTest, CurrentDrawingIsChangedImportedAndSaved) {
  StartCad();
  auto ms = ModelSpace();
  ms->AddLine({500123.4, 2530000.5, 0}, {500200, 2530100, 3});
  ms->AddLightWeightPolyline({500000, 2530000, 500010, 2530000, 500010, 2530010});
  ms->AddText("I0101", {500050, 2530050, 0}, 2.5);
  // A title on the layout, in paper units: it comes back unchanged.
  Doc()->PaperSpace()->AddText("图名", {100, 20, 0}, 5);
  // The answers are used up in the order the boxes appear: the question about the current drawing,
  // then the notice that the conversion is done.
  ui.boxes.Queue(Answer::Yes);  // 是否应用于当前图形文档？
  ui.boxes.Queue(Answer::Ok);   // 完成
  w->Command7_Click();

  ASSERT_EQ(Boxes().size(), 2u) << platform::TranscriptText(ui.transcript.Text());
  EXPECT_EQ(Boxes()[0], "选择方式|是否应用于当前图形文档？");
  EXPECT_EQ(Boxes()[1], "完成|DXF文件已完成换带。正准备读入转换后的文件！");
  EXPECT_TRUE(std::filesystem::exists(dir / "CurDXF114.DXF"));
  EXPECT_TRUE(std::filesystem::exists(dir / "114TO117.DXF"));
  EXPECT_TRUE(std::filesystem::exists(dir / "北京54坐标系117.dwg"));
  const std::string said = user.TranscriptText();
  EXPECT_NE(said.find("文件输出成功能..."), std::string::npos);
  EXPECT_NE(said.find("北京54坐标系：114->117转换读入成功..."), std::string::npos);

  // The new drawing holds the entities in the zone of 117.
  ASSERT_EQ(server.Session()->Documents().Count(), 2);
  // Doc() now means the newly opened drawing, while ms, taken before the command, still refers to
  // the old one.
  auto changed = Doc()->ModelSpace();
  ASSERT_EQ(changed->Count(), 3);
  const ZoneChanger z({{Ellipsoid::Beijing1954, true}, 114, 117});
  double e = 500123.4, n = 2530000.5;
  z.Convert(e, n);
  EXPECT_NEAR(changed->Item(0)->StartPoint().x, e, 1e-6);
  EXPECT_NEAR(changed->Item(0)->StartPoint().y, n, 1e-6);
  EXPECT_EQ(changed->Item(0)->EndPoint().z, 3);
  e = 500010, n = 2530010;
  z.Convert(e, n);
  // A lightweight polyline keeps two coordinates for each vertex, so index 4 is the easting of the
  // third one, typed as 500010, 2530010.
  EXPECT_NEAR(changed->Item(1)->Coordinates()[4], e, 1e-6);
  EXPECT_EQ(changed->Item(2)->TextString(), "I0101");
  auto paper = Doc()->PaperSpace();
  ASSERT_EQ(paper->Count(), 1);
  EXPECT_EQ(paper->Item(0)->TextString(), "图名");
  EXPECT_EQ(paper->Item(0)->InsertionPoint().x, 100);
  // The old drawing is as it was.
  EXPECT_EQ(ms->Item(0)->StartPoint().x, 500123.4);
}

TEST_F(ZoneChangeCommandTest, FalseEastingIsAskedForAndStaysSelected) {
  StartCad();
  ModelSpace()->AddPoint({123.4, 2530000.5, 0});
  w->Option1(0)->setChecked(true);
  ui.boxes.Queue(Answer::Yes);  // 图形Y坐标是否加500公里？
  // Cancelling the second question ends the command, yet the 500 km choice confirmed in the first
  // has to stay selected in the dialog and no file may be written.
  ui.boxes.Queue(Answer::Cancel);
  w->Command7_Click();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"提问|图形Y坐标是否加500公里？", "选择方式|是否应用于当前图形文档？"}));
  EXPECT_TRUE(w->Option1(1)->isChecked());
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(ZoneChangeCommandTest, FailedExportIsReportedAndNothingIsImported) {
  StartCad();
  ModelSpace()->AddPoint({500123.4, 2530000.5, 0});
  // The folder does not exist, so the drawing cannot be exported and the later steps must not run.
  w->SetZoneChangeFolder(dir / "missing");
  ui.boxes.Queue(Answer::Yes);
  w->Command7_Click();
  EXPECT_EQ(Boxes().back(), "错误|当前图形输出DXF文件失败！");
  EXPECT_EQ(server.Session()->Documents().Count(), 1);
  for (const std::string& b : Boxes()) EXPECT_EQ(b.find("已完成换带"), std::string::npos);
}

TEST_F(ZoneChangeCommandTest, WithoutCadNoFileIsWritten) {
  ui.boxes.Queue(Answer::Yes);
  // The connection is tried before anything is written, so the folder stays empty.
  w->Command7_Click();
  EXPECT_NE(LastBoxText().find("没有运行或版本不符合"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(ZoneChangeCommandTest, ChosenFileIsChangedIntoTheSavedOne) {
  const std::string source = (dir / "in.dxf").string();
  // A minimal DXF of code and value pairs: one point with its easting under code 10 and its
  // northing under code 20.
  testsupport::WriteBytes(source,
                          "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nPOINT\r\n 10\r\n500100\r\n 20\r\n2530000\r\n"
                          "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
  // Answering No leads to the file dialogs, a road that works without a CAD; none is started in
  // this test.
  ui.boxes.Queue(Answer::No);
  ui.files.QueueOpen({source});
  ui.files.QueueSave((dir / "out.dxf").string());
  ui.boxes.Queue(Answer::Ok);
  w->Command7_Click();
  EXPECT_EQ(Boxes().back(), "完成|DXF文件已完成换带。");
  ASSERT_EQ(ui.files.openRequests.size(), 1u);
  EXPECT_EQ(ui.files.openRequests[0].title, "选择文件Dxf文件");
  EXPECT_EQ(ui.files.openRequests[0].filters[0].name, "数据文件(*.DXF)");
  EXPECT_EQ(ui.files.saveRequests[0].title, "保存转换后的Dxf文件");
  std::string expected;
  // The file written by the command must equal, byte for byte, what the rewriting function gives
  // for the same source and meridians.
  ASSERT_TRUE(RewriteDxfZone(testsupport::ReadBytes(source), {{Ellipsoid::Beijing1954, true}, 114, 117}, expected).ok);
  EXPECT_EQ(testsupport::ReadBytes(dir / "out.dxf"), expected);

  // A file that is no DXF: the failure is reported, nothing is written.
  testsupport::WriteBytes(dir / "bad.dxf", "  0\r\nSECTION\r\nnot a code\r\n");
  ui.boxes.Queue(Answer::No);
  ui.files.QueueOpen({(dir / "bad.dxf").string()});
  ui.files.QueueSave((dir / "bad_out.dxf").string());
  w->Command7_Click();
  EXPECT_EQ(Boxes().back(), "错误|DXF文件换带失败！\r\nDXF文件格式错误（第3行不是组码）。");
  EXPECT_FALSE(std::filesystem::exists(dir / "bad_out.dxf"));

  // Cancelled dialogs end the command quietly.
  const std::size_t shown = Boxes().size();
  ui.boxes.Queue(Answer::No);
  ui.files.QueueOpenCancel();
  w->Command7_Click();
  ui.boxes.Queue(Answer::No);
  ui.files.QueueOpen({source});
  ui.files.QueueSaveCancel();
  w->Command7_Click();
  // Each cancelled run adds its opening question and nothing more, be it the open or the save
  // dialog that was cancelled.
  EXPECT_EQ(Boxes().size(), shown + 2);  // the two questions only
}

}  // namespace
}  // namespace dravik::survey
