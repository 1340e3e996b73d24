/*
 * Checks the command string helpers against exact results, including the refusals, and runs the
 * escaped filter text through the host's own wildcard matcher. The matcher thus decides whether an
 * escape works, not a comparison with an expected pattern.
 */
#include "shell/command_text.h"

#include <gtest/gtest.h>

#include "cad/host/host_wcmatch.h"

namespace dravik::shell {
namespace {

TEST(CommandText, QuotesOrRefusesWhatCouldRunSomethingElse) {
  struct Case {
    const char* text;
    std::optional<std::string> answer, path;
  };
  // The last two columns differ where a blank occurs: only CommandPath quotes for it.
  const Case cases[] = {
      {"141101", "141101", "141101"},
      {" 141101 ", " 141101 ", "\" 141101 \""},
      {"(command \"erase\")", std::nullopt, std::nullopt},
      {"(x)", "\"(x)\"", "\"(x)\""},
      {"a\rerase\rall", std::nullopt, std::nullopt},
      {"C:\\Documents and Settings\\a.dwg", "C:\\Documents and Settings\\a.dwg",
       "\"C:\\Documents and Settings\\a.dwg\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandText(c.text), c.answer) << c.text;
    EXPECT_EQ(CommandPath(c.text), c.path) << c.text;
  }
}

TEST(MssxCommand, CodeStaysOneAnswer) {
  EXPECT_EQ(MssxCommand("141101"), "MSSX\r10\r141101\r\n");
  EXPECT_EQ(MssxCommand(" 141101 "), "MSSX\r10\r 141101 \r\n");  // as typed
  EXPECT_EQ(MssxCommand("(1)"), "MSSX\r10\r\"(1)\"\r\n");
  // The first two fail MssxCommand's own blank check, the others are refused by CommandText.
  for (const char* refused : {"", "   ", "(command \"erase\")", "1\r2"})
    EXPECT_EQ(MssxCommand(refused), std::nullopt) << refused;
}

TEST(FilterLiteral, MatchesOnlyItself) {
  for (const char* text : {"建", "a*b", "1#2", "[x]", "~y", "a,b", "x.y", "`q", "A-B?"}) {
    std::string pattern = FilterLiteral(text);
    EXPECT_TRUE(cad::WcMatch(text, pattern, true)) << text;
    EXPECT_FALSE(cad::WcMatch(std::string(text) + "z", pattern, true)) << text;
  }
  // An unescaped "a*b" would match "aXb", which the loop's appended "z" does not test.
  EXPECT_FALSE(cad::WcMatch("aXb", FilterLiteral("a*b"), true));
}

}  // namespace
}  // namespace dravik::shell
