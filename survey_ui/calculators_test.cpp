// The i-angle, stake-out and common calculations dialogs, driven through
// their windows offscreen with the scripted platform and our CAD.
#include <gtest/gtest.h>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "shell/commands.h"
#include "survey_ui/common_tools_dialog.h"
#include "survey_ui/iangle_dialog.h"
#include "survey_ui/registration.h"
#include "survey_ui/stake_out_dialog.h"
#include "survey_ui/survey_ui_testutil.h"

namespace dravik::survey {
namespace {

std::string Shown(const QLineEdit* box) { return box->text().toStdString(); }
std::string Shown(const QLabel* label) { return label->text().toStdString(); }

// ---------------------------------------------------------------------------
// I角计算

class IangleTest : public SurveyUiTest {
 protected:
  void SetUp() override {
    SurveyUiTest::SetUp();
    w = std::make_unique<Iangle>();
  }
  std::unique_ptr<Iangle> w;
};

TEST_F(IangleTest, WorkedExamples) {
  struct Case {
    const char* a1second;  // Text1(1)
    const char* means[4];
    const char* h1;
    const char* h2;
    const char* delta;
    const char* iAngle;
  } cases[] = {
      {"1492",
       {"1492.0", "1925.0", "1004.5", "1440.0"},
       "-433.0",
       "-435.5",
       "◇=[(a2-b2)-(a1-b1)]=(-435.5-{-433.0})/2=-1.25mm",
       "I角=-7.70-{0.76}=-8.46″"},
      {"2492",
       {"1742.0", "1925.0", "1004.5", "1440.0"},
       "-183.0",
       "-435.5",
       "◇=[(a2-b2)-(a1-b1)]=(-435.5-{-183.0})/2=-126.25mm",
       "I角=-777.34-{0.76}=-778.1″"},
  };
  for (const Case& c : cases) {
    w->Text1(1)->setText(c.a1second);
    w->Command1_Click(1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Shown(w->Text1(16 + k)), c.means[k]);
    EXPECT_EQ(Shown(w->Text1(20)), c.h1);
    EXPECT_EQ(Shown(w->Text1(21)), c.h2);
    EXPECT_EQ(Shown(w->Label1(15)), c.delta);
    EXPECT_EQ(Shown(w->Label1(14)), c.iAngle);
  }
  EXPECT_TRUE(ui.boxes.shown.empty());
  EXPECT_EQ(w->windowTitle().toStdString(), "I角计算[I1-A-B-I2/A-I1-I2-B]");
}

// A box with a letter or nothing in it names itself, and no result (not
// even one from an earlier computation) stays on the window.
TEST_F(IangleTest, EveryBoxThatIsNoNumberIsNamedAndNothingIsShown) {
  const char* columns[4] = {"A尺读数a1", "B尺读数b1", "A尺读数a2", "B尺读数b2"};
  for (const char* bad : {"1o05", "", "  "}) {
    for (int box = -2; box < 16; ++box) {
      w = std::make_unique<Iangle>();
      w->Command1_Click(1);  // a result first
      ASSERT_EQ(Shown(w->Text1(16)), "1742.0");
      QLineEdit* edit = box < 0 ? w->Text2(box + 2) : w->Text1(box);
      const std::string keep = Shown(edit);
      edit->setText(bad);
      ui.boxes.shown.clear();
      w->Command1_Click(1);
      const std::string name = box == -2   ? "仪器距近标尺距离D1(米)"
                               : box == -1 ? "仪器距远标尺距离D2(米)"
                                           : std::string(columns[box / 4]) + "第" + std::to_string(box % 4 + 1) + "次";
      const std::string why = std::string(bad).find_first_not_of(' ') == std::string::npos
                                  ? "“" + name + "”是空的"
                                  : "“" + name + "”不是数字：" + bad;
      ASSERT_EQ(ui.boxes.shown.size(), 1u) << box;
      EXPECT_EQ(LastBoxText(), "输入有错误！请检查。\r\n" + why) << box;
      EXPECT_EQ(ui.boxes.shown.back().title, "错误");
      for (int k = 16; k < 22; ++k) EXPECT_EQ(Shown(w->Text1(k)), "") << box << " " << k;
      EXPECT_EQ(Shown(w->Label1(14)), "I角=");
      EXPECT_EQ(Shown(w->Label1(15)), "◇=");
      edit->setText(QString::fromStdString(keep));
    }
  }
  // Equal distances: nothing is computed either.
  w->Text2(1)->setText("6.8");
  w->Command1_Click(1);
  EXPECT_EQ(LastBoxText(), "输入有错误！请检查。\r\n仪器距近标尺距离D1(米)与仪器距远标尺距离D2(米)相等");
  EXPECT_EQ(Shown(w->Text1(16)), "");
  EXPECT_EQ(Shown(w->Label1(14)), "I角=");
}

TEST_F(IangleTest, ClearKeepsTheDistancesAndExitUnloads) {
  w->Command1_Click(1);
  w->Command1_Click(0);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(Shown(w->Text1(i)), "") << i;
  EXPECT_EQ(Shown(w->Label1(14)), "");
  EXPECT_EQ(Shown(w->Text2(0)), "6.8");
  EXPECT_EQ(Shown(w->Text2(1)), "40.3");

  QPointer<Iangle> closing(w.release());
  closing->setAttribute(Qt::WA_DeleteOnClose);
  closing->show();
  closing->Command1_Click(2);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closing.isNull());
}

// ---------------------------------------------------------------------------
// 放样数据计算

class ZbfyTest : public SurveyUiTest {
 protected:
  void SetUp() override {
    SurveyUiTest::SetUp();
    w = std::make_unique<zbfy>();
  }
  std::string Result() {
    ui.boxes.shown.clear();
    w->Command13_Click();
    return LastBoxText();
  }
  std::unique_ptr<zbfy> w;
};

TEST_F(ZbfyTest, ReadingAndDistance) {
  EXPECT_EQ(Result(), "角度=30.0000(°′″) 距离=141.421米");
  EXPECT_EQ(ui.boxes.shown.back().title, "计算结果");
  EXPECT_EQ(ui.boxes.shown.back().icon, platform::Icon::Exclamation);
  // The reading is brought below 360°.
  w->Text22(7)->setText("350.0000");
  EXPECT_EQ(Result(), "角度=20.0000(°′″) 距离=141.421米");
  // A point in the orientation direction is turned to the orientation reading.
  w->Text22(7)->setText("12.3456");
  w->Text22(8)->setText("300");
  w->Text22(9)->setText("300");
  EXPECT_EQ(Result(), "角度=12.3456(°′″) 距离=282.843米");
  // A reading that rounds up to the next minute carries.
  w->Text22(7)->setText("10.59596");
  EXPECT_EQ(Result(), "角度=11.0000(°′″) 距离=282.843米");
  // The point to set out on the station: no direction to turn to.
  w->Text22(7)->setText("0");
  w->Text22(8)->setText("100");
  w->Text22(9)->setText("100");
  EXPECT_EQ(Result(), "输入有错误！请检查。\r\n放样点与测站点重合，没有放样方向");
  EXPECT_EQ(ui.boxes.shown.back().title, "错误");
  // The orientation point on the station: no direction to turn from.
  w->Text22(8)->setText("136.6025");
  w->Text22(9)->setText("236.6025");
  w->Text22(5)->setText("100");
  w->Text22(6)->setText("100");
  EXPECT_EQ(Result(), "输入有错误！请检查。\r\n定向点与测站点重合，没有定向方向");
}

// A letter or a blank in any box: the box is named, no result is shown
// (the orientation reading used to count as 0 after a box of its own).
TEST_F(ZbfyTest, EveryBoxThatIsNoNumberIsNamed) {
  const struct {
    int box;
    const char* name;
  } boxes[] = {{2, "测站点坐标 X"}, {3, "测站点坐标 Y"}, {5, "定向点坐标 X"}, {6, "定向点坐标 Y"},
               {7, "定向角"},       {8, "放样点坐标 X"}, {9, "放样点坐标 Y"}};
  for (const auto& b : boxes) {
    for (const char* bad : {"1oo", "abc", ""}) {
      const std::string keep = Shown(w->Text22(b.box));
      w->Text22(b.box)->setText(bad);
      const std::string why = *bad ? std::string("不是数字：") + bad : std::string("是空的");
      EXPECT_EQ(Result(), std::string("输入有错误！请检查。\r\n“") + b.name + "”" + why) << b.name;
      ASSERT_EQ(ui.boxes.shown.size(), 1u);
      EXPECT_EQ(ui.boxes.shown.back().title, "错误");
      w->Text22(b.box)->setText(QString::fromStdString(keep));
    }
  }
  EXPECT_EQ(Result(), "角度=30.0000(°′″) 距离=141.421米");
}

TEST_F(ZbfyTest, PickWritesNorthAndEastAndShowsTheWindowAgain) {
  StartCad();
  w->show();
  user.Queue(cad::Answer::AtPoint({496573.073, 2532163.233, 0}));
  w->Command22_Click(0);
  EXPECT_EQ(Shown(w->Text22(2)), "2532163.2330");
  EXPECT_EQ(Shown(w->Text22(3)), "496573.0730");
  EXPECT_TRUE(w->isVisible());
  EXPECT_NE(user.TranscriptText().find("拾取测站点坐标:"), std::string::npos);

  user.Queue(cad::Answer::EnterKey());
  w->Command22_Click(2);
  EXPECT_EQ(LastBoxText(), "没有获取坐标值。");
  EXPECT_EQ(Shown(w->Text22(8)), "136.6025");
  EXPECT_TRUE(w->isVisible());
  EXPECT_NE(user.TranscriptText().find("拾取放样点数据:"), std::string::npos);
}

TEST_F(ZbfyTest, PickWithoutCad) {
  w->show();
  w->Command22_Click(1);
  EXPECT_EQ(LastBoxText(), "AutoCAD 系统未启动或其它的错误！");
  EXPECT_EQ(ui.boxes.shown.back().title, "提示");
  EXPECT_TRUE(w->isVisible());
}

// ---------------------------------------------------------------------------
// 常用工具

class ToolTest : public SurveyUiTest {
 protected:
  void SetUp() override {
    SurveyUiTest::SetUp();
    w = std::make_unique<tool>();
  }
  void Height(const char* v, const char* d, const char* i, const char* t, bool slope) {
    w->Text15(0)->setText(v);
    w->Text15(1)->setText(d);
    w->Text15(2)->setText(i);
    w->Text15(3)->setText(t);
    (slope ? w->Option3() : w->Option2())->setChecked(true);
    w->Command16_Click();
  }
  std::unique_ptr<tool> w;
};

TEST_F(ToolTest, HeightDifference) {
  struct Case {
    const char* v;
    const char* i;
    const char* t;
    bool slope;
    const char* shown;
  } cases[] = {
      {"2.3000", "1.5", "1.2", false, "高差计算结果为:4.666米\r\n"},
      {"2.3000", "1.5", "1.2", true, "高差计算结果为:4.662米\r\n平距为:99.905"},
      {"-2.3000", "1.5", "1.2", false, "高差计算结果为:-4.066米\r\n"},
      {"0", "1.5", "1.5", false, "高差计算结果为:0.000米\r\n"},
  };
  for (const Case& c : cases) {
    Height(c.v, "100", c.i, c.t, c.slope);
    EXPECT_EQ(LastBoxText(), c.shown);
    EXPECT_EQ(ui.boxes.shown.back().title, "计算结果");
  }
  // Vertical sights: with a slope distance the height is the distance;
  // with a horizontal distance there is none (tan 90° used to show
  // -20633419743048.100米).  Beyond ±90° there is no vertical angle.
  Height("90", "100", "1.5", "1.2", true);
  EXPECT_EQ(LastBoxText(), "高差计算结果为:100.300米\r\n平距为:0.000");
  for (const char* v : {"90", "-90", "89.60"}) {
    Height(v, "100", "1.5", "1.2", false);
    EXPECT_EQ(LastBoxText(), "输入格式不对！\r\n垂直角为90度时视线竖直，平距不能计算高差") << v;
    EXPECT_EQ(ui.boxes.shown.back().title, "错误");
  }
  Height("90.0001", "100", "1.5", "1.2", true);
  EXPECT_EQ(LastBoxText(), "输入格式不对！\r\n垂直角90.0001不在-90度至90度之间");
  Height("89.5959", "100", "1.5", "1.2", false);  // a second short of vertical is a sight
  EXPECT_EQ(LastBoxText().rfind("高差计算结果为:206265", 0), 0u) << LastBoxText();
}

// Every box of every calculator of the dialog, with a letter in it or left
// empty: the box is named and no result is shown.
TEST_F(ToolTest, EveryBoxThatIsNoNumberIsNamed) {
  const char* heightNames[4] = {"垂直角", "距离", "仪器高", "镜高"};
  const char* azimuthNames[4] = {"X", "Y", "X1", "Y1"};
  for (const char* bad : {"1o", "", " "}) {
    const std::string why =
        std::string(bad).find_first_not_of(' ') == std::string::npos ? "是空的" : std::string("不是数字：") + bad;
    for (int box = 0; box < 4; ++box) {
      const char* h[4] = {"2.3000", "100", "1.5", "1.2"};
      h[box] = bad;
      for (bool slope : {false, true}) {
        ui.boxes.shown.clear();
        Height(h[0], h[1], h[2], h[3], slope);
        ASSERT_EQ(ui.boxes.shown.size(), 1u) << box;
        EXPECT_EQ(LastBoxText(), std::string("输入格式不对！\r\n“") + heightNames[box] + "”" + why);
        EXPECT_EQ(ui.boxes.shown.back().title, "错误");
      }
      const char* a[4] = {"1000", "1000", "1863.787", "1503.858"};
      a[box] = bad;
      for (int i = 0; i < 4; ++i) w->Text9(i)->setText(a[i]);
      ui.boxes.shown.clear();
      w->Command6_Click();
      ASSERT_EQ(ui.boxes.shown.size(), 1u);
      EXPECT_EQ(LastBoxText(), std::string("输入有错误！\r\n“") + azimuthNames[box] + "”" + why);
      EXPECT_EQ(ui.boxes.shown.back().title, "错误");
    }
    w->Text1()->setText(bad);
    w->Command2_Click();
    EXPECT_EQ(LastBoxText(), "输入格式不对！\r\n“弧度”" + why);
    w->Text2()->setText(bad);
    w->Command3_Click();
    EXPECT_EQ(LastBoxText(), "输入格式不对！\r\n“角度”" + why);
  }
}

TEST_F(ToolTest, Azimuth) {
  struct Case {
    const char* x1;
    const char* y1;
    const char* x2;
    const char* y2;
    const char* shown;
  } cases[] = {
      {"1000", "1000", "1863.787", "1503.858", "结果：30度15分20.01秒"},
      {"100", "100", "200", "200", "结果：45度0分0秒"},  // whole minutes
      {"100", "100", "100", "0", "结果：270度0分0秒"},
      {"0", "0", "-1", "-0.0000001", "结果：180度0分0.02秒"},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) w->Text9(i)->setText((&c.x1)[i]);
    w->Command6_Click();
    EXPECT_EQ(LastBoxText(), c.shown);
    EXPECT_EQ(ui.boxes.shown.back().title, "反算结果");
  }
  // Two points on one another have no azimuth; 0度0分0秒 read as one.
  for (int i = 0; i < 4; ++i) w->Text9(i)->setText("100");
  w->Command6_Click();
  EXPECT_EQ(LastBoxText(), "输入有错误！\r\n两点重合，没有方位角");
  EXPECT_EQ(ui.boxes.shown.back().title, "错误");
}

TEST_F(ToolTest, AngleConversions) {
  w->Command2_Click();
  EXPECT_EQ(LastBoxText(), "结果:0.05297090 (度分秒)");
  EXPECT_EQ(ui.boxes.shown.back().title, "");
  w->Command3_Click();
  EXPECT_EQ(LastBoxText(), "结果:0.0274571056064 (弧度)");
  // Read in double precision: exactly 30°30′, which single precision
  // showed as 30.30000051; and a hair below a whole minute carries.
  const struct {
    const char* radians;
    const char* shown;
  } cases[] = {
      {"0.53232542185827", "结果:30.30000000 (度分秒)"},
      {"0.4014257279586958", "结果:23.00000000 (度分秒)"},
      {"-0.53232542185827", "结果:-30.30000000 (度分秒)"},
  };
  for (const auto& c : cases) {
    w->Text1()->setText(c.radians);
    w->Command2_Click();
    EXPECT_EQ(LastBoxText(), c.shown) << c.radians;
  }
}

TEST_F(ToolTest, PointIsPlottedWithItsName) {
  StartCad();
  Doc()->Blocks().Add({0, 0, 0}, "点位符号")->AddCircle({0, 0, 0}, 1);
  w->Command1_Click();
  auto ms = ModelSpace();
  ASSERT_EQ(ms->Count(), 2);
  EXPECT_EQ(ms->Item(0)->Name(), "点位符号");
  EXPECT_EQ(ms->Item(0)->InsertionPoint(), (host::Point3{496573.073, 2532163.233, 0}));
  EXPECT_EQ(ms->Item(1)->TextString(), "I1055");
  EXPECT_EQ(ms->Item(1)->InsertionPoint(), (host::Point3{496576.073, 2532163.233, 0}));
  EXPECT_EQ(ms->Item(1)->Height(), 10);
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(ToolTest, WithoutTheBlockTheNameIsStillPlotted) {
  StartCad();
  w->Text10()->setText("  P7 100.5 200.25");
  w->Command1_Click();
  ASSERT_EQ(ModelSpace()->Count(), 1);
  EXPECT_EQ(ModelSpace()->Item(0)->InsertionPoint(), (host::Point3{203.25, 100.5, 0}));
  EXPECT_TRUE(ui.boxes.shown.empty());
}

// A point line without a readable X or Y is refused before the drawing is
// touched (it used to plot the point at 0).
TEST_F(ToolTest, PointLineWithoutCoordinatesPlotsNothing) {
  StartCad();
  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {"I1055 2532163.2x3 496573.073", "“X坐标”不是数字：2532163.2x3"},
      {"I1055 2532163.233", "“Y坐标”是空的"},
      {"I1055", "“X坐标”是空的"},
  };
  for (const auto& c : cases) {
    w->Text10()->setText(c.line);
    w->Command1_Click();
    EXPECT_EQ(LastBoxText(), std::string("输入格式不对！\r\n展点数据应为“点号 X Y [高程]”，") + c.why);
    EXPECT_EQ(ModelSpace()->Count(), 0) << c.line;
  }
}

TEST_F(ToolTest, KeysAndMouse) {
  w->show();
  QApplication::setActiveWindow(w.get());
  w->Text15(0)->setFocus();
  QTest::keyClick(w->Text15(0), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), w->Text15(1));
  w->Text15(3)->setFocus();
  QTest::keyClick(w->Text15(3), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), w->Command16());

  EXPECT_FALSE(w->Text1()->isVisible());
  QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(w->Text1()->isVisible());
  QTest::mouseClick(w.get(), Qt::RightButton, {}, QPoint(12, 34));
  EXPECT_TRUE(w->Text1()->isVisible());
  EXPECT_EQ(w->Text1()->pos(), QPoint(12, 34));

  w->Text15(2)->setText("1.5");
  QTest::mouseDClick(w->Frame5(), Qt::LeftButton);
  EXPECT_EQ(Shown(w->Text15(2)), "");
}

// ---------------------------------------------------------------------------
// Registration: the launchers find the dialogs, the controls run as commands.

TEST_F(ZbfyTest, DialogsAndControlsAreRegistered) {
  RegisterSurveyCommands();
  RegisterSurveyCommands();  // a second time does nothing
  auto& dialogs = shell::DialogRegistry::Instance();
  for (const char* form : {"HDcal", "Iangle", "zbfy", "tool"}) EXPECT_TRUE(dialogs.Has(form)) << form;
  auto& commands = shell::CommandRegistry::Instance();
  ASSERT_TRUE(commands.Run("zbfy_Command13"));
  EXPECT_EQ(LastBoxText(), "角度=30.0000(°′″) 距离=141.421米");
  ASSERT_TRUE(commands.Run("Iangle_Command1", 1));
  auto* iangle = qobject_cast<Iangle*>(dialogs.Loaded("Iangle"));
  ASSERT_NE(iangle, nullptr);
  EXPECT_EQ(Shown(iangle->Label1(14)), "I角=-777.34-{0.76}=-778.1″");
  for (const char* form : {"HDcal", "Iangle", "zbfy", "tool"})
    if (QWidget* loaded = dialogs.Loaded(form)) delete loaded;
}

}  // namespace
}  // namespace dravik::survey
