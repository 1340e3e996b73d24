/*
 * Feeds session texts to ParseSession and compares the steps, answer lists or errors that come
 * back, then checks that ScriptedUser keeps a bounded transcript. The tests that expect success
 * look at the fields of each step; those that expect refusal catch SessionError and compare its
 * line, its cause or its whole message. Most are tables run by one loop, so a new word of the
 * format needs a row, not a new test. AnswersOf turns all the answers of a step into one string,
 * which lets a row state what was filled and, by omission, what stayed empty.
 */
#include "cad/host/scripted_session.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace dravik::cad {
namespace {

// The byte order mark and the # line before the first command give no step. Answers belong to the
// step above them until the next step word, so fourteen lines make two steps.
TEST(ParseSession, CommandsAndTheirAnswers) {
  auto s = ParseSession(
      "\xEF\xBB\xBF# a session\n"
      "command FCK_STSZ_test\n"
      "point 500000 2500000\n"
      "pick 2F3A 1 2\n"
      "text 141101 一般房屋\n"
      "enter\n"
      "window 0 0 10 10\n"
      "box yes\n"
      "input-cancel\n"
      "open a.dxf b.dxf\n"
      "save\n"
      "command MAPcheck_Command8 3\n"
      "esc\n"
      "esc-at-poll 4\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, "FCK_STSZ_test");
  EXPECT_EQ(s[0].index, -1);
  // Point, pick, text, enter and window share this one list in file order; box, input, open and
  // save answers go to lists of their own and do not count here.
  ASSERT_EQ(s[0].cadAnswers.size(), 5u);
  // The line gives only X and Y, and Z comes out as 0.
  EXPECT_EQ(s[0].cadAnswers[0].point, (host::Point3{500000, 2500000, 0}));
  EXPECT_EQ(s[0].cadAnswers[1].text, "2F3A");
  EXPECT_EQ(s[0].cadAnswers[2].text, "141101 一般房屋");
  EXPECT_EQ(s[0].cadAnswers[3].kind, Answer::Kind::Enter);
  EXPECT_EQ(s[0].cadAnswers[4].kind, Answer::Kind::Window);
  EXPECT_EQ(s[0].boxAnswers, std::vector<std::string>{"yes"});
  // at() throws when the list is empty, which fails the test, where [] would read past the end.
  EXPECT_FALSE(s[0].inputAnswers.at(0).has_value());
  EXPECT_EQ(s[0].openAnswers.at(0), (std::vector<std::string>{"a.dxf", "b.dxf"}));
  // A bare "save" is a cancelled dialog: an entry without a value, not a missing entry.
  EXPECT_FALSE(s[0].saveAnswers.at(0).has_value());
  EXPECT_EQ(s[1].index, 3);
  EXPECT_EQ(s[1].escAtPolls, std::vector<int>{4});
}

// Mixes all step kinds but Type, and puts answers after a set and a drop, to show that they join
// the nearest step above and not the last command.
TEST(ParseSession, StepsBetweenCommandsKeepTheirOrder) {
  auto s = ParseSession(
      "setting Filepath \"E:\\my maps\\\"\n"
      "command FCK_STSZ_taoyingjishuan\n"
      "set HDcal.Option2(2) 1\n"
      "box yes\n"
      "set HDcal.Text8 \" 117 \"\n"
      "show HDcal.Combo1\n"
      "drop \"D:\\图 像\\a.jpg\" D:\\b.jpg\n"
      "text \"  ab \"\"c\"\" \"\n"
      "open \"D:\\my file.dxf\" D:\\b.dxf\n"
      "save D:\\out put.dxf\n"
      "spreadsheet none\n");
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0].kind, SessionStep::Kind::Setting);
  EXPECT_EQ(s[0].name, "Filepath");
  // A backslash does not escape inside quotes: the one before the closing quote stays in the
  // value, so a folder path may end in one.
  EXPECT_EQ(s[0].value, "E:\\my maps\\");
  EXPECT_EQ(s[1].kind, SessionStep::Kind::Command);
  EXPECT_EQ(s[2].kind, SessionStep::Kind::Set);
  EXPECT_EQ(s[2].Target(), "HDcal.Option2(2)");
  EXPECT_EQ(s[2].control, "Option2");
  EXPECT_EQ(s[2].index, 2);
  EXPECT_EQ(s[2].boxAnswers, std::vector<std::string>{"yes"});  // a set may ask too
  EXPECT_EQ(s[3].value, " 117 ");
  EXPECT_EQ(s[3].index, -1);
  EXPECT_EQ(s[4].kind, SessionStep::Kind::Show);
  EXPECT_EQ(s[5].kind, SessionStep::Kind::Drop);
  EXPECT_EQ(s[5].files, (std::vector<std::string>{"D:\\图 像\\a.jpg", "D:\\b.jpg"}));
  // Within quotes a doubled quote stands for one, and the blanks at both ends are kept.
  EXPECT_EQ(s[5].cadAnswers.at(0).text, "  ab \"c\" ");
  // open splits its line at blanks, so a path with a blank needs quotes; save, checked next, takes
  // the rest of the line as one path and needs none.
  EXPECT_EQ(s[5].openAnswers.at(0), (std::vector<std::string>{"D:\\my file.dxf", "D:\\b.dxf"}));
  EXPECT_EQ(s[5].saveAnswers.at(0), std::optional<std::string>("D:\\out put.dxf"));
  // The field is a count of requests to refuse; one "spreadsheet none" line adds one.
  EXPECT_EQ(s[5].noSpreadsheet, 1);
}

TEST(ParseSession, BadLinesNameTheLine) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"point 1 2\n", 1},             // an answer before any command
      {"command X\npoint 1\n", 2},    // a point needs X and Y
      {"command X\npoint 1 y\n", 2},  // not a number
      {"command X\nbox maybe\n", 2},
      {"command X\n\nfrobnicate\n", 3},
      {"command X 1e99\n", 1},  // an index is a small whole number
      {"command X -1\n", 1},
      {"command X 2.5\n", 1},
      {"command X 99999\n", 1},
      {"set HDcal 1\n", 1},      // no control
      {"set HDcal.Text8\n", 1},  // no value
      {"set HDcal.Option2(x) 1\n", 1},
      {"show HDcal.Text8 1\n", 1},
      {"show HDcal.Text8\npoint 1 2\n", 2},  // answers follow a command, drop or set
      {"setting\n", 1},
      {"command X\ntext \"open\n", 2},  // unterminated quote
      {"drop\n", 1},
      {"command X\nspreadsheet many\n", 2},
      {"command X\nesc-at-poll 1e3\n", 2},
  };
  for (const auto& c : cases) {
    try {
      ParseSession(c.text);
      // Reached only when the bad text was accepted. An exception other than SessionError is not
      // caught here and ends the whole test as failed.
      ADD_FAILURE() << c.text;
    } catch (const SessionError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text << ": " << e.what();
    }
  }
}

// Files the parser would split wrongly are refused with their cause, not
// with a complaint about the first line they garble.
TEST(ParseSession, OtherEncodingsAndLineEndsNameTheirCause) {
  using namespace std::string_literals;
  const struct {
    // A std::string, not a const char*, because the UTF-16 rows hold NUL bytes: the s suffix keeps
    // their full length, where a plain pointer would end at the first NUL. In the FF FE row the
    // literal is split because the c after \xFE is itself a hex digit and would be read as part of
    // the escape.
    std::string text;
    int line;
    const char* cause;
  } cases[] = {
      {"command A\rtext x\rcommand B\r", 1, "回车符 (CR)"},
      {"command A\ntext a\rb\n", 2, "回车符 (CR)"},
      {"\xFF\xFE"
       "c\0o\0m\0"s,
       1, "UTF-16"},
      {"\xFE\xFF"
       "\0c\0o\0m"s,
       1, "UTF-16"},
      {"c\0o\0m\0m\0a\0n\0d\0 \0X\0\n\0"s, 1, "UTF-16"},
  };
  for (const auto& c : cases) {
    try {
      ParseSession(c.text);
      ADD_FAILURE() << c.text;
    } catch (const SessionError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      // Only the cause is searched for, so the rest of the wording may change without breaking
      // this test.
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
  }
  // CR LF line ends are the usual ones.
  EXPECT_EQ(ParseSession("command A\r\ntext x\r\ncommand B\r\n").size(), 2u);
}

// Every step word gives its kind of step, read from its line; answers
// follow only the steps that can ask.
TEST(ParseSession, EveryStepWordReadsItsStep) {
  using K = SessionStep::Kind;
  const struct {
    const char* line;
    K kind;
    const char* name;
    const char* control;
    int index;
    const char* value;
    std::vector<std::string> files;
    // Whether an answer may follow this step; the second parse in the loop checks it.
    bool answered;
  } cases[] = {
      {"command MAPcheck_Command8 3", K::Command, "MAPcheck_Command8", "", 3, "", {}, true},
      {"drop a.dxf \"b c.dxf\"", K::Drop, "", "", -1, "", {"a.dxf", "b c.dxf"}, true},
      {"set HDcal.Option2(2) 1", K::Set, "HDcal", "Option2", 2, "1", {}, true},
      {"show HDcal.Text8", K::Show, "HDcal", "Text8", -1, "", {}, false},
      {"setting casspath= D:\\my CASS", K::Setting, "casspath=", "", -1, "D:\\my CASS", {}, false},
      {"setting Filepath", K::Setting, "Filepath", "", -1, "", {}, false},  // a value left empty
      {"type erase", K::Type, "", "", -1, "erase", {}, true},
  };
  for (const auto& c : cases) {
    const auto s = ParseSession(std::string(c.line) + "\n");
    // ASSERT, not EXPECT: with no step parsed, the s[0] below would read past the end.
    ASSERT_EQ(s.size(), 1u) << c.line;
    EXPECT_EQ(s[0].kind, c.kind) << c.line;
    EXPECT_EQ(s[0].line, 1) << c.line;
    EXPECT_EQ(s[0].name, c.name) << c.line;
    EXPECT_EQ(s[0].control, c.control) << c.line;
    EXPECT_EQ(s[0].index, c.index) << c.line;
    EXPECT_EQ(s[0].value, c.value) << c.line;
    EXPECT_EQ(s[0].files, c.files) << c.line;
    try {
      // Parses the line again with an "enter" below it. Either the answer lands in the step and
      // the row must say answered, or SessionError is thrown and the row must say not; both ways
      // out check the flag, so neither can pass unnoticed.
      EXPECT_EQ(ParseSession(std::string(c.line) + "\nenter\n").at(0).cadAnswers.size(), 1u) << c.line;
      EXPECT_TRUE(c.answered) << c.line;
    } catch (const SessionError& e) {
      EXPECT_FALSE(c.answered) << c.line << ": " << e.what();
      EXPECT_EQ(std::string(e.what()), "第 2 行: 回答须跟在 command、drop、set 或 type 行之后");
    }
  }
}

// The answers of a step, list after list, as text.
std::string AnswersOf(const SessionStep& s) {
  // Indexed by the value of Answer::Kind, so the words must stand in the order of that enum:
  // Window is the seventh kind, value 6, and finds "window". A kind added there needs its word at
  // the same place here.
  static const char* const kKinds[] = {"point", "pick",   "pick-at",  "text",   "enter",
                                       "esc",   "window", "crossing", "handles"};
  std::ostringstream out;
  for (std::size_t i = 0; i < s.cadAnswers.size(); ++i) {
    // Indexing decodes the list from its first answer and returns a new Answer, so it is done once
    // per turn and not once per field. Next would be cheaper but changes the list, and the step is
    // const.
    const Answer a = s.cadAnswers[i];
    out << kKinds[static_cast<int>(a.kind)] << "(" << a.point.x << "," << a.point.y << "," << a.point.z << ";"
        << a.point2.x << "," << a.point2.y << ";" << a.text;
    // Each handle gets a blank before it, hence the blank after the last semicolon in
    // "handles(0,0,0;0,0; A 2B)".
    for (const auto& h : a.handles) out << " " << h;
    out << ")";
  }
  for (const auto& b : s.boxAnswers) out << "box(" << b << ")";
  // "-" marks a cancelled answer, here and for save and folder, to tell it from an empty text.
  for (const auto& i : s.inputAnswers) out << "input(" << i.value_or("-") << ")";
  for (const auto& files : s.openAnswers) {
    // Each file is closed by a bar, so "b c.dxf" is seen to be one name, and a cancelled open
    // prints as "open()".
    out << "open(";
    for (const auto& f : files) out << f << "|";
    out << ")";
  }
  for (const auto& f : s.saveAnswers) out << "save(" << f.value_or("-") << ")";
  for (const auto& f : s.folderAnswers) out << "folder(" << f.value_or("-") << ")";
  for (int n : s.escAtPolls) out << "esc-at-poll(" << n << ")";
  if (s.noSpreadsheet) out << "spreadsheet(" << s.noSpreadsheet << ")";
  return out.str();
}

// Every answer word reaches the list of the step that takes it, as its
// line gives it.
TEST(ParseSession, EveryAnswerWordReachesItsList) {
  // The expected string covers all lists of the step, so an answer that also reached a second list
  // fails its row. Unused fields appear as zeros or nothing. The two text rows differ in their
  // blanks: unquoted text is trimmed at both ends, quoted text is not.
  const struct {
    const char* line;
    const char* answers;
  } cases[] = {
      {"point 1 2", "point(1,2,0;0,0;)"},
      {"point 1 2 3", "point(1,2,3;0,0;)"},
      {"pick 2F3A", "pick(0,0,0;0,0;2F3A)"},
      {"pick 2F3A 5 6", "pick(5,6,0;0,0;2F3A)"},
      {"pick-at 7 8", "pick-at(7,8,0;0,0;)"},
      {"text  a b ", "text(0,0,0;0,0;a b)"},
      {"text \" a \"", "text(0,0,0;0,0; a )"},
      {"enter", "enter(0,0,0;0,0;)"},
      {"esc", "esc(0,0,0;0,0;)"},
      {"window 1 2 3 4", "window(1,2,0;3,4;)"},
      {"crossing 1 2 3 4", "crossing(1,2,0;3,4;)"},
      {"handles A 2B", "handles(0,0,0;0,0; A 2B)"},
      {"box no", "box(no)"},
      {"input 1:500", "input(1:500)"},
      {"input-cancel", "input(-)"},
      {"open a.dxf \"b c.dxf\"", "open(a.dxf|b c.dxf|)"},
      {"open", "open()"},
      {"save D:\\out put.dxf", "save(D:\\out put.dxf)"},
      {"save", "save(-)"},
      {"folder D:\\maps", "folder(D:\\maps)"},
      {"folder", "folder(-)"},
      {"esc-at-poll 4", "esc-at-poll(4)"},
      {"spreadsheet none", "spreadsheet(1)"},
  };
  for (const auto& c : cases) {
    // An answer needs a step above it, so each row is put under a command.
    const auto s = ParseSession("command X\n" + std::string(c.line) + "\n");
    ASSERT_EQ(s.size(), 1u) << c.line;
    EXPECT_EQ(AnswersOf(s[0]), c.answers) << c.line;
  }
}

// A line that cannot be read says what it needs, as its word has it.
TEST(ParseSession, EachBadLineSaysWhatItNeeds) {
  // Whole messages are compared, so changed wording must be changed here too. A bad number is
  // named by its place: "point 1 y" blames Y, "crossing 1 2 3 y" blames Y2. An index may run from
  // 0 to 32767, and an empty value for set has to be written as "".
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"command\n", "第 1 行: command 需要命令名 [序号]"},
      {"command X 1 2\n", "第 1 行: command 需要命令名 [序号]"},
      {"command X y\n", "第 1 行: command 的序号 需要 0 到 32767 的整数, 得到 \"y\""},
      {"drop\n", "第 1 行: drop 需要文件名"},
      {"set HDcal.Text8\n", "第 1 行: set 需要值 (空文字写作 \"\")"},
      {"set HDcal 1\n", "第 1 行: set 需要 窗体.控件 或 窗体.控件(序号), 得到 \"HDcal\""},
      {"show HDcal\n", "第 1 行: show 需要 窗体.控件 或 窗体.控件(序号), 得到 \"HDcal\""},
      {"show HDcal.Text8)\n", "第 1 行: show 的控件写法: 窗体.控件(序号)"},
      {"show HDcal.Text8 1\n", "第 1 行: show 只需要 窗体.控件"},
      {"setting\n", "第 1 行: setting 需要 名称 [值]"},
      {"type\n", "第 1 行: type 需要命令"},
      {"enter\n", "第 1 行: 回答之前需要 command 行"},
      {"command X\nfrobnicate\n", "第 2 行: 未知的行: frobnicate"},
      {"command X\npoint 1\n", "第 2 行: point 需要 X Y [Z]"},
      {"command X\npoint 1 y\n", "第 2 行: 需要数值 (Y), 得到 \"y\""},
      {"command X\npick\n", "第 2 行: pick 需要句柄 [X Y]"},
      {"command X\npick A 1\n", "第 2 行: pick 需要句柄 [X Y]"},
      {"command X\npick-at 1 2 3 4\n", "第 2 行: pick-at 需要 X Y [Z]"},
      {"command X\nwindow 1 2 3\n", "第 2 行: window 需要 X1 Y1 X2 Y2"},
      {"command X\ncrossing 1 2 3 y\n", "第 2 行: 需要数值 (Y2), 得到 \"y\""},
      {"command X\nbox maybe\n", "第 2 行: box 需要 ok、cancel、yes 或 no"},
      {"command X\nesc-at-poll\n", "第 2 行: esc-at-poll 需要次数"},
      {"command X\nspreadsheet many\n", "第 2 行: spreadsheet 需要 none"},
  };
  for (const auto& c : cases) {
    try {
      ParseSession(c.text);
      ADD_FAILURE() << c.text;
    } catch (const SessionError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

// A long run keeps the last lines of its transcript, in order, the newest
// among them.
TEST(ScriptedUserTranscript, KeepsItsLastLines) {
  ScriptedUser user;
  const std::size_t total = ScriptedUser::kTranscriptLines + 5;
  for (std::size_t i = 0; i < total; ++i) user.Print("line " + std::to_string(i));
  (void)user.Ask(PromptKind::Point, "指定点:");
  const auto& t = user.Transcript();
  // Must stop the test on failure: with fewer than three lines, t.size() - 3 below would wrap
  // around.
  ASSERT_EQ(t.size(), ScriptedUser::kTranscriptLines);
  // The prompt and its note came after the lines printed.
  EXPECT_EQ(t.front(), "line " + std::to_string(total + 2 - ScriptedUser::kTranscriptLines));
  EXPECT_EQ(t[t.size() - 3], "line " + std::to_string(total - 1));
  EXPECT_EQ(t[t.size() - 2], "? 指定点:");
  EXPECT_EQ(t.back(), "(没有更多回答: ESC)");
  EXPECT_EQ(user.Prompts(), std::vector<std::string>{"指定点:"});
}

}  // namespace
}  // namespace dravik::cad
