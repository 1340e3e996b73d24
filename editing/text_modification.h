// "文字修改": many single-line texts edited at once.  The user selects the
// texts once; then the command asks again and again for one keyword and
// applies the chosen change to every selected text, reporting how many it
// changed, until the answer is empty.
#pragma once

#include <string>

namespace dravik::editing {

void ModifyTexts();

// The keyword list and the question of the loop.
inline constexpr const char* kTextKeywords = "Height Width Style Rotate ObliqueAngle  Change Insert Exit";
inline constexpr const char* kTextKeywordQuestion =
    "\r\n请选择(H高度/W宽度/S字型/R旋转/O倾斜/C替换/Insert/<空格退出>):";
// Degrees to radians with the constant the texts were always turned by.
double TextAngle(double degrees);
// "共处理5个"
std::string CountMessage(int n);

}  // namespace dravik::editing
