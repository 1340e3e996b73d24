#include "cad/scripted_session.h"

#include <gtest/gtest.h>

namespace dravik::cad {
namespace {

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
  ASSERT_EQ(s[0].cadAnswers.size(), 5u);
  EXPECT_EQ(s[0].cadAnswers[0].point, (host::Point3{500000, 2500000, 0}));
  EXPECT_EQ(s[0].cadAnswers[1].text, "2F3A");
  EXPECT_EQ(s[0].cadAnswers[2].text, "141101 一般房屋");
  EXPECT_EQ(s[0].cadAnswers[3].kind, Answer::Kind::Enter);
  EXPECT_EQ(s[0].cadAnswers[4].kind, Answer::Kind::Window);
  EXPECT_EQ(s[0].boxAnswers, std::vector<std::string>{"yes"});
  EXPECT_FALSE(s[0].inputAnswers.at(0).has_value());
  EXPECT_EQ(s[0].openAnswers.at(0), (std::vector<std::string>{"a.dxf", "b.dxf"}));
  EXPECT_FALSE(s[0].saveAnswers.at(0).has_value());
  EXPECT_EQ(s[1].index, 3);
  EXPECT_EQ(s[1].escAtPolls, std::vector<int>{4});
}

TEST(ParseSession, BadLinesNameTheLine) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"point 1 2\n", 1},                    // an answer before any command
      {"command X\npoint 1\n", 2},           // a point needs X and Y
      {"command X\npoint 1 y\n", 2},         // not a number
      {"command X\nbox maybe\n", 2},
      {"command X\n\nfrobnicate\n", 3},
  };
  for (const auto& c : cases) {
    try {
      ParseSession(c.text);
      ADD_FAILURE() << c.text;
    } catch (const SessionError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace dravik::cad
