// 结构至Z_jmd and 查”建“字: picked single-line texts walked one by one.
//
// The confirmation shows each structure text (leading character 砼, 混 or
// 砖) of the settlement layer in red with a yellow marker circle and asks
// whether it is wanted: yes moves it to the finished-house layer in colour
// 7, no leaves it and draws a flag line to it.  The search marks every text
// beginning with "建" with a flag line.  Both stop on Esc.
#pragma once

#include <string>
#include <string_view>

namespace dravik::settlement {

// "结构至Z_jmd" (MAPcheck_Autocad_jmd_jgzzjmd).
void ConfirmStructureTexts();
// "查”建“字" (MAPcheck_Autocad_jmd_cjz).
void FindBuildingCharacter();

namespace texts {

inline constexpr const char* kWantedQuestion = "是否是需要的Y/N<Y>";
inline constexpr const char* kInterrupted = "被用户中断！";

// The first character of a text string after its blanks at both ends are
// removed ("" for a blank string).
std::string LeadingCharacter(std::string_view text);

}  // namespace texts
}  // namespace dravik::settlement
