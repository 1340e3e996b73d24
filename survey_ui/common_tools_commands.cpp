/*
 * Turns the text of input boxes into survey results and shows them in message boxes. The height
 * difference and the azimuth are each split in two: one function reads the boxes, computes and
 * returns the text, or nothing with the reason in `why`, and its caller picks the message box from
 * that outcome. The angle conversions and the point plot do both halves in one function. No state
 * is kept between calls.
 */
#include "survey_ui/common_tools_commands.h"

#include <cmath>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_text.h"
#include "survey/angle.h"
#include "survey/azimuth.h"
#include "survey_ui/host_object.h"
#include "survey_ui/survey_text.h"

namespace dravik::survey {

namespace basic = platform::basic;
using platform::Buttons;
using platform::Icon;
using platform::MsgBox;

// ---------------------------------------------------------------------------
// Height difference

namespace {

void FormatError(const std::string& why) { MsgBox("输入格式不对！\r\n" + why, Icon::Critical, Buttons::Ok, "错误"); }

}  // namespace

std::optional<std::string> HeightDifferenceText(const HeightInput& in, std::string& why) {
  const auto vDms = BoxNumber("垂直角", in.verticalAngle, why);
  if (!vDms) return std::nullopt;
  const auto d = BoxNumber("距离", in.distance, why);
  if (!d) return std::nullopt;
  const auto i = BoxNumber("仪器高", in.instrumentHeight, why);
  if (!i) return std::nullopt;
  const auto t = BoxNumber("镜高", in.targetHeight, why);
  if (!t) return std::nullopt;
  // A vertical angle lies within ±90°; at ±90° the sight is vertical and a
  // horizontal distance gives no height.  tan 90° is no number, but in
  // floating point it is merely huge (with the conversion's guard about
  // −2e11), so it showed as a height of −20633419743048.100米; the angle is
  // therefore tested, not the result.  The slack covers the 1e-10 guard.
  const double degrees = DmsToDegree(*vDms);
  constexpr double kSlack = 1e-9;
  if (std::fabs(degrees) > 90 + kSlack) {
    why = "垂直角" + FormatDms(degrees, 4) + "不在-90度至90度之间";
    return std::nullopt;
  }
  // Only a horizontal distance is refused at 90°: with a slope distance sin 90° is 1, and h is
  // simply D + i − t.
  if (!in.slope && std::fabs(degrees) >= 90 - kSlack) {
    why = "垂直角为90度时视线竖直，平距不能计算高差";
    return std::nullopt;
  }
  const double v = degrees * kPi / 180;
  double h = 0;
  std::string horizontal;
  if (!in.slope) {
    h = std::tan(v) * *d + *i - *t;
  } else {
    // For a slope distance of 100 at 30° with i = 1.5 and t = 2, h = 0.5 · 100 + 1.5 − 2 = 49.5
    // and the horizontal distance is 86.603.
    h = std::sin(v) * *d + *i - *t;
    horizontal = "平距为:" + basic::Format(std::cos(v) * *d, "0.000");
  }
  return "高差计算结果为:" + basic::Format(basic::RoundHalfAway(h, 3), "0.000") + "米\r\n" + horizontal;
}

void CalculateHeightDifference(const HeightInput& input) {
  std::string why;
  const auto text = HeightDifferenceText(input, why);
  if (!text) {
    FormatError(why);
    return;
  }
  MsgBox(*text, Icon::Exclamation, Buttons::Ok, "计算结果");
}

// ---------------------------------------------------------------------------
// Azimuth

std::optional<std::string> AzimuthText(std::string_view X, std::string_view Y, std::string_view X1, std::string_view Y1,
                                       std::string& why) {
  const auto x1 = BoxNumber("X", X, why);
  // Each box is read only if the one before it was a number, so the reason of the first failure is
  // not overwritten and testing y2 covers all four.
  const auto y1 = x1 ? BoxNumber("Y", Y, why) : std::nullopt;
  const auto x2 = y1 ? BoxNumber("X1", X1, why) : std::nullopt;
  const auto y2 = x2 ? BoxNumber("Y1", Y1, why) : std::nullopt;
  if (!y2) return std::nullopt;
  const auto azimuth = FangWeiJiao(*x1, *y1, *x2, *y2, kAzimuthDegrees);
  if (!azimuth) {
    why = "两点重合，没有方位角";
    return std::nullopt;
  }
  // Hundredths of a second, with the carry into minutes and degrees.
  long long hundredths = std::llround(*azimuth * 360000) % (360LL * 360000);
  // 30°15′20.01″ is 10892001 hundredths: 30 · 360000 leaves 92001, and 15 · 6000 leaves 2001,
  // which is 20.01 seconds. The modulo above turns 359°59′59.996″, which rounds up to the full
  // circle, into 0 instead of 360 degrees.
  const long long d = hundredths / 360000;
  hundredths %= 360000;
  const long long m = hundredths / 6000;
  const double s = static_cast<double>(hundredths % 6000) / 100;
  return "结果：" + std::to_string(d) + "度" + std::to_string(m) + "分" + basic::CStr(s) + "秒";
}

void CalculateAzimuth(std::string_view X, std::string_view Y, std::string_view X1, std::string_view Y1) {
  std::string why;
  const auto text = AzimuthText(X, Y, X1, Y1, why);
  if (!text) {
    MsgBox("输入有错误！\r\n" + why, Icon::Critical, Buttons::Ok, "错误");
    return;
  }
  MsgBox(*text, Icon::Information, Buttons::Ok, "反算结果");
}

// ---------------------------------------------------------------------------
// Point plot

void PlotSurveyPoint(std::string_view line) {
  // The line is read whole before the drawing is touched; a coordinate
  // that is missing or no number used to plot the point at 0.
  const std::string text = basic::Trim(line);
  const std::string name = shell::MaiMod::GetSpaceField(text, 1);
  std::string why;
  const auto xRead = BoxNumber("X坐标", shell::MaiMod::GetSpaceField(text, 2), why);
  const auto yRead = xRead ? BoxNumber("Y坐标", shell::MaiMod::GetSpaceField(text, 3), why) : std::nullopt;
  if (!yRead) {
    FormatError("展点数据应为“点号 X Y [高程]”，" + why);
    return;
  }
  // yRead is only filled when xRead is, so the test above covers both. Survey X points north and Y
  // east, so the insertions below pass (y, x); the height field is not read and the point lies at
  // z = 0.
  const double x = *xRead, y = *yRead;
  host::ConnectPreamble({.showBox = false});
  host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  host::ResumeNext step;
  host::BlockPtr modelSpace;
  host::EntityPtr symbol, label;
  step([&] { modelSpace = Need(Need(host::AcadApp()).ActiveDocument()).ModelSpace(); });
  step([&] { symbol = Need(modelSpace).InsertBlock({y, x, 0}, "点位符号", 1, 1, 1, 0); });
  step([&] { label = Need(modelSpace).AddText(name, {y + 3, x, 0}, 10); });
  step([&] { Need(symbol).Update(); });
  step([&] { Need(label).Update(); });
  step([&] {
    host::Point3 low, high;
    Need(label).GetBoundingBox(low, high);
    host::AutoAcadApp().ZoomWindow(low, high);
  });
}

// ---------------------------------------------------------------------------
// Angle conversions

void RadiansToDms(std::string_view radians) {
  std::string why;
  const auto r = BoxNumber("弧度", radians, why);
  if (!r) {
    FormatError(why);
    return;
  }
  // 0.00159847457565 rad is 0.0915858°, or 0°5′29.7090″, shown as 0.05297090: of the eight
  // decimals two are minutes, two whole seconds and four the fraction of a second.
  MsgBox("结果:" + FormatDms(*r * 180 / kPi, 8) + " (度分秒)", Icon::None, Buttons::Ok, "");
}

void DmsToRadians(std::string_view dms) {
  std::string why;
  const auto v = BoxNumber("角度", dms, why);
  if (!v) {
    FormatError(why);
    return;
  }
  // The input packs minutes and seconds into its decimals: 1.3423434567 is 1°34′23.434567″, or
  // 1.573176°, which gives 0.0274571056064.
  MsgBox("结果:" + basic::Format(DmsToArc(*v), "0.0000000000000") + " (弧度)", Icon::None, Buttons::Ok, "");
}

}  // namespace dravik::survey
