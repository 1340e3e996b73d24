// 闭合性检查 and 查找多余线: the polylines among the user's selection whose
// closed flag is off are made conspicuous (a constant width and red) and
// counted in a message box.  The two menu items are one procedure; the
// closure check asks for the width, the superfluous-line item uses 1.
#pragma once

#include <optional>

#include "shell/host/automation.h"

namespace dravik::mapcheck {

enum class MarkWidth {
  Ask,    // 闭合性检查: "标识线线宽:" on the command line
  Fixed,  // 查找多余线: width 1, nothing asked
};

// The whole command, as the menu item runs it.
void PolylineClosureCheck(MarkWidth width);

namespace closure {

// The width typed at "标识线线宽:"; nothing when the answer was cancelled or
// is not a number (the open polylines then keep their widths).
std::optional<double> AskMarkWidth(host::Utility& util);

// Every polyline whose closed flag reads false gets the width (when there
// is one; a polyline without a constant width, such as a 3-D polyline,
// keeps its own) and colour 1, and is counted.  A polyline whose flag
// cannot be read is left alone and not counted.  Returns the count;
// nullopt when the user stopped the walk with Esc (the box has said so).
std::optional<int> MarkOpenPolylines(const host::Entities& polylines, std::optional<double> width);

// The message box: the stop icon with "共发现: n条不封闭的线！", or the
// exclamation icon with "没发现不封闭的线！" for 0.
void ReportOpenCount(int count);

}  // namespace closure
}  // namespace dravik::mapcheck
