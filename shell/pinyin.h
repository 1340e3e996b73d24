// Pinyin initials of a Chinese name, without a dictionary: the first level
// of the GB2312 character set (3,755 characters) is ordered by pinyin, so
// each initial letter owns one range of character codes.
#pragma once

#include <string>
#include <string_view>

namespace dravik::shell::MaiMod {

// One upper-case letter per character of the text (blanks stripped at both
// ends), from the first first-level character on: 居民地 gives "JMD".  A
// character outside every range (ASCII, punctuation, second-level or
// non-GBK characters) repeats the letter before it, and adds nothing
// before the first letter: 道路A gives "DLL", 1号楼 gives "HL".
std::string GetPinyinInitials(std::string_view text);

}  // namespace dravik::shell::MaiMod
