#include "shell/pinyin.h"

#include <cstdint>

#include "platform/basic_text.h"
#include "platform/text_encoding.h"

namespace dravik::shell::MaiMod {

namespace {

// The code ranges of the initials, both bounds included, in GBK codes (lead
// byte × 256 + trail byte).  They follow one another without gaps from
// B0A1 to D7FA; I, U and V begin no syllable and have none.
struct Range {
  std::uint16_t from, to;
  char letter;
};
constexpr Range kRanges[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'}, {0xB6EA, 0xB7A1, 'E'},
    {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'}, {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0A7, 'K'},
    {0xC0A8, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'}, {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'},
    {0xC6DA, 0xC8BA, 'Q'}, {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7FA, 'Z'},
};
static_assert(sizeof kRanges / sizeof kRanges[0] == 23, "23 initials: A to Z without I, U and V");

}  // namespace

std::string GetPinyinInitials(std::string_view text) {
  std::string result;
  char current = 0;
  for (char32_t c : platform::Utf8ToU32(platform::basic::Trim(text))) {
    if (const auto code = platform::GbkCode(c)) {
      for (const Range& r : kRanges) {
        if (*code >= r.from && *code <= r.to) {
          current = r.letter;
          break;
        }
      }
    }
    if (current) result += current;
  }
  return result;
}

}  // namespace dravik::shell::MaiMod
