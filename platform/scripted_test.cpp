#include "platform/scripted.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "platform/text_file.h"
#include "testsupport/reproducible_date.h"

namespace dravik::platform {
namespace {

using ::testing::ElementsAre;

// The opening check fails if services are already installed in this process. The nested blocks
// then show that the end of an inner platform puts the outer one back, and that the end of the
// outer one leaves none.
TEST(PlatformServices, NoServicesInstalledIsAProgrammingError) {
  ASSERT_FALSE(HasCurrent());
  EXPECT_THROW(Current(), std::logic_error);
  {
    ScriptedPlatform ui;
    // Comparing addresses shows that Current() points at the platform's own member, not a copy, so
    // answers queued on ui.boxes reach the code under test.
    EXPECT_EQ(Current().boxes.get(), &ui.boxes);
    {
      ScriptedPlatform inner;
      EXPECT_EQ(Current().boxes.get(), &inner.boxes);
    }
    EXPECT_EQ(Current().boxes.get(), &ui.boxes);
  }
  EXPECT_FALSE(HasCurrent());
}

TEST(ScriptedBoxes, AnswersFromTheQueueAndRecordsEveryBox) {
  ScriptedPlatform ui;
  // The queued No passes over the first box: one with only an OK button answers itself and takes
  // nothing from the queue, so No is still there for the YesNo box.
  ui.boxes.Queue(Answer::No);
  EXPECT_EQ(MsgBox("没有留言信息！", Icon::Critical, Buttons::Ok, "提示"), Answer::Ok);
  EXPECT_EQ(MsgBox("是否确定？", Icon::Exclamation, Buttons::YesNo, "提示"), Answer::No);
  // With no title given the transcript shows "Dravik", and the line break in the text is written
  // out as \r\n so that one box stays one line.
  EXPECT_EQ(MsgBox("结果:1\r\n2"), Answer::Ok);
  EXPECT_THAT(ui.transcript.Lines(), ElementsAre("[MsgBox] 提示 | Critical OK | 没有留言信息！ -> OK",
                                                 "[MsgBox] 提示 | Exclamation YesNo | 是否确定？ -> No",
                                                 "[MsgBox] Dravik | NoIcon OK | 结果:1\\r\\n2 -> OK"));
  // An ASSERT, because the next line indexes the second element and must not run on a shorter
  // list.
  ASSERT_EQ(ui.boxes.shown.size(), 3u);
  EXPECT_EQ(ui.boxes.shown[1].buttons, Buttons::YesNo);
}

TEST(ScriptedBoxes, AQuestionWithoutAScriptedAnswerStopsTheTest) {
  ScriptedPlatform ui;
  EXPECT_THROW(MsgBox("继续？", Icon::Question, Buttons::YesNo), ScriptError);
  // The first throw came from an empty queue; this one comes from an answer that a YesNo box has
  // no button for.
  ui.boxes.Queue(Answer::Ok);
  EXPECT_THROW(MsgBox("继续？", Icon::Question, Buttons::YesNo), ScriptError);
}

TEST(ScriptedPlatform, CancelUnansweredClosesWhatNoAnswerIsLeftFor) {
  ScriptedPlatform ui;
  ui.CancelUnanswered();
  EXPECT_EQ(MsgBox("继续？", Icon::Question, Buttons::YesNo, "提问"), Answer::No);
  EXPECT_EQ(MsgBox("保存？", Icon::Question, Buttons::YesNoCancel, "提问"), Answer::Cancel);
  EXPECT_EQ(MsgBox("覆盖？", Icon::Question, Buttons::OkCancel, "提问"), Answer::Cancel);
  // Cancelling gives nullopt, not the default text "500", so a caller can't mistake it for an
  // accepted default.
  EXPECT_EQ(ui.inputs.Ask({"比例尺:", "", "500"}), std::nullopt);
  EXPECT_TRUE(ui.files.OpenFiles({"选择文件", {}, false, ""}).empty());
  EXPECT_EQ(ui.files.SaveFile({"保存", {}, "", false}), std::nullopt);
  EXPECT_EQ(ui.files.BrowseFolder("选择目录"), std::nullopt);
  EXPECT_THAT(ui.transcript.Lines(),
              ElementsAre("[MsgBox] 提问 | Question YesNo | 继续？ -> No (no answer scripted)",
                          "[MsgBox] 提问 | Question YesNoCancel | 保存？ -> Cancel (no answer scripted)",
                          "[MsgBox] 提问 | Question OKCancel | 覆盖？ -> Cancel (no answer scripted)",
                          "[InputBox] Dravik | 比例尺: | 500 -> (cancel) (no answer scripted)",
                          "[OpenDialog] 选择文件 |  -> (cancel) (no answer scripted)",
                          "[SaveDialog] 保存 |  -> (cancel) (no answer scripted)",
                          "[FolderBrowser] 选择目录 -> (cancel) (no answer scripted)"));
  // Answers still queued are taken first, and can be counted and dropped.
  ui.boxes.Queue(Answer::Yes);
  ui.inputs.Type("1000");
  // Polls are counted from the platform's creation, so adding to polls() places the press at the
  // second poll from here, still to come and therefore pending.
  ui.keys.PressEscAtPoll(ui.keys.polls() + 2);
  // One box answer, one typed text and one key press make 3.
  EXPECT_EQ(ui.Pending(), 3u);
  EXPECT_EQ(MsgBox("继续？", Icon::Question, Buttons::YesNo), Answer::Yes);
  // The Yes was consumed above; this discards the other two. The input box that follows is
  // therefore cancelled instead of receiving "1000".
  ui.DropPending();
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(ui.inputs.Ask({"比例尺:", "", "500"}), std::nullopt);
}

TEST(ScriptedInputs, TypedTextOrCancel) {
  ScriptedPlatform ui;
  ui.inputs.Type("2");
  ui.inputs.Cancel();
  EXPECT_EQ(InputBox("请输入文件格式:", "选择格式1-3", "1"), "2");
  // InputBox turns a cancel into "", the same as an empty entry; only the transcript line below
  // tells them apart.
  EXPECT_EQ(InputBox("半径:"), "");
  // Both scripted inputs are used up and CancelUnanswered was not called, so a third box throws.
  EXPECT_THROW(InputBox("again"), ScriptError);
  EXPECT_EQ(ui.transcript.Lines()[0], "[InputBox] 选择格式1-3 | 请输入文件格式: | 1 -> 2");
  EXPECT_EQ(ui.transcript.Lines()[1], "[InputBox] Dravik | 半径: |  -> (cancel)");
}

TEST(ScriptedFiles, ASaveDialogForExistingFilesRefusesAMissingName) {
  ScriptedPlatform ui;
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // dialog looks for it.
  std::ofstream(ui.paths.ForWriting("d:\\list.txt")) << "x";
  ui.files.QueueSave("d:\\missing.txt");
  ui.files.QueueSave("D:\\LIST.TXT");
  // The final true admits only existing files. A single call consumes both queued names: the
  // missing one is refused and logged, then the next is tried. That one matches list.txt despite
  // its case and is returned as it was queued.
  const auto chosen = ui.files.SaveFile({"保存", {{"文本文件", "*.TXT"}}, "", true});
  EXPECT_EQ(chosen, "D:\\LIST.TXT");
  EXPECT_THAT(
      ui.transcript.Lines(),
      ElementsAre(
          "[SaveDialog] 保存 | 文本文件 (*.TXT) | existing files only -> refused (file not found): d:\\missing.txt",
          "[SaveDialog] 保存 | 文本文件 (*.TXT) | existing files only -> D:\\LIST.TXT"));
}

TEST(ScriptedKeys, EscIsSeenOnceAtTheScriptedPoll) {
  ScriptedPlatform ui;
  // Polls count from 1, so the third call to IsDown sees the key and the fourth no longer does,
  // without any release.
  ui.keys.PressEscAtPoll(3);
  std::vector<bool> polls;
  for (int i = 0; i < 4; ++i) polls.push_back(Current().keys->IsDown(kVkEscape));
  EXPECT_THAT(polls, ElementsAre(false, false, true, false));
  // Held down: down at every poll until released.
  ui.keys.NotePress(kVkEscape);
  EXPECT_TRUE(Current().keys->IsDown(kVkEscape));
  EXPECT_TRUE(Current().keys->IsDown(kVkEscape));
  ui.keys.NoteRelease(kVkEscape);
  EXPECT_FALSE(Current().keys->IsDown(kVkEscape));
}

TEST(PlatformShell, NotepadShowsTheReportAndTheBrowserGetsTheAddress) {
  ScriptedPlatform ui;
  // The file has to exist first, since the launcher records its text, including the CR LF that
  // ends the line.
  ASSERT_TRUE(WriteTextLines(ui.paths.ForWriting("d:\\watch.txt"), {"界址点,1"}));
  EXPECT_TRUE(Shell("notepad.exe d:\\watch.txt"));
  EXPECT_TRUE(Shell("NOTEPAD.EXE D:\\WATCH.TXT"));
  EXPECT_TRUE(Shell("C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE http://example.invalid/dravik"));
  // A program other than the text viewer or the browser is not started, and the false return says
  // so.
  EXPECT_FALSE(Shell("calc.exe"));
  ASSERT_EQ(ui.launcher.texts.size(), 2u);
  EXPECT_EQ(ui.launcher.texts[0].text, "界址点,1\r\n");
  // The upper-case command resolves to the same native file as the lower-case path it was written
  // under.
  EXPECT_EQ(ui.launcher.texts[1].file, ui.Native("d:\\watch.txt"));
  EXPECT_THAT(ui.launcher.urls, ElementsAre("http://example.invalid/dravik"));
  EXPECT_EQ(ui.transcript.Lines()[0], "[Notepad] D:\\watch.txt");
}

TEST(ScriptedSpreadsheet, AnAddedSheetIsNamedAndStartsEmptyAtA1) {
  const testsupport::ReproducibleDate date;  // the name's time
  ScriptedPlatform ui;
  // A leftover cell and an active row of 4 make the checks below meaningful: AddSheet has to clear
  // the cells and move the active cell back to row 1, column 1.
  ui.spreadsheet.cells[{4, 4}] = 1.0;
  ui.spreadsheet.activeRow = 4;
  auto sheet = Current().spreadsheet->AddSheet(false, "高程统计");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(ui.spreadsheet.cells.empty());
  EXPECT_EQ(sheet->ActiveRow(), 1);
  EXPECT_EQ(sheet->ActiveColumn(), 1);
  EXPECT_THAT(ui.spreadsheet.sheetTitles, ElementsAre("高程统计 12-12 15.53.20"));
  EXPECT_EQ(ui.transcript.Lines().back(), "[Spreadsheet] new sheet 高程统计 12-12 15.53.20");
  // Without a workbook AddSheet returns null and the count stays at the one sheet added before.
  ui.spreadsheet.hasWorkbook = false;
  EXPECT_EQ(Current().spreadsheet->AddSheet(false, "高程统计"), nullptr);
  EXPECT_EQ(ui.spreadsheet.sheetsAdded, 1);
}

TEST(ScriptedSpreadsheet, NoProgramNoSheetOrTheActiveSheetFromItsActiveCell) {
  ScriptedPlatform ui;
  ui.spreadsheet.running = false;
  EXPECT_EQ(Current().spreadsheet->ActiveSheet(), nullptr);
  // Started by the command: a program without a workbook.
  EXPECT_EQ(Current().spreadsheet->ActiveSheet(true), nullptr);
  EXPECT_TRUE(ui.spreadsheet.started);
  // Starting the program gave no sheet because no workbook was open. With one set, the plain
  // ActiveSheet() succeeds, as the program is now running.
  ui.spreadsheet.hasWorkbook = true;
  ui.spreadsheet.activeRow = 5;
  ui.spreadsheet.activeColumn = 2;
  auto sheet = Current().spreadsheet->ActiveSheet();
  ASSERT_NE(sheet, nullptr);
  sheet->SetCell(sheet->ActiveRow(), sheet->ActiveColumn(), std::string("0.00-0.20"));
  // Writing a cell does not move the active one, so column 2 + 1 lands in (5, 3), beside the text
  // in (5, 2).
  sheet->SetCell(sheet->ActiveRow(), sheet->ActiveColumn() + 1, 12.5);
  EXPECT_TRUE(sheet->Finish());
  // std::get throws if the cell holds the other type, so this also checks that "0.00-0.20" stayed
  // text.
  EXPECT_EQ(std::get<std::string>(ui.spreadsheet.cells.at({5, 2})), "0.00-0.20");
  EXPECT_EQ(std::get<double>(ui.spreadsheet.cells.at({5, 3})), 12.5);
  EXPECT_EQ(ui.transcript.Lines().back(), "[Spreadsheet] 2 cells written");
}

// A workbook write that fails is told as such, never as cells written.
TEST(ScriptedSpreadsheet, AWorkbookThatCannotBeWrittenWritesNothing) {
  ScriptedPlatform ui;
  ui.spreadsheet.workbookFile = ui.paths.root();  // a folder
  // Adding the sheet still succeeds; the unusable workbook path only shows when Finish writes.
  auto sheet = Current().spreadsheet->AddSheet(false, "高程统计");
  ASSERT_NE(sheet, nullptr);
  sheet->SetCell(1, 1, 12.5);
  std::string error;
  EXPECT_FALSE(sheet->Finish(&error));
  EXPECT_NE(error.find("这是一个文件夹，不是文件"), std::string::npos) << error;
  // The same message reaches the caller, the failures list and the transcript.
  EXPECT_EQ(ui.spreadsheet.failures, std::vector<std::string>{error});
  EXPECT_EQ(ui.transcript.Lines().back(), "[Spreadsheet] nothing written: " + error);
}

TEST(Transcript, ControlCharactersAreShownEscaped) {
  EXPECT_EQ(TranscriptText("a\r\nb\tc"), "a\\r\\nb\tc");
  // The explicit length 20 keeps the text from ending at the embedded NUL: 8 + 1 + 9 characters,
  // then two control bytes.
  EXPECT_EQ(TranscriptText(std::string("MAPcheck\0_Command3\x1B\x7F", 20)), "MAPcheck\\x00_Command3\\x1B\\x7F");
  EXPECT_EQ(TranscriptText("宗地 界址点"), "宗地 界址点");
}

// What reorders or recolours a terminal besides the C0 controls: the C1
// controls as characters and as lone bytes, the bidirectional overrides
// and isolates, and any byte of no well-formed UTF-8 character.  Text
// escaped once is left as it is.
TEST(Transcript, C1ControlsBidiOrdersAndBrokenUtf8AreShownEscaped) {
  // Some literals are split because a hex escape takes every hex digit that follows: "\x9B31"
  // would be read as one escape.
  const std::pair<std::string, std::string> cases[] = {
      {"a\xC2\x9B"
       "31mb",
       "a\\u009B31mb"},  // CSI as a character
      {"a\x9B"
       "31m",
       "a\\x9B31m"},                                               // CSI as a lone byte
      {"\xC2\x80|\xC2\x9F|\xC2\xA0", "\\u0080|\\u009F|\xC2\xA0"},  // C1's ends; NBSP is text
      {"甲\u202E乙", "甲\\u202E乙"},                               // right-to-left override
      {"\u202A\u202D\u2066\u2069", "\\u202A\\u202D\\u2066\\u2069"},
      {"\u2029\u206A", "\u2029\u206A"},              // just outside the ranges
      {"junk\xBF", "junk\\xBF"},                     // a stray continuation byte
      {"\xE5\xAE", "\\xE5\\xAE"},                    // a character cut short
      {"\xC0\xAF", "\\xC0\\xAF"},                    // an overlong '/'
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},      // four bytes, well formed
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(TranscriptText(text), shown) << text;
    // Escaping the result again must change nothing, so the backslashes it adds are not themselves
    // escaped.
    EXPECT_EQ(TranscriptText(TranscriptText(text)), shown) << text;
  }
}

TEST(ScriptedMail, RecordsTheMessageAndFailsWhenTold) {
  ScriptedPlatform ui;
  MailConfig config;
  config.sender = "a@example.invalid";
  config.recipient = "b@example.invalid";
  ui.mail.FailNext("no network");
  EXPECT_FALSE(Current().mail->Send(config, {"用户留言-Dravik", "你好"}).sent);
  EXPECT_TRUE(Current().mail->Send(config, {"用户留言-Dravik", "你好"}).sent);
  // The failed message is recorded too, so index 1 is the second, successful one.
  ASSERT_EQ(ui.mail.sent.size(), 2u);
  EXPECT_EQ(ui.mail.sent[1].message.body, "你好");
}

}  // namespace
}  // namespace dravik::platform
