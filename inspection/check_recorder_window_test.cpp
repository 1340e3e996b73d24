// The check recorder: records at picked points, the remark file, locating
// a record with the blinking circle, plotting a remark file.
#include "inspection/check_recorder_window.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "inspection/inspection_testutil.h"
#include "inspection/recorder.h"
#include "inspection/registration.h"
#include "platform/text_encoding.h"
#include "shell/commands.h"
#include "shell/toolbar_shared.h"
#include "testsupport/qt_app.h"

namespace dravik::inspection {
namespace {

using cad::Answer;
using ::testing::ElementsAre;

// A record is read from the front: remark, x, y, then the rest. The label "1.00/2.00" already
// holds a "/" and so supplies two fields, and the slashes of the date come after the fields that
// are read by position.
TEST(RemarkRecordTest, FieldsAndRefusals) {
  EXPECT_EQ(PointLabel({12.3456, 6.7, 0}), "12.35/6.70");
  // MakeRecord is not handed this object, yet its refusals appear in ui.boxes, so it has to exist
  // before the first call.
  platform::ScriptedPlatform ui;
  EXPECT_EQ(MakeRecord("1.00/2.00", "  漏道路名称。", "张三", "2026/12/12"),
            "  漏道路名称。/1.00/2.00/2026/12/12/张三");
  struct Case {
    const char *label, *remark, *checker, *message;
  } refused[] = {{"", "x", "y", "请选择点位"},
                 {"1/2", "   ", "y", "检查内容为空！"},
                 {"1/2", "缺/路中高程", "y", "检查内容中不能有“/”，请改用其他符号。"},
                 {"1/2", "x", " ", "检查者没填写！"}};
  // Each row breaks one rule and satisfies the others, so the message shown can come from that
  // rule alone. Blanks count as empty for both the remark and the checker.
  for (const Case& c : refused) {
    EXPECT_FALSE(MakeRecord(c.label, c.remark, c.checker, "d"));
    EXPECT_EQ(ui.boxes.shown.back().text, c.message);
    EXPECT_EQ(ui.boxes.shown.back().icon, platform::Icon::Critical);
  }
  // A "/" in the remark of an older file shifts the fields; one in the
  // date does not.
  EXPECT_EQ(RemarkOf("  缺/路中高程/1.00/2.00/d/c"), "缺");
  // The second field here is "路中高程", which is no number, so the result is nothing rather than 0.
  EXPECT_EQ(RecordX("缺/路中高程/1.00/2.00/d/c"), std::nullopt);
  EXPECT_EQ(RecordY("缺路中高程/1.00/2.00/2026/12/12/c"), 2.0);
  EXPECT_EQ(RemarkOf(""), "");
}

// Drives the window by calling its handlers directly. Answers and dialog results must be queued
// before the handler that asks for them, because the handler takes them while it runs.
class RecorderTest : public InspectionTest {
 protected:
  // A QWidget needs a running QApplication, so that comes first; the window is made last, once the
  // base fixture is ready.
  void SetUp() override {
    testsupport::EnsureQtApp();
    InspectionTest::SetUp();
    w = new ZLJC;
  }
  // The window goes first, while the drawing and the scripted services of the base fixture still
  // stand.
  void TearDown() override {
    delete w;
    InspectionTest::TearDown();
  }
  // Adds one record by the inspector's own path: pick, type, add. A fresh pick is needed per
  // record since a successful add empties the label. The offsets are turned into drawing
  // coordinates by At, so 12.3456 becomes 500012.35 in the record.
  void Record(double dx, double dy, const std::string& remark) {
    if (w->Text2()->text().isEmpty()) w->Text2()->setText("c");
    user.Queue(Answer::AtPoint(At(dx, dy)));
    w->Command1_Click();
    w->Text1()->setText(QString::fromStdString(remark));
    w->Command2_Click();
  }
  std::string Text3() const { return w->Text3()->toPlainText().toStdString(); }
  void Select(int row) { w->List1()->setCurrentRow(row); }

  ZLJC* w = nullptr;
};

TEST_F(RecorderTest, StartsEmptyAndAddsRecordsAtPickedPoints) {
  EXPECT_EQ(w->windowTitle().toStdString(), "质量检查");
  EXPECT_TRUE(w->PointDue());
  // No point has been picked yet, so the add is refused and the list stays empty; the single
  // record counted further down depends on that.
  w->Command2_Click();
  EXPECT_EQ(ui.boxes.shown.back().text, "请选择点位");

  user.Queue(Answer::AtPoint(At(12.3456, 6.7)));
  w->Command1_Click();
  EXPECT_THAT(Prompts(), ElementsAre("\r\n图幅内点:"));
  EXPECT_EQ(w->Label1()->text().toStdString(), "500012.35/2500006.70");
  EXPECT_FALSE(w->PointDue());

  w->Text1()->setText(QString::fromUtf8("  漏道路名称。"));
  w->Text2()->setText(QString::fromUtf8("张三"));
  w->Command2_Click();
  ASSERT_EQ(w->Records().size(), 1u);
  EXPECT_EQ(w->Records()[0], "  漏道路名称。/500012.35/2500006.70/" + TodayShort() + "/张三");
  // Label and remark are emptied after an add, so the next record cannot silently take over the
  // old point.
  EXPECT_TRUE(w->Label1()->text().isEmpty());
  EXPECT_TRUE(w->Text1()->text().isEmpty());
  EXPECT_TRUE(w->PointDue());

  // A cancelled pick keeps the label but the button still turns.
  user.Queue(Answer::EscKey());
  // PointDue follows the button and not the label: it turns false although no point was obtained.
  // What MakeRecord checks is the label, and an empty one is refused with "请选择点位".
  w->Command1_Click();
  EXPECT_TRUE(w->Label1()->text().isEmpty());
  EXPECT_FALSE(w->PointDue());
}

TEST_F(RecorderTest, SaveAsksOnceThenOverwrites) {
  w->Text2()->setText("c");
  // An empty list is turned away before a file name is asked for; the count of one save request
  // below includes this click.
  w->Command3_Click();
  EXPECT_EQ(ui.boxes.shown.back().text, "无数据，不能保存。");

  Record(1, 2, "高程点密度不够。");
  std::filesystem::create_directories(ui.Native("D:\\检查"));
  ui.files.QueueSave("D:\\检查\\记录.txt");
  w->Command3_Click();
  EXPECT_EQ(ui.files.saveRequests.at(0).title, "保存文件的路径及文件名...");
  // The caption doubles as the memory of the current file, so a changed title changes where the
  // next save goes.
  EXPECT_EQ(w->windowTitle().toStdString(), "D:\\检查\\记录.txt");
  EXPECT_EQ(w->Label3()->text().toStdString(), "保存成功。");
  EXPECT_EQ(Bytes("D:\\检查\\记录.txt"), GbkLines(w->Records()));

  // The caption names the file now: no dialog (none is scripted).
  Record(3, 4, "漏地类界");
  w->Command3_Click();
  // The second save writes the whole list again, both records, and does not append the new one.
  EXPECT_EQ(Bytes("D:\\检查\\记录.txt"), GbkLines(w->Records()));
  EXPECT_EQ(ui.files.saveRequests.size(), 1u);

  // Clearing forgets the file but keeps the texts.
  w->Text1()->setText("x");
  w->Command5_Click();
  EXPECT_TRUE(w->Records().empty());
  // This is the caption under which the first save had to ask for a name.
  EXPECT_EQ(w->windowTitle().toStdString(), "质量检查");
  EXPECT_EQ(w->Text1()->text().toStdString(), "x");
  EXPECT_EQ(w->Text2()->text().toStdString(), "c");
}

// Key 13 runs the add and then the save, and a refused add does not stop the save. With no point
// and an empty list that gives two boxes, in this order.
TEST_F(RecorderTest, EnterInAnEmptyRemarkRefusesThenTriesToSave) {
  w->Text1_KeyPress(13);
  ASSERT_EQ(ui.boxes.shown.size(), 2u);
  EXPECT_EQ(ui.boxes.shown[0].text, "请选择点位");
  EXPECT_EQ(ui.boxes.shown[1].text, "无数据，不能保存。");
}

TEST_F(RecorderTest, ARemarkWithASlashIsRefusedAndTheListKeepsReadingBack) {
  Record(1, 2, "1/500比例尺");
  EXPECT_EQ(ui.boxes.shown.back().text, "检查内容中不能有“/”，请改用其他符号。");
  EXPECT_TRUE(w->Records().empty());
  EXPECT_EQ(w->Text1()->text().toStdString(), "1/500比例尺");  // kept for mending
  w->Text1()->setText(QString::fromUtf8("1比500比例尺"));
  // No second pick is needed: the refusal left the label standing along with the remark, so
  // correcting the text is enough.
  w->Command2_Click();
  ASSERT_EQ(w->Records().size(), 1u);
  EXPECT_EQ(RemarkOf(w->Records()[0]), "1比500比例尺");
  // The coordinates come back exactly because At(1, 2) has no digits beyond the two decimals a
  // record keeps.
  EXPECT_EQ(RecordX(w->Records()[0]), At(1, 2).x);
  EXPECT_EQ(RecordY(w->Records()[0]), At(1, 2).y);
}

TEST_F(RecorderTest, BytesOfLinesLeftAloneAreSavedAsTheyWere) {
  // Bytes that are no GBK, a line ended by LF alone, a last line without
  // an end: opened and saved, the file is unchanged.
  const std::string gbkYi = platform::EncodeGbk("乙");
  // Decoding such bytes to text loses them, so a save that encoded the displayed records again
  // would alter the file. The list therefore carries the raw bytes of a line beside its text.
  const std::string original = "a\x80\xff/1/2/d/c\r\n" + gbkYi + "/3/4/d/c\n\n末\xfe/5/6/d/c";
  WriteBytes("D:\\检查\\旧.txt", original);
  ui.files.QueueOpen({"D:\\检查\\旧.txt"});
  w->Command4_Click();
  // The four records are the "a" line, the "乙" line, the empty line made by the second LF, and the
  // unended last line.
  ASSERT_EQ(w->Records().size(), 4u);
  EXPECT_EQ(w->Records()[1], "乙/3/4/d/c");
  w->Command3_Click();
  EXPECT_EQ(Bytes("D:\\检查\\旧.txt"), original);

  // A record added: the old bytes stay, the new line follows in GBK.
  Record(1, 2, "漏地类界");
  w->Command3_Click();
  // The old last line had no end, so CR LF is put in before the new record; without it the two
  // would run together.
  EXPECT_EQ(Bytes("D:\\检查\\旧.txt"), original + "\r\n" + GbkLines({w->Records().back()}));

  // A record deleted: the others keep their bytes.
  Select(1);
  w->List1_MouseDown(2);
  w->Command3_Click();
  // Deleting row 1 takes the "乙" line together with its own LF. The LF that remains after the
  // first CR LF is the blank record, which still counts as a line.
  EXPECT_EQ(Bytes("D:\\检查\\旧.txt"), "a\x80\xff/1/2/d/c\r\n\n末\xfe/5/6/d/c\r\n" + GbkLines({w->Records().back()}));
}

// The byte order mark is dropped from the first record's text but stays in its bytes, as does the
// CR LF. Joining the bytes of the records thus gives the file back, while the remark starts at its
// first real character.
TEST(RemarkFileTest, Utf8FilesStayUtf8) {
  const std::string original = "\xEF\xBB\xBF漏道路名称。/1/2/d/c\r\n";
  const RemarkFile file = ReadRemarkBytes(original);
  EXPECT_TRUE(file.utf8);
  ASSERT_EQ(file.records.size(), 1u);
  EXPECT_EQ(file.records[0], "漏道路名称。/1/2/d/c");
  EXPECT_EQ(file.bytes[0], original);
  const RemarkFile gbk = ReadRemarkBytes(platform::EncodeGbk("漏道路名称。/1/2/d/c") + "\r\n");
  EXPECT_FALSE(gbk.utf8);
  EXPECT_EQ(gbk.records.at(0), "漏道路名称。/1/2/d/c");
}

TEST_F(RecorderTest, OpenListsEveryLineAndCancelKeepsTheList) {
  WriteFile("D:\\r.txt", {"a/1/2/d/c", "", "b/3/4/d/c"});
  ui.files.QueueOpen({"D:\\r.txt"});
  w->Command4_Click();
  // The blank line is listed as a record of its own, so row numbers match line numbers in the
  // file.
  EXPECT_THAT(w->Records(), ElementsAre("a/1/2/d/c", "", "b/3/4/d/c"));
  EXPECT_EQ(w->windowTitle().toStdString(), "D:\\r.txt");
  ui.files.QueueOpenCancel();
  w->Command4_Click();
  EXPECT_EQ(w->Records().size(), 3u);
  EXPECT_EQ(w->windowTitle().toStdString(), "D:\\r.txt");

  // Left button shows the trimmed remark; right deletes the selected one.
  Select(2);
  w->List1_MouseDown(1);
  EXPECT_EQ(Text3(), "b");
  w->List1_MouseDown(2);
  EXPECT_THAT(w->Records(), ElementsAre("a/1/2/d/c", ""));
  w->List1()->clearSelection();
  // clearSelection drops the highlight but not the list's current row, so a deletion that went by
  // the current row would remove a record here.
  w->List1_MouseDown(2);
  EXPECT_EQ(w->Records().size(), 2u);
}

// The two timers take turns: a tick recolours the circle named by Tag, stops its own timer and
// starts the other. The test calls the ticks itself instead of waiting 200 ms for them.
TEST_F(RecorderTest, DoubleClickDrawsTheMarkerAndBlinks) {
  Record(10, 20, "漏道路名称。");
  Select(0);
  w->List1_DblClick();
  const auto circles = All("AcDbCircle");
  ASSERT_EQ(circles.size(), 1u);
  // The centre is read back from the text of the record, 500010.00/2500020.00.
  EXPECT_EQ(circles[0]->Center(), At(10, 20));
  EXPECT_EQ(circles[0]->Radius(), 1.0);
  EXPECT_EQ(circles[0]->Layer(), "0err");
  EXPECT_EQ(circles[0]->Color(), 2);
  EXPECT_EQ(w->Tag(), circles[0]->Handle());
  EXPECT_TRUE(w->Timer1()->isActive());
  EXPECT_EQ(w->Timer1()->interval(), 200);

  w->Timer1_Timer();
  EXPECT_EQ(Fresh(circles[0])->Color(), 1);
  EXPECT_FALSE(w->Timer1()->isActive());
  EXPECT_TRUE(w->Timer2()->isActive());
  w->Timer2_Timer();
  EXPECT_EQ(Fresh(circles[0])->Color(), 7);
  EXPECT_TRUE(w->Timer1()->isActive());

  // Nothing selected: the drawing origin; the blink moves to the new circle.
  w->List1()->clearSelection();
  w->List1_DblClick();
  const auto after = All("AcDbCircle");
  ASSERT_EQ(after.size(), 2u);
  // This is the true origin of the drawing, not At(0, 0), which lies at 500000/2500000.
  EXPECT_EQ(after[1]->Center(), (host::Point3{0, 0, 0}));
  w->Timer1_Timer();
  // Tag now holds the new handle, so the first circle stays in the drawing with the colour of its
  // last tick, 7.
  EXPECT_EQ(Fresh(after[0])->Color(), 7);
  EXPECT_EQ(Fresh(after[1])->Color(), 1);

  // An erased circle: the blink goes on without effect.
  Fresh(after[1])->Delete();
  w->Timer2_Timer();
  EXPECT_TRUE(w->Timer1()->isActive());
}

TEST_F(RecorderTest, PlotDrawsEveryRecordAndMakesTheFileCurrent) {
  WriteFile("D:\\plot.txt", {"  漏道路名称。/500010.00/2500010.00/d/c", "", "高程/500020/2500030/d/c"});
  // The file to plot is named through the save dialog although it is read, hence QueueSave for a
  // file that already exists.
  ui.files.QueueSave("D:\\plot.txt");
  w->Command6_Click();

  const auto circles = All("AcDbCircle");
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[1]->Center(), At(10, 10));  // the blank line: the point before
  EXPECT_EQ(circles[2]->Center(), At(20, 30));
  EXPECT_EQ(circles[0]->Radius(), 0.5);
  EXPECT_EQ(circles[0]->Color(), 1);
  EXPECT_EQ(circles[0]->Layer(), "0err");
  const auto texts = All("AcDbText");
  // Three lines give three circles and three polylines but two texts: the blank line has a
  // position, carried over from the line before, and nothing to write.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->TextString(), "漏道路名称。");
  EXPECT_EQ(texts[0]->Height(), 0.5);
  EXPECT_EQ(texts[0]->Color(), 2);
  EXPECT_EQ(All("AcDb2dPolyline").size(), 3u);
  EXPECT_EQ(w->windowTitle().toStdString(), "D:\\plot.txt");
  EXPECT_EQ(w->Records().size(), 3u);

  ui.files.QueueSaveCancel();
  // A cancelled plot says so in a box, whereas a cancelled open leaves the list as it was.
  w->Command6_Click();
  EXPECT_EQ(ui.boxes.shown.back().text, "任务取消！");
}

TEST_F(RecorderTest, ResizingFollowsTheLayoutRule) {
  using shell::PixelsToTwips;
  using shell::TwipsToPixels;
  const int menu = w->MenuBar()->height();
  const int clientPx = 600, widthPx = 400;
  w->resize(widthPx, menu + clientPx);
  // Qt holds back the resize event of a widget that is not shown, so the layout is called by hand.
  w->Form_Resize();
  // Outer size: the client's and the tool window's frame.
  const int h = PixelsToTwips(clientPx) + 290, wd = PixelsToTwips(widthPx) + 110;
  // The list gets what is left after 900 twips above and 1500 below. At 15 twips to the pixel, 600
  // pixels are 9000 twips, h is 9290 and the list is 6890 high.
  EXPECT_EQ(w->List1()->height(), TwipsToPixels(h - 900 - 1500));
  EXPECT_EQ(w->List1()->width(), TwipsToPixels(wd - 120 - 200));
  EXPECT_EQ(w->Text3()->y(), TwipsToPixels(h - 1600));
  EXPECT_EQ(w->Text3()->width(), TwipsToPixels(wd - 310));
  for (const char* b : {"Command2", "Command3", "Command4", "Command5", "Command6"})
    EXPECT_EQ(w->Button(b)->y(), TwipsToPixels(h - 1100)) << b;
  EXPECT_EQ(w->Text1()->width(), TwipsToPixels(wd - 1040));
  // These two tops are fixed distances and do not move with the height.
  EXPECT_EQ(w->List1()->y(), TwipsToPixels(900));
  EXPECT_EQ(w->Label1()->y(), TwipsToPixels(6450));
}

TEST_F(RecorderTest, StockRemarkReplacesTheRemark) {
  w->Text1()->setText("old");
  QAction* item = nullptr;
  // The stock items share one object name; the number in data() tells them apart.
  for (QAction* a : w->MenuBar()->findChildren<QAction*>("zljc_dlss_err"))
    if (a->data().toInt() == 3) item = a;
  ASSERT_NE(item, nullptr);
  // Triggering the action, rather than calling StockRemark_Click, also tests that the menu is
  // connected.
  item->trigger();
  EXPECT_EQ(w->Text1()->text().toStdString(), "漏道路名称。");
}

TEST_F(RecorderTest, WithoutCadTheDrawingActionsShowTheConnectMessage) {
  server.Stop();
  w->Command1_Click();
  EXPECT_EQ(ui.boxes.shown.back().title, "提示");
  // Without a connection the button stays red, unlike after a cancelled pick.
  EXPECT_TRUE(w->PointDue());
}

TEST(InspectionRegistrationTest, EveryControlNameIsRegistered) {
  // The last test registers again in the same process, so registration has to bear being repeated.
  RegisterInspectionCommands();
  for (const char* name : {"FCK_STSZ_chulipingmin", "FCK_STSZ_tongjipinmian", "FCK_STSZ_shujufenfu",
                           "FCK_STSZ_gaochengtongjirengong", "FCK_STSZ_gaochengtongjizhidong"})
    EXPECT_TRUE(shell::CommandRegistry::Instance().Has(name)) << name;
  EXPECT_TRUE(shell::DialogRegistry::Instance().Has("ZLJC"));
}

TEST_F(RecorderTest, ButtonCommandsActOnTheLoadedWindow) {
  RegisterInspectionCommands();
  WriteFile("D:\\r.txt", {"a/1/2/d/c"});
  ui.files.QueueOpen({"D:\\r.txt"});
  // The command works on the window kept by the registry, not on w. That window is closed at the
  // end because the fixture deletes just its own.
  ASSERT_TRUE(shell::CommandRegistry::Instance().Run("ZLJC_Command4"));
  auto* loaded = qobject_cast<ZLJC*>(shell::DialogRegistry::Instance().Loaded("ZLJC"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_THAT(loaded->Records(), ElementsAre("a/1/2/d/c"));
  loaded->close();
}

}  // namespace
}  // namespace dravik::inspection
