#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "app/runner.h"
#include "app/runner_testutil.h"
#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"
#include "platform/services.h"
#include "platform/terminal_text.h"
#include "platform/text_encoding.h"
#include "shell/commands.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "testsupport/files.h"
#include "testsupport/reproducible_date.h"

namespace dravik::app {
namespace {

namespace fs = std::filesystem;
using testing::RunnerTest;

class RunnerCommandsTest : public RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    auto& registry = shell::CommandRegistry::Instance();
    if (registry.Has("test_put_text")) return;
    // A command that asks for a point and a text and writes the text there.
    registry.Register("test_put_text", [](int) {
      if (!host::ConnectPreamble()) return;
      auto doc = host::AcadApp()->ActiveDocument();
      auto p = doc->Utility().GetPoint(std::nullopt, "指定点:");
      auto t = doc->Utility().GetString(true, "注记内容:");
      doc->ModelSpace()->AddText(t, p, 2.0);
    });
    // A command with a fault of its own: an exception no handler expects.
    registry.Register("test_faulty", [](int) { throw std::out_of_range("vector::at"); });
    // A command that asks a question, and one that fills the spreadsheet.
    registry.Register("test_ask", [](int) {
      platform::MsgBox("继续吗？", platform::Icon::Question, platform::Buttons::YesNo, "提问");
      platform::MsgBox("保存吗？", platform::Icon::Question, platform::Buttons::YesNoCancel, "提问");
      platform::InputBox("请输入比例尺:", "比例尺", "500");
    });
    // Reads a setting into a box; polls Esc and says at which poll it came.
    registry.Register("test_setting",
                      [](int) { platform::MsgBox("[" + platform::Current().settings->Read("casspath=") + "]"); });
    registry.Register("test_poll_esc", [](int) {
      for (int poll = 1; poll <= 10; ++poll)
        if (platform::Current().keys->IsDown(platform::kVkEscape)) {
          platform::MsgBox("Esc " + std::to_string(poll));
          return;
        }
    });
    // Two commands whose names differ only by case: a session that spells
    // one exactly runs that one.
    registry.Register("test_case", [](int) { platform::MsgBox("小写"); });
    registry.Register("TEST_CASE", [](int) { platform::MsgBox("大写"); });
    registry.Register("test_sheet", [](int) {
      if (auto sheet = platform::Current().spreadsheet->ActiveSheet(false)) {
        sheet->SetCell(1, 1, std::string("有表格"));
        sheet->Finish();
      }
    });
  }
};

TEST_F(RunnerCommandsTest, RunsTheCommandsWithTheirAnswersAndSaves) {
  const auto result = (dir / "out.dxf").string();
  ASSERT_EQ(Run("command test_put_text\npoint 500000 2500000\ntext \" 人民路 \"\n", {.save = result}), 0) << Err();
  // Every answer is echoed after the prompt that took it, as the session wrote it.
  EXPECT_TRUE(Said("? 指定点: -> point 500000 2500000")) << Out();
  EXPECT_TRUE(Said("? 注记内容: -> text \" 人民路 \"")) << Out();
  auto d = cad::readDxfFile(result);
  ASSERT_EQ(d->modelSpace().size(), 1u);
  const auto& text = static_cast<const cad::Text&>(d->modelSpace()[0]);
  EXPECT_EQ(text.text, " 人民路 ");  // quoted: the blanks are typed too
  EXPECT_EQ(text.insertion, (cad::Point3{500000, 2500000, 0}));
}

TEST_F(RunnerCommandsTest, AnswersAStepLeavesDoNotReachTheNext) {
  const auto result = (dir / "out.dxf").string();
  ASSERT_EQ(Run("command test_put_text\npoint 1 2\ntext 甲\ntext 多余\nbox yes\n"
                "command test_put_text\npoint 3 4\ntext 乙\n"
                "command test_ask\n",
                {.save = result}),
            kRunUnanswered)
      << Err();
  EXPECT_TRUE(Said("(剩余 2 个未用的回答)")) << Out();
  // The box answer left by the first command did not answer the question.
  EXPECT_TRUE(Said("[MsgBox] 提问 | Question YesNo | 继续吗？ -> No (no answer scripted)")) << Out();
  auto d = cad::readDxfFile(result);
  ASSERT_EQ(d->modelSpace().size(), 2u);
  EXPECT_EQ(static_cast<const cad::Text&>(d->modelSpace()[1]).text, "乙");
}

// A run that ran out of answers goes on as its user's cancels would take
// it, ends with a status of its own and lists each place at the end of its
// transcript (and on standard error).  A box with only OK needs no answer.
TEST_F(RunnerCommandsTest, UnansweredRequestsAreCancelledAndTheRunGoesOnToItsOwnStatus) {
  ASSERT_EQ(Run("command test_ask\n"
                "command FCK_CASS编图_惯用PGP\n"
                "command FCK_GetfoldernameAt4\n"
                "command test_put_text\n"),
            kRunUnanswered)
      << Err();
  for (const char* line : {
           "[MsgBox] 提问 | Question YesNo | 继续吗？ -> No (no answer scripted)",
           "[MsgBox] 提问 | Question YesNoCancel | 保存吗？ -> Cancel (no answer scripted)",
           "[InputBox] 比例尺 | 请输入比例尺: | 500 -> (cancel) (no answer scripted)",
           "[MsgBox] 提示 | Exclamation OK | 任务取消！ -> OK",
           "[FolderBrowser] 选择驱动器和目录 -> (cancel) (no answer scripted)",
           "? 指定点:",
           "(没有更多回答: ESC)",
       })
    EXPECT_TRUE(Said(line)) << line << "\n" << Out();
  EXPECT_NE(Out().find("[SaveDialog] 保存文件的路径及文件名..."), std::string::npos) << Out();
  const std::string tail = Out().substr(Out().find("(没有回答而取消的询问 6 处:)"));
  EXPECT_EQ(tail,
            "(没有回答而取消的询问 6 处:)\n"
            "  第 1 行 命令 test_ask: [MsgBox] 提问 | Question YesNo | 继续吗？\n"
            "  第 1 行 命令 test_ask: [MsgBox] 提问 | Question YesNoCancel | 保存吗？\n"
            "  第 1 行 命令 test_ask: [InputBox] 比例尺 | 请输入比例尺: | 500\n"
            "  第 2 行 命令 FCK_CASS编图_惯用PGP: [SaveDialog] 保存文件的路径及文件名... | "
            "文本文件 (*.TXT) (*.TXT), 所有文件 (*.*) (*.*) | existing files only\n"
            "  第 3 行 命令 FCK_GetfoldernameAt4: [FolderBrowser] 选择驱动器和目录\n"
            "  第 4 行 命令 test_put_text: ? 指定点:\n")
      << Out();
  EXPECT_NE(Err().find("没有回答: 第 4 行 命令 test_put_text: ? 指定点:"), std::string::npos) << Err();
}

// Explicit answers that cancel are answers: the run is done.
TEST_F(RunnerCommandsTest, EscAndCancelGivenAreAnswers) {
  ASSERT_EQ(Run("command test_ask\nbox no\nbox cancel\ninput-cancel\ncommand test_put_text\nesc\n"), kRunDone)
      << Out() << Err();
  EXPECT_TRUE(Said("? 指定点: -> esc")) << Out();
  EXPECT_EQ(Out().find("没有回答"), std::string::npos) << Out();
}

TEST_F(RunnerCommandsTest, AnExceptionLeavingACommandIsReportedAndTheRunGoesOnToFail) {
  const auto result = (dir / "out.dxf").string();
  EXPECT_EQ(Run("command test_faulty\ncommand test_put_text\npoint 1 2\ntext 后续\n", {.save = result}), 1);
  EXPECT_TRUE(Said("(命令 test_faulty 异常结束: vector::at)")) << Out();
  EXPECT_NE(Err().find("第 1 行: 命令 test_faulty 异常结束: vector::at"), std::string::npos) << Err();
  // The next command ran and the drawing was still saved.
  auto d = cad::readDxfFile(result);
  ASSERT_EQ(d->modelSpace().size(), 1u);
}

TEST_F(RunnerCommandsTest, AFailedSaveStillSavesEveryOpenDrawingAndFailsTheRun) {
  const fs::path all = dir / "all";
  EXPECT_EQ(Run("command test_put_text\npoint 1 2\ntext 留下\n",
                {.save = (dir / "missing" / "folder" / "out.dxf").string(), .saveAll = all.string()}),
            1);
  EXPECT_NE(Err().find("保存失败"), std::string::npos) << Err();
  ASSERT_EQ(std::distance(fs::directory_iterator(all), fs::directory_iterator()), 1) << Out();
  auto d = cad::readDxfFile(fs::directory_iterator(all)->path().string());
  EXPECT_EQ(d->modelSpace().size(), 1u);
}

// A save that failed is the transcript's last line as well as a message on
// standard error, the same text, after every other drawing was saved: a
// script that reads only transcripts finds why the run failed.
TEST_F(RunnerCommandsTest, AFailedSaveIsTheTranscriptsLastLine) {
  const std::string drawing = Write("图.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
  fs::create_directories(dir / "taken.dxf");
  fs::create_directories(dir / "occupied" / "图.dxf");
  const struct {
    RunOptions options;
    fs::path failed;
  } cases[] = {
      {{.save = (dir / "missing" / "out.dxf").string(), .saveAll = (dir / "all").string()},
       dir / "missing" / "out.dxf"},
      {{.save = (dir / "taken.dxf").string()}, dir / "taken.dxf"},
      {{.saveAll = (dir / "occupied").string()}, dir / "occupied" / "图.dxf"},
  };
  for (auto c : cases) {
    c.options.drawing = drawing;
    EXPECT_EQ(Run("command test_put_text\npoint 1 2\ntext 留下\n", c.options), kRunFailed) << Out();
    const std::string last = LastLine();
    EXPECT_EQ(last.rfind("保存失败 " + c.failed.string() + ": ", 0), 0u) << Out();
    EXPECT_NE(Err().find(last + "\n"), std::string::npos) << Err();
  }
}

TEST_F(RunnerCommandsTest, ABoxAnswerTheBoxDoesNotOfferFailsTheStepOnly) {
  EXPECT_EQ(Run("command test_ask\nbox ok\ncommand test_ask\nbox yes\nbox no\ninput 1000\n"), 1);
  EXPECT_NE(Err().find("第 1 行: 命令 test_ask 异常结束"), std::string::npos) << Err();
  EXPECT_TRUE(Said("[MsgBox] 提问 | Question YesNoCancel | 保存吗？ -> No")) << Out();
  EXPECT_TRUE(Said("[InputBox] 比例尺 | 请输入比例尺: | 500 -> 1000")) << Out();
}

TEST_F(RunnerCommandsTest, SpreadsheetNoneReachesOnlyTheNextRequest) {
  const fs::path drives = dir / "drives";
  ASSERT_EQ(Run("command test_sheet\nspreadsheet none\ncommand test_sheet\n", {.drives = drives.string()}), 0) << Err();
  EXPECT_TRUE(Said("[Spreadsheet] not running")) << Out();
  // Without --workbook the workbook lands where the program with a window
  // puts it, and the transcript names it as it stands on this machine.
  EXPECT_TRUE(fs::exists(drives / "D" / "Dravik表格.xlsx"));
  EXPECT_TRUE(
      Said("[Spreadsheet] 1 cells written: D:\\Dravik表格.xlsx: " + (drives / "D" / "Dravik表格.xlsx").string()))
      << Out();
}

TEST_F(RunnerCommandsTest, SettingsStartFromTheFileAndAreNeverWrittenBack) {
  const std::string text = "[参数设定]\ncasspath%3D=D:\\CASS70\n";
  const std::string file = Write("Ruzedore.ini", text);
  ASSERT_EQ(
      Run("command test_setting\nsetting casspath= \" E:\\CASS 2008\"\ncommand test_setting\n", {.settings = file}), 0)
      << Err();
  EXPECT_TRUE(Said("[MsgBox] Dravik | NoIcon OK | [D:\\CASS70] -> OK")) << Out();
  EXPECT_TRUE(Said("[MsgBox] Dravik | NoIcon OK | [ E:\\CASS 2008] -> OK")) << Out();
  EXPECT_EQ(testsupport::ReadBytes(file), text);
}

// Without --settings a run starts from the store the program with a window
// would read, $DRAVIK_CONFIG_DIR/Ruzedore.ini, and leaves it as it was;
// --settings names another file instead.
TEST_F(RunnerCommandsTest, SettingsStartFromTheConfigFolderWithoutAFileOfTheirOwn) {
  const std::string text = "[参数设定]\ncasspath%3D=D:\\CASS2008\n";
  const std::string file = Write("config/Ruzedore.ini", text);
  const std::string other = Write("other.ini", "[参数设定]\ncasspath%3D=E:\\CASS\n");
  const char* before = std::getenv("DRAVIK_CONFIG_DIR");
  const std::string saved = before ? before : "";
  ::setenv("DRAVIK_CONFIG_DIR", (dir / "config").c_str(), 1);
  const int plain = Run("command test_setting\nsetting casspath= 改过\n");
  const std::string plainOut = Out();
  const int named = Run("command test_setting\n", {.settings = other});
  const std::string namedOut = Out();
  if (before)
    ::setenv("DRAVIK_CONFIG_DIR", saved.c_str(), 1);
  else
    ::unsetenv("DRAVIK_CONFIG_DIR");
  ASSERT_EQ(plain, 0) << Err();
  ASSERT_EQ(named, 0) << Err();
  EXPECT_NE(plainOut.find("[MsgBox] Dravik | NoIcon OK | [D:\\CASS2008] -> OK"), std::string::npos) << plainOut;
  EXPECT_NE(namedOut.find("[MsgBox] Dravik | NoIcon OK | [E:\\CASS] -> OK"), std::string::npos) << namedOut;
  EXPECT_EQ(testsupport::ReadBytes(file), text);
}

TEST_F(RunnerCommandsTest, EscAtPollCountsFromTheStartOfItsStep) {
  ASSERT_EQ(Run("command test_poll_esc\nesc-at-poll 3\ncommand test_poll_esc\nesc-at-poll 3\n"), 0) << Err();
  std::size_t seen = 0;
  for (std::size_t at = 0; (at = Out().find("Esc 3 -> OK", at)) != std::string::npos; ++at) ++seen;
  EXPECT_EQ(seen, 2u) << Out();
}

TEST_F(RunnerCommandsTest, BadInputIsReportedAndNothingRuns) {
  const auto result = (dir / "never.dxf").string();
  struct Case {
    std::string session, drawing, settings, expect;
  } cases[] = {
      {Write("a.txt", "command no_such_command\n"), "", "", "未知命令 no_such_command"},
      {Write("b.txt", "command test_put_text\npoint 1\n"), "", "", "第 2 行"},
      {Write("c.txt", "command test_put_text 1e99\n"), "", "", "第 1 行: command 的序号"},
      {Write("d.txt", "show NoSuchForm.Text1\n"), "", "", "未知窗体 NoSuchForm"},
      {(dir / "missing.txt").string(), "", "", "无法读取会话文件"},
      {dir.string(), "", "", "这是一个文件夹"},
      // A NUL inside a name is shown, not printed as nothing.
      {Write("n.txt", std::string("command MAPcheck\0_Command3\n", 27)), "", "", "未知命令 MAPcheck\\x00_Command3"},
      {Write("u.txt", std::string("\xFF\xFE"
                                  "c\0o\0m\0m\0a\0n\0d\0\n\0",
                                  18)),
       "", "", "UTF-16"},
      {Write("r.txt", "command test_put_text\rpoint 1 2\rtext x\r"), "", "", "第 1 行: 行尾只有回车符 (CR)"},
      {Write("e.txt", "command test_put_text\n"), Write("bad.dxf", "0\nLINE\n10\nx\n"), "", "无法打开图形"},
      {Write("f.txt", "command test_put_text\n"), "", (dir / "missing.ini").string(), "无法读取设置文件"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run({.session = c.session, .drawing = c.drawing, .save = result, .settings = c.settings}), 1)
        << c.session;
    EXPECT_NE(Err().find(c.expect), std::string::npos) << Err();
    EXPECT_EQ(Err().find('\0'), std::string::npos) << Err();
    // Refused before anything ran; a drawing that cannot be opened is the
    // transcript's one line too, where a batch reading transcripts looks.
    EXPECT_EQ(Out(), c.drawing.empty() ? "" : Err()) << c.session;
    EXPECT_FALSE(fs::exists(result));
  }
}

// The runner's cases a script meets, each with its exit status and the line
// that says what happened (in the transcript, or on standard error when
// nothing ran).
TEST_F(RunnerCommandsTest, EachCaseEndsWithItsStatusAndSaysWhy) {
  const std::string gbkSettings =
      Write("gbk.ini", platform::EncodeGbk("[参数设定]\r\ncasspath%3D=D:\\测绘\\CASS70\r\n"));
  struct Case {
    const char* name;
    std::string session;
    int status;
    std::string line;  // a whole line of the transcript, or part of standard error
    std::string settings = {};
  } cases[] = {
      {"out of answers at a prompt", "command test_put_text\npoint 1 2\n", kRunUnanswered,
       "  第 1 行 命令 test_put_text: ? 注记内容:"},
      {"out of answers at a box", "command test_ask\nbox yes\n", kRunUnanswered,
       "  第 1 行 命令 test_ask: [MsgBox] 提问 | Question YesNoCancel | 保存吗？"},
      {"out of answers at an input box", "command test_ask\nbox yes\nbox no\n", kRunUnanswered,
       "  第 1 行 命令 test_ask: [InputBox] 比例尺 | 请输入比例尺: | 500"},
      {"explicit esc", "command test_put_text\nesc\n", kRunDone, "? 指定点: -> esc"},
      {"explicit cancel", "command test_ask\nbox no\nbox cancel\ninput-cancel\n", kRunDone,
       "[MsgBox] 提问 | Question YesNoCancel | 保存吗？ -> Cancel"},
      {"every answer echoed", "command test_put_text\npoint 1.5 -2 3\ntext \"\"\n", kRunDone,
       "? 注记内容: -> text \"\""},
      {"GBK session", platform::EncodeGbk("command test_put_text\npoint 1 2\ntext 人民路\n"), kRunFailed,
       "第 3 行: 不是 UTF-8 文字 (可能是 GBK 编码)，请把会话文件存为 UTF-8"},
      {"UTF-16 session",
       std::string("\xFF\xFE"
                   "c\0o\0m\0m\0a\0n\0d\0\n\0",
                   18),
       kRunFailed, "第 1 行: 会话文件是 UTF-16 编码，请存为 UTF-8"},
      {"GBK settings file", "command test_setting\n", kRunDone,
       "[MsgBox] Dravik | NoIcon OK | [D:\\测绘\\CASS70] -> OK", gbkSettings},
      {"command in another case", "command TEST_Put_Text\npoint 1 2\ntext 甲\n", kRunDone, "== test_put_text"},
      {"the exact name of two that differ by case", "command TEST_CASE\n", kRunDone,
       "[MsgBox] Dravik | NoIcon OK | 大写 -> OK"},
      {"the other exact name", "command test_case\n", kRunDone, "[MsgBox] Dravik | NoIcon OK | 小写 -> OK"},
      {"neither name exactly: no guess", "command Test_Case\n", kRunFailed, "第 1 行: 未知命令 Test_Case"},
      {"U typed takes back the whole command", "command test_put_text\npoint 1 2\ntext 甲\ntype u\n", kRunDone,
       "已放弃: test_put_text"},
      {"U typed with nothing to undo", "type u\n", kRunDone, "没有可放弃的操作。"},
      {"form and control in another case", "show mapcheck.COMMAND3\n", kRunDone, "== show MAPcheck.Command3"},
      {"button in another case, checked before anything runs", "command test_put_text\ncommand mapcheck_commandX\n",
       kRunFailed, "第 2 行: 未知命令 mapcheck_commandX (窗体 MAPcheck 没有控件 commandX)"},
      {"control unknown in any case", "command test_put_text\nset HDcal.Text99 1\n", kRunFailed,
       "第 2 行: 窗体 HDcal 没有控件 Text99"},
      {"NUL in an unknown line", std::string("command test_put_text\nbad\0line 1\n", 32), kRunFailed,
       "第 2 行: 未知的行: bad\\x00line"},
  };
  for (const auto& c : cases) {
    const int status = Run(c.session, {.settings = c.settings});
    EXPECT_EQ(status, c.status) << c.name << "\n" << Out() << Err();
    const bool said = status == kRunFailed ? Err().find(c.line) != std::string::npos : Said(c.line);
    EXPECT_TRUE(said) << c.name << ": " << c.line << "\n" << Out() << Err();
    if (c.status == kRunFailed) EXPECT_EQ(Out(), "") << c.name;  // refused before anything ran
    EXPECT_EQ(Err().find('\0'), std::string::npos) << c.name;
  }
}

// A session far beyond any a person writes is refused by its size, named,
// before it is read whole; one just below the size runs.
TEST_F(RunnerCommandsTest, AHugeSessionIsRefusedByItsSize) {
  const std::string line = "# " + std::string(1022, 'x') + "\n";
  std::string text;
  text.reserve(kMaxSessionBytes + line.size());
  while (text.size() + line.size() <= kMaxSessionBytes) text += line;
  const std::string fits = Write("fits.txt", text);
  const std::string huge = Write("huge.txt", text + line);
  EXPECT_EQ(Run(RunOptions{.session = fits}), kRunDone) << Err();
  EXPECT_EQ(Run(RunOptions{.session = huge}), kRunFailed);
  EXPECT_NE(Err().find("会话文件过大: " + huge), std::string::npos) << Err();
  EXPECT_EQ(Out(), "");
}

// With lines flushed, what a run prints reaches a pipe while the run goes
// on: the last step reads the pipe and finds the first steps' lines there.
// Without, they wait in the buffer.
TEST_F(RunnerCommandsTest, APipeGetsEachLineAsTheRunGoesOn) {
  for (const bool flush : {true, false}) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    std::string arrived;
    shell::CommandRegistry::Instance().Register("test_read_pipe", [&](int) {
      char buffer[4096];
      for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        arrived.append(buffer, static_cast<std::size_t>(n));
    });
    {
      __gnu_cxx::stdio_filebuf<char> buffer(fds[1], std::ios::out, 1 << 16);
      std::ostream pipe(&buffer);
      std::ostringstream errors;
      RunOptions options;
      options.session = Write("pipe.txt", "command test_put_text\npoint 1 2\ntext 甲\ncommand test_read_pipe\n");
      options.flushLines = flush;
      EXPECT_EQ(RunSession(options, pipe, errors), kRunDone) << errors.str();
    }  // closes the pipe's writing end
    shell::CommandRegistry::Instance().Unregister("test_read_pipe");
    ::close(fds[0]);
    if (flush)
      EXPECT_EQ(arrived,
                "== test_put_text\n? 指定点: -> point 1 2\n? 注记内容: -> text 甲\n"
                "(图形 Drawing1.dwg 新增实体 1 个: 图层 0 的 TEXT 1 个)\n== test_read_pipe\n");
    else
      EXPECT_EQ(arrived, "");
  }
}

// The program itself with its standard output a pipe: the lines of the
// steps before the last arrive while the last one still runs.  The last
// step drops a file that is a FIFO, so the run waits in it until this test
// opens the FIFO: whatever arrived before then was written as it happened.
TEST(RunnerProgram, APipeGetsTheFirstLinesBeforeTheLastStepEnds) {
  testsupport::TempDir dir("dravik_runner_pipe");
  fs::create_directories(dir / "drives" / "D");
  const fs::path fifo = dir / "drives" / "D" / "a.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testsupport::WriteBytes(dir / "s.txt", "command FCK_STSZ_tucheng\nesc\ndrop D:\\a.png\n");
  const std::string command = std::string(DRAVIK_PROGRAM) + " --run '" + (dir / "s.txt").string() + "' --drives '" +
                              (dir / "drives").string() + "'";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string arrived;
  const std::string last = "== drop D:\\a.png\n";
  pollfd ready{::fileno(out), POLLIN, 0};
  while (arrived.find(last) == std::string::npos && ::poll(&ready, 1, 60000) > 0) {
    char buffer[4096];
    const ssize_t n = ::read(ready.fd, buffer, sizeof buffer);
    if (n <= 0) break;
    arrived.append(buffer, static_cast<std::size_t>(n));
  }
  // Now the last step may end.
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ::close(writer);
  char buffer[4096];
  while (::read(ready.fd, buffer, sizeof buffer) > 0) {}
  const int status = ::pclose(out);
  EXPECT_EQ(arrived,
            "== FCK_STSZ_tucheng\n? 选择图层: -> esc\nnil\n命令: REDRAW\n[]选择指定图层中的实体已完成！0个\n" + last);
  EXPECT_TRUE(WIFEXITED(status)) << status;
}

// SOURCE_DATE_EPOCH that names no moment is refused before anything runs.
TEST_F(RunnerCommandsTest, ASourceDateThatNamesNoMomentIsRefused) {
  const testsupport::ReproducibleDate date(std::nullopt);
  ::setenv("SOURCE_DATE_EPOCH", "gestern", 1);
  EXPECT_EQ(Run("command test_put_text\n"), kRunUsage);
  EXPECT_NE(Err().find("环境变量 SOURCE_DATE_EPOCH 须是 1970 年以来的秒数"), std::string::npos) << Err();
  EXPECT_EQ(Out(), "");
}

// The program's own arguments: --help is no error; an unknown option or a
// stray argument names itself, escaped as a file's text is (ESC, a C1
// control, a bidirectional override, a byte that is no UTF-8): no byte of
// an argument reaches the terminal raw.
TEST(RunnerProgram, HelpAndUnknownOptions) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string said;
  } cases[] = {
      {{"--help"}, 0, "dravik --run 会话文件"},
      {{"--run", "s.txt", "--help"},
       0,
       "退出状态: 0 完成; 1 失败; 2 参数错误; 3 有询问没有回答而被取消; 4 图形已损坏，经修复打开。"},
      {{"--run", "s.txt", "--out", "x.dxf"}, kRunUsage, "dravik: 未知选项 --out"},
      {{"--out", "x.dxf"}, kRunUsage, "dravik: 未知选项 --out"},
      {{"--drawing", "a.dxf", "--run"}, kRunUsage, "dravik: 选项 --run 需要一个值"},
      {{"a.dxf", "b.dxf"}, kRunUsage, "dravik: 多余的参数 b.dxf"},
      {{"--run", "s.txt", "--x\x1b[31m\xbf"}, kRunUsage, "dravik: 未知选项 --x\\x1B[31m\\xBF"},
      {{"--x\u009B2J", "a.dxf"}, kRunUsage, "dravik: 未知选项 --x\\u009B2J"},
      {{"a.dxf", "\u202Eb.dxf\r"}, kRunUsage, "dravik: 多余的参数 \\u202Eb.dxf\\r"},
      {{"--run", "s.txt", "--save", "o.dxf", "\x1b]0;t\x07"}, kRunUsage, "dravik: 未知选项 \\x1B]0;t\\x07"},
  };
  for (const auto& c : cases) {
    std::string command = std::string(DRAVIK_PROGRAM);
    for (const auto& a : c.args) command += " '" + a + "'";
    int status = -1;
    const std::string said = testsupport::RunShell(command + " 2>&1", &status);
    EXPECT_EQ(status, c.status) << command << "\n" << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << command << "\n" << said;
    EXPECT_NE(said.find("用法: dravik"), std::string::npos) << command << "\n" << said;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(platform::TranscriptText(line), line) << command << ": a byte reached the terminal raw";
  }
}

// A sample sheet that cannot be written names its file escaped too.
TEST(RunnerProgram, ASampleThatCannotBeWrittenNamesItsFileEscaped) {
  int status = -1;
  const std::string said =
      testsupport::RunShell(std::string(DRAVIK_PROGRAM) + " --sample '/nonexistent/\x1b[2J\xbf.dxf' 2>&1", &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("无法写出样例图形: "), std::string::npos) << said;
  EXPECT_NE(said.find("\\x1B[2J\\xBF.dxf"), std::string::npos) << said;
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
}

}  // namespace
}  // namespace dravik::app
