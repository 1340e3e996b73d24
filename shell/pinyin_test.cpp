#include "shell/pinyin.h"

#include <gtest/gtest.h>

namespace dravik::shell::MaiMod {
namespace {

TEST(PinyinInitials, FromTheCodeRangesOfTheFirstLevel) {
  const struct {
    const char* text;
    const char* initials;
  } cases[] = {
      {"居民地", "JMD"}, {"道路A", "DLL"},  {"1号楼", "HL"}, {"ABC", ""},       {"", ""},   {"   ", ""}, {"括", "L"},
      {"困", "K"},       {" 河流 ", "HL"},  {"啊", "A"},     {"座", "Z"},       {"亍", ""},  // second level: no letter
      {"沟渠😀", "GQQ"},  {"控制点", "KZD"}, {"植被", "ZB"},  {"等高线", "DGX"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetPinyinInitials(c.text), c.initials) << c.text;
}

}  // namespace
}  // namespace dravik::shell::MaiMod
