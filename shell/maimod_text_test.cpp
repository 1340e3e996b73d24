#include "shell/maimod_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scripted.h"
#include "shell/host/error.h"

namespace dravik::shell::MaiMod {
namespace {

TEST(MaiModFields, CommaSlashAndTabFieldsAreTrimmedAndKeepEmptyOnes) {
  platform::ScriptedPlatform ui;
  const struct {
    std::string (*read)(std::string_view, int);
    const char* line;
    int n;
    const char* field;
  } cases[] = {
      {GetCommaField, " a , b , c ", 2, "b"},
      {GetCommaField, " a , b , c ", 3, "c"},
      {GetCommaField, "a,,c", 2, ""},
      {GetCommaField2, "J1, 2530.457 ,8512.679", 2, "2530.457"},
      {GetSlashField, "房屋漏测 / 100.5/200.25/2013-12-6/张三", 1, "房屋漏测"},
      {GetSlashField, "a//b", 2, ""},
      {GetTabField, "K1\t 100.125\t200.250", 2, "100.125"},
      {GetTabField, "a\t\tb", 2, ""},
      {GetCommaField, "a\tb, c", 1, "a\tb"},  // only the blank is stripped
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.line, c.n), c.field) << c.line << " #" << c.n;
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST(MaiModFields, AMissingCommaOrSlashFieldIsASubscriptFailure) {
  const struct {
    std::string (*read)(std::string_view, int);
    const char* line;
    int n;
  } cases[] = {{GetCommaField, "a, b, c", 4},
               {GetCommaField, "a", 0},
               {GetCommaField, "", 1},
               {GetCommaField2, "a,b", 3},
               {GetSlashField, "a/b", 3}};
  for (const auto& c : cases) {
    try {
      c.read(c.line, c.n);
      ADD_FAILURE() << "no failure for field " << c.n << " of \"" << c.line << '"';
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.code(), host::kSubscriptOutOfRange);
    }
  }
}

TEST(MaiModFields, AMissingTabFieldShowsOneBoxAndGivesNothing) {
  platform::ScriptedPlatform ui;
  EXPECT_EQ(GetTabField("a\tb\tc", 4), "");
  EXPECT_THAT(ui.transcript.Lines(),
              ::testing::ElementsAre("[MsgBox] 提示 | Critical OK | 指定的字符串没有第 4个！ -> OK"));
}

TEST(MaiModFields, BlankRunsSeparateSixFields) {
  const std::string line = "ZJ1  123.45 678.90\t1";
  const char* expected[] = {"", "ZJ1", "123.45", "678.90\t1", "", "", "", ""};
  for (int n = 0; n <= 7; ++n) EXPECT_EQ(GetSpaceField(line, n), expected[n]) << n;
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(GetSpaceField("  w1 w2  w3 w4 w5   w6  ", n), "w" + std::to_string(n));
  EXPECT_EQ(GetSpaceField("", 1), "");
  EXPECT_EQ(GetSpaceField("   ", 1), "");
}

TEST(MaiModFormats, PadRightCountsTheTrimmedCharacters) {
  EXPECT_EQ(PadRight("12.5", 8), "12.5    ");
  EXPECT_EQ(PadRight(" 12.5", 8), " 12.5    ");  // nine characters, its own blank kept
  EXPECT_EQ(PadRight("界址点", 5), "界址点  ");  // characters, not bytes
  EXPECT_EQ(PadRight("123456789", 8), "123456789");
}

TEST(MaiModFormats, FormatDecimals) {
  const struct {
    double value;
    float digits, plus;
    const char* text;
  } cases[] = {
      {3.14159, 4, 0, "3.1416"}, {3.14159, 4, 1, "+3.1416"},   {-2, 1, 1, "-2.0"}, {0, 1, 1, "0.0"},
      {0.5, 2, 0, "0.50"},       {12345.678, 1, 0, "12345.7"}, {2.5, 0, 0, "3."},  {-0.04, 1, 1, "0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDecimals(c.value, c.digits, c.plus), c.text) << c.value;
  // A text holding a number, as Str writes it, and a text that is none.
  EXPECT_EQ(FormatDecimals(" 12.34567", 4, 0), "12.3457");
  EXPECT_EQ(FormatDecimals("12.3m", 2, 1), "12.3m");
}

}  // namespace
}  // namespace dravik::shell::MaiMod
