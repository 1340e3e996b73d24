// Setting out a point with a total station: from the station, an
// orientation point with the horizontal circle reading set on it, and the
// point to set out (survey axes, X north), the circle reading to turn to
// and the horizontal distance.
//
//   reading = orientation reading + (azimuth to the point − azimuth to the
//             orientation point), brought into [0°, 360°)
//   distance = √((Ys − Yp)² + (Xs − Xp)²)
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace dravik::survey {

/// What the window's boxes hold (Text22(2), (3), (5) to (9)).
struct StakeOutInput {
  std::string stationX = "100", stationY = "100";
  std::string orientX = "200", orientY = "200";
  std::string orientReading = "0.0000";  ///< DmsAngle
  std::string pointX = "136.6025", pointY = "236.6025";
};

struct StakeOut {
  double readingDegrees = 0;  ///< the circle reading to set, [0, 360)
  double distance = 0;        ///< metres
};

/// The boxes as the window labels them, for the messages, in the order of
/// StakeOutInput.
inline constexpr const char* kStakeOutBoxNames[7] = {"测站点坐标 X", "测站点坐标 Y", "定向点坐标 X", "定向点坐标 Y",
                                                     "定向角",       "放样点坐标 X", "放样点坐标 Y"};

/// The reading and the distance; nothing, with `why` naming the reason,
/// when a box is not a number (letters, or empty) or when the orientation
/// point or the point to set out coincides with the station (no direction
/// to measure from or to).
std::optional<StakeOut> ComputeStakeOut(const StakeOutInput& input, std::string& why);

/// "角度=30.0000(°′″) 距离=141.421米": the reading in whole seconds, the
/// distance to the millimetre.
std::string StakeOutText(const StakeOut& result);

/// 计 算: the result box (exclamation, "计算结果"), or "输入有错误！请检查。"
/// and the reason (critical, "错误").
void CalculateStakeOut(const StakeOutInput& input);

/// The prompts of the three pick buttons (station, orientation point, point
/// to set out).
const char* StakeOutPickPrompt(int index);

/// The texts a picked point writes into its X and Y boxes.
struct PickedXY {
  std::string x, y;
};

/// A pick button: looks the CAD up, hides the window (hideWindow), brings
/// the CAD to the front and asks for the point.  The X and Y texts of the
/// point (north, east, four decimals), or nothing after the box that says
/// why: "没有获取坐标值。" when no point was given, "AutoCAD 系统未启动或其它的
/// 错误！" when no CAD runs (the window is not hidden then), "未知的错误！"
/// otherwise.
std::optional<PickedXY> PickStakeOutPoint(int index, const std::function<void()>& hideWindow);

}  // namespace dravik::survey
