// The small tools of the common calculations dialog "常用工具": the height
// difference of a sighting, the azimuth between two survey points, one
// survey point plotted into the drawing, and angles between radians and
// degrees.minutes-seconds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravik::survey {

/// The height-difference boxes: vertical angle v (DmsAngle), distance D,
/// instrument height i and target height t (metres), and whether D is a
/// slope distance.
struct HeightInput {
  std::string verticalAngle, distance, instrumentHeight, targetHeight;
  bool slope = false;
};

/// h = tan v · D + i − t for a horizontal distance, h = sin v · D + i − t
/// for a slope distance (which also gives the horizontal distance cos v · D):
/// "高差计算结果为:4.666米\r\n" and, for a slope distance, "平距为:99.905".
/// Nothing, with `why` naming the reason, when a box is not a number
/// (letters, or empty: "“仪器高”是空的"), when the vertical angle lies
/// beyond ±90°, or when it is ±90° with a horizontal distance (a vertical
/// sight has no horizontal distance to take a tangent over).
std::optional<std::string> HeightDifferenceText(const HeightInput& input, std::string& why);
/// 计 算 of the height difference: the box (exclamation, "计算结果"), or
/// "输入格式不对！" and the reason (critical, "错误").
void CalculateHeightDifference(const HeightInput& input);

/// "结果：30度15分20.01秒": the azimuth from (X, Y) to (X1, Y1), survey axes,
/// with the seconds rounded to hundredths.  Nothing, with `why`, when a box
/// is not a number or the two points coincide ("两点重合，没有方位角").
std::optional<std::string> AzimuthText(std::string_view X, std::string_view Y, std::string_view X1, std::string_view Y1,
                                       std::string& why);
/// 计 算 of the azimuth: the box (information, "反算结果"), or the reason
/// (critical, "错误").
void CalculateAzimuth(std::string_view X, std::string_view Y, std::string_view X1, std::string_view Y1);

/// 展点: plots the point of a line "name X Y [height]" (blanks between) as
/// the block "点位符号" at (Y, X) with its name 3 units east of it, height 10,
/// and zooms to the name.  Every step that fails is skipped silently.  A
/// line whose X or Y is missing or not a number shows "输入格式不对！" and
/// the reason, and nothing is plotted.
void PlotSurveyPoint(std::string_view line);

/// 弧度->角度: "结果:0.05297090 (度分秒)", read and computed in double
/// precision and rounded as an angle (0.53232542185827 shows 30.30000000);
/// a text that is no number shows "输入格式不对！" and the reason instead.
void RadiansToDms(std::string_view radians);
/// 角度->弧度: "结果:0.0274571056064 (弧度)"; a text that is no number
/// shows "输入格式不对！" and the reason instead.
void DmsToRadians(std::string_view dms);

}  // namespace dravik::survey
