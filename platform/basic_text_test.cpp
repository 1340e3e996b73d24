#include "platform/basic_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace dravik::platform::basic {
namespace {

struct ValCase {
  const char* text;
  double value;
};

TEST(BasicVal, ReadsTheLeadingNumberAndSkipsBlanks) {
  const ValCase cases[] = {
      {"123.45", 123.45}, {"  12.5abc", 12.5}, {"1 2 3", 123}, {"- 5", -5},    {"+7", 7},
      {".5", 0.5},        {"-.25m", -0.25},    {"1.2.3", 1.2}, {"1E3", 1000},  {"2.5d-2", 0.025},
      {"1e", 1},          {"1e+", 1},          {"abc", 0},     {"", 0},        {"-", 0},
      {".", 0},           {"\t42\r\n", 42},    {"1,000", 1},   {"3 e 2", 300}, {"0x10", 0},
      {"５", 0},  // a full-width digit is no digit
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
}

TEST(BasicParseNumber, AcceptsOnlyAWholeNumber) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5}, {"  -3 ", -3}, {"+.5", 0.5},  {"5.", 5},   {"1e3", 1000}, {"1D-2", 0.01},
      {"12.5m", {}},  {"", {}},      {"  ", {}},    {".", {}},   {"1e", {}},    {"1 2", {}},
      {"abc", {}},    {"--1", {}},   {"1e999", {}}, {"\t7", {}},  // only blanks are trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(BasicStr, GeneralFormsWithAndWithoutTheLeadingBlank) {
  const struct {
    double v;
    const char* str;
    const char* cstr;
  } cases[] = {
      {0, " 0", "0"},
      {5, " 5", "5"},
      {-5, "-5", "-5"},
      {0.5, " .5", "0.5"},
      {-0.5, "-.5", "-0.5"},
      {12.5, " 12.5", "12.5"},
      {0.1 + 0.2, " .3", "0.3"},  // 15 significant digits hide the binary error
      {1.0 / 3, " .333333333333333", "0.333333333333333"},
      {123456789012345, " 123456789012345", "123456789012345"},
      {1e15, " 1E+15", "1E+15"},
      {1234567890123456, " 1.23456789012346E+15", "1.23456789012346E+15"},
      {0.0001, " .0001", "0.0001"},
      {0.00001, " 1E-05", "1E-05"},
      {-2.5e-7, "-2.5E-07", "-2.5E-07"},
      {-0.0, " 0", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(c.v), c.str) << c.v;
    EXPECT_EQ(CStr(c.v), c.cstr) << c.v;
  }
}

TEST(BasicStr, SingleFormsHaveSevenDigits) {
  EXPECT_EQ(CStrSingle(3.14159265358979), "3.141593");
  EXPECT_EQ(CStrSingle(30.3), "30.3");
  EXPECT_EQ(CStrSingle(12345678), "1.234568E+07");
  EXPECT_EQ(StrSingle(0.25), " .25");
  EXPECT_EQ(CStrSingle(1234.56), "1234.56");  // the area text turned into a float and back
}

TEST(BasicFormat, PatternsTheCommandsUse) {
  const struct {
    double v;
    const char* pattern;
    const char* text;
  } cases[] = {
      {0.4, "0", "0"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {-0.4, "0", "0"},  // no sign on a zero result
      {1.234, "0.00", "1.23"},
      {1.236, "0.00", "1.24"},
      {2, "0.00", "2.00"},
      {2.675, "0.00", "2.68"},  // halves away from zero on the decimal form
      {0.125, "0.00", "0.13"},
      {-0.125, "0.00", "-0.13"},
      {56.349, "0.00", "56.35"},
      {1.25, "0.0", "1.3"},
      {2530.4567, "0.000", "2530.457"},
      {2530.4567, ".000", "2530.457"},
      {0.5, ".000", ".500"},
      {0, ".00", ".00"},
      {0, "###.###", "."},
      {1.5, "###.###", "1.5"},
      {12.0, "###.###", "12."},
      {-0.0004, "###.###", "."},
      {0.0625, "###0.0", "0.1"},
      {123456.789, "#####0.00", "123456.79"},
      {114, ".0000", "114.0000"},
      {0.785398163397448, "0.0000000", "0.7853982"},
      {3.14159, "+0.0000", "+3.1416"},
      {7, "0000", "0007"},
      {-3, "000", "-003"},
      {12345, "00", "12345"},
      {3.14159, "###0.", "3."},
      {1e20, "0", "100000000000000000000"},
      {0.000001, "0.000", "0.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.v, c.pattern), c.text) << c.v << " " << c.pattern;
}

TEST(BasicRounding, HalvesAwayFromZeroAndSinglePrecision) {
  EXPECT_DOUBLE_EQ(RoundHalfAway(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(RoundHalfAway(-2.5, 0), -3);
  EXPECT_DOUBLE_EQ(RoundHalfAway(1.005, 2), 1.01);
  EXPECT_DOUBLE_EQ(RoundHalfAway(1234.5678, -2), 1200);
  EXPECT_DOUBLE_EQ(RoundHalfAway(0.0004, 3), 0);
  EXPECT_EQ(CSng(30.3), static_cast<double>(30.3f));
  EXPECT_NE(CSng(30.3), 30.3);
  EXPECT_EQ(ParseSingle("2530.457"), static_cast<double>(2530.457f));
  EXPECT_EQ(ParseSingle("x"), std::nullopt);
}

TEST(BasicText, CountsCharactersNotBytes) {
  EXPECT_EQ(Len("居民地"), 3);
  EXPECT_EQ(Len("a居b"), 3);
  EXPECT_EQ(Left("居民地ABC", 2), "居民");
  EXPECT_EQ(Right("居民地ABC", 4), "地ABC");
  EXPECT_EQ(Mid("居民地ABC", 3, 2), "地A");
  EXPECT_EQ(Mid("居民地ABC", 3), "地ABC");
  EXPECT_EQ(Mid("abc", 9), "");
  EXPECT_EQ(Left("ab", 9), "ab");
  EXPECT_EQ(InStr("居民地ABC", "A"), 4);
  EXPECT_EQ(InStr("a,b,c", ",", 3), 4);
  EXPECT_EQ(InStr("abc", "x"), 0);
  EXPECT_EQ(InStr("abc", "", 2), 2);
}

TEST(BasicText, TrimRemovesOnlyTheBlankAndUCaseOnlyAscii) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("\u3000地\u3000"), "\u3000地\u3000");  // the full-width space stays
  EXPECT_EQ(LTrim("  x "), "x ");
  EXPECT_EQ(RTrim("  x "), "  x");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(UCase("qita5 é ｑ 地"), "QITA5 é ｑ 地");
  EXPECT_EQ(LCase("JMD"), "jmd");
  EXPECT_TRUE(EqualsNoCase("Z_jmd", "z_JMD"));
  EXPECT_FALSE(EqualsNoCase("jmd", "jmd1"));
}

TEST(BasicText, SplitKeepsEmptyParts) {
  EXPECT_EQ(Split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split("a,", ","), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(Split("", ",").empty());
  EXPECT_EQ(Split("x", ","), (std::vector<std::string>{"x"}));
}

}  // namespace
}  // namespace dravik::platform::basic
