// How the survey dialogs read the numbers the user typed.  A box is read
// as a whole: letters or blanks are never taken as 0, and a box that is not
// a number is named in the message, so no result is ever computed from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik::survey {

/// The whole text as a number (blanks at both ends aside); nothing for an
/// empty text or one that is not a number.
std::optional<double> Number(std::string_view text);

/// Why a calculator box holds no number, naming the box as the window
/// labels it: "“距离”是空的", "“距离”不是数字：1oo".
std::string NotANumberText(std::string_view box, std::string_view text);

/// The number of a calculator box (the whole text, blanks at both ends
/// aside); nothing, with `why` set by NotANumberText, for an empty box or
/// one that is not a number.  Letters and blanks are never read as 0.
std::optional<double> BoxNumber(std::string_view box, std::string_view text, std::string& why);

/// An angle in decimal degrees as DmsAngle text "d.mmss" with whole
/// seconds, rounded to the nearest second with the carry into minutes and
/// degrees (29°59′59.6″ gives 30.0000, never 29.5960): FormatDms with four
/// decimals.  The angle is first brought into [0, 360) when `reduce` is
/// set (359°59′59.6″ then reads 0.0000).
std::string DmsSecondsText(double degrees, bool reduce);

}  // namespace dravik::survey
