// How the survey dialogs read the numbers the user typed: the angle and
// azimuth procedures of the shared module take "a number or text holding a
// number", and report a text that is no number in their own way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik::survey {

/// The whole text as a number (blanks at both ends aside); nothing for an
/// empty text or one that is not a number.
std::optional<double> Number(std::string_view text);

/// DmsToDegree of a typed angle.  A text that is no number shows the
/// critical box "错误！！" titled "错误" and gives nothing (callers count it
/// as 0).
std::optional<double> DmsTextToDegree(std::string_view text);

/// DmsToArc of a typed angle: radians, 0 after the box of DmsTextToDegree.
double DmsTextToArc(std::string_view text);

/// FangWeiJiao of four typed coordinates (survey axes, X north): nothing
/// when a text is no number or the two points coincide.
std::optional<double> AzimuthOfTexts(std::string_view X1, std::string_view Y1, std::string_view X2,
                                     std::string_view Y2, int mode);

/// An angle in decimal degrees as DmsAngle text "d.mmss" with whole
/// seconds, rounded to the nearest second with the carry into minutes and
/// degrees (29°59′59.6″ gives 30.0000, never 29.5960).  The angle is first
/// brought into [0, 360) when `reduce` is set.
std::string DmsSecondsText(double degrees, bool reduce);

}  // namespace dravik::survey
