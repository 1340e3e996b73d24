// LISP typed at the command prompt: what each expression prints, in the
// environment the expressions before it left, and the pickfirst selection
// it leaves in the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/command_line/command_line_testutil.h"

namespace dravik::cad {
namespace {

// Runs LISP expressions through a command line session and compares what each one prints. A case
// is a row of expression and answer pairs plus the grips expected at the end. The fixture puts the
// handles of two freshly drawn lines into the text, and the one test body types the pairs in order
// into the same session. Later expressions therefore rely on symbols and sets that earlier ones
// left behind, and reordering the pairs of a case changes its meaning.
struct LispCase {
  const char* name;
  // Each expression and the line it prints; "$A" and "$B" stand for the
  // handles of two lines of the drawing.
  std::vector<std::pair<std::string, std::string>> typed;
  std::vector<int> gripped;  // which of the two lines (0, 1) are gripped after
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of LispCase. Without it a failure would dump the struct's raw bytes instead of
// the case name.
void PrintTo(const LispCase& c, std::ostream* os) { *os << c.name; }

class LispTest : public testutil::CommandLineSession, public ::testing::WithParamInterface<LispCase> {
 protected:
  // Handles are given out at run time, so the table cannot spell them. With a first line of handle
  // 1A, (handent "$A") is typed as (handent "1A"). The text is taken by value, which leaves the
  // shared case table untouched.
  std::string WithHandles(std::string text) {
    for (int i = 0; i < 2; ++i) {
      const std::string mark = i == 0 ? "$A" : "$B";
      // Each search starts again from the front and the loop ends when no mark is left. That holds
      // because a handle in hex never contains a dollar sign.
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), handleToHex(lines[i]));
    }
    return text;
  }
  // Index 0 answers to $A and index 1 to $B. The test body must fill both before it calls
  // WithHandles, or the marks would turn into handle 0.
  Handle lines[2] = {};
};

TEST_P(LispTest, EachExpressionPrintsItsValue) {
  const LispCase& c = GetParam();
  lines[0] = AddLine({0, 0, 0}, {1, 0, 0}).handle;
  lines[1] = AddLine({0, 1, 0}, {1, 1, 0}).handle;
  for (const auto& [expression, printed] : c.typed) {
    // The line count before typing is what tells a new answer from an old one.
    const std::size_t before = cl().Output().size();
    // The carriage return enters the line, as the Enter key would.
    Send(WithHandles(expression) + "\r");
    const auto& out = cl().Output();
    // This has to stop the case: if nothing was printed, the last line would still be the answer
    // to the previous expression, or there would be no last line to read at all.
    ASSERT_GT(out.size(), before) << expression << " printed nothing";
    // Only the last line is compared, so lines printed ahead of the answer don't matter. The
    // expected text goes through the same substitution, since an entity name prints its handle.
    EXPECT_EQ(out.back(), WithHandles(printed)) << expression;
  }
  std::vector<Handle> gripped;
  // Indexes become handles here, after the lines exist. Their order is kept: {1, 0} expects the
  // second line first.
  for (int i : c.gripped) gripped.push_back(lines[i]);
  // The vectors must agree in order as well as content, and a case with an empty list also checks
  // that nothing is gripped. In GripTheSet, $B enters the set before $A, hence {1, 0}; in
  // GripNothing, the final (sssetfirst nil) must clear the grip that the expression before it set.
  EXPECT_EQ(s->pickfirst, gripped);
}

// The lambda at the end turns the case name into the test name, so a new case needs a unique name
// of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Expressions, LispTest,
                         ::testing::Values(LispCase{"Values",
                                                    {{"(setq a 1 b 2.5)", "2.5"},
                                                     {"(list a b \"s\" 'x)", "(1 2.5 \"s\" X)"},
                                                     {"(car (list a b))", "1"},
                                                     {"(cdr (list a b))", "(2.5)"},
                                                     {"(car nil)", "nil"},
                                                     {"(quote (1 . 2))", "(1 . 2)"},
                                                     {"(list 2.0 -3)", "(2.0 -3)"}},
                                                    {}},
                                           // Setting a symbol to nil forgets it; T cannot be set.
                                           LispCase{"Symbols",
                                                    {{"(setq a 1)", "1"},
                                                     {"(setq a nil)", "nil"},
                                                     {"(list a)", "(nil)"},
                                                     {"(setq t 1)", "; 错误: 参数类型错误: T"}},
                                                    {}},
                                           // The Visual LISP bridge's read and eval.
                                           LispCase{"ReadAndEval",
                                                    {{"(eval (read \"(list 1 2)\"))", "(1 2)"},
                                                     {"(read \"(setq q 7)\")", "(SETQ Q 7)"},
                                                     {"(eval (read \"(setq q 7)\"))", "7"},
                                                     {"(list q)", "(7)"}},
                                                    {}},
                                           LispCase{"Errors",
                                                    {{"(car 1)", "; 错误: 参数类型错误: 1"},
                                                     {"(car (list 1) 2)", "; 错误: 参数太多"},
                                                     {"(setq a)", "; 错误: 参数个数错误"},
                                                     {"(1 2)", "; 错误: 函数名错误: 1"},
                                                     {"(nosuch 1)", "; 错误: 没有函数定义: NOSUCH"}},
                                                    {}},
                                           // A selection built with ssadd holds each entity once; handent of a
                                           // handle no entity has is nil, and ssname beyond the set nil.
                                           LispCase{"SelectionSets",
                                                    {{"(setq s (ssadd (handent \"$A\")))", "<选择集: 1>"},
                                                     {"(ssadd (handent \"$B\") s)", "<选择集: 2>"},
                                                     {"(ssadd (handent \"$A\") s)", "<选择集: 2>"},
                                                     {"(sslength s)", "2"},
                                                     {"(ssname s 1)", "<图元名: $B>"},
                                                     {"(ssname s 2)", "nil"},
                                                     {"(handent \"FFFFF\")", "nil"}},
                                                    {}},
                                           // sssetfirst grips the set's entities; nil grips nothing.
                                           LispCase{"GripTheSet",
                                                    {{"(setq s (ssadd (handent \"$B\")))", "<选择集: 1>"},
                                                     {"(ssadd (handent \"$A\") s)", "<选择集: 2>"},
                                                     {"(sssetfirst nil s)", "(nil <选择集: 2>)"}},
                                                    {1, 0}},
                                           LispCase{"GripNothing",
                                                    {{"(setq s (ssadd (handent \"$B\")))", "<选择集: 1>"},
                                                     {"(sssetfirst nil s)", "(nil <选择集: 1>)"},
                                                     {"(sssetfirst nil)", "(nil nil)"}},
                                                    {}}),
                         [](const ::testing::TestParamInfo<LispCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dravik::cad
