/*
 * Runs WcMatch over a table of texts and patterns that covers both of its paths: plain names
 * separated by commas, and patterns with wildcards, brackets, escapes and negation.
 */
#include "cad/host/host_wcmatch.h"

#include <gtest/gtest.h>

namespace dravik::cad {
namespace {

struct Case {
  const char* text;
  const char* pattern;
  bool ci;
  bool expected;
};

// A new rule is tested by adding a row. The rows with an empty text matter: a trailing comma
// leaves an empty alternative that accepts it, while "?" does not.
TEST(WcMatch, Table) {
  const Case cases[] = {
      {"LWPOLYLINE", "POLYLINE,lwPOLYLINE", true, true},
      {"POLYLINE", "POLYLINE,lwPOLYLINE", true, true},
      {"MTEXT", "TEXT", true, false},
      {"独有宗地12", "独有宗地*,共有宗地*", false, true},
      {"共有宗地", "独有宗地*,共有宗地*", false, true},
      {"争议宗地", "独有宗地*,共有宗地*", false, false},
      {"dlss", "DLSS", true, true},
      {"dlss", "DLSS", false, false},
      {"A1", "@#", false, true},
      {"A-", "@.", false, true},
      {"房", "?", false, true},  // one Chinese character is one character
      {"房屋", "?", false, false},
      {"abc", "~abc", false, false},
      {"abd", "~abc", false, true},
      {"b", "[abc]", false, true},
      {"d", "[~abc]", false, true},
      {"a", "[~abc]", false, false},
      {"5", "[0-9]", false, true},
      {"*", "`*", false, true},
      {"x", "`*", false, false},
      {"a,b", "a`,b", false, true},
      {"", "*", false, true},
      {"", "?", false, false},
      {"141101-2", "141101*", false, true},
      {"1411012", "141101", false, false},
      {"LWPOLYLINE", "lwPOLYLINE,", true, true},
      {"", "lwPOLYLINE,", true, true},
      {"TEXT", "LINE,text,MTEXT", true, true},
      {"TEX", "LINE,TEXT", true, false},
      {"房屋", "地块,房屋", false, true},
  };
  // EXPECT_EQ lets the loop go on after a failure, and the text and pattern are printed because
  // all rows share this one line.
  for (const auto& c : cases) EXPECT_EQ(WcMatch(c.text, c.pattern, c.ci), c.expected) << c.text << " ~ " << c.pattern;
}

}  // namespace
}  // namespace dravik::cad
