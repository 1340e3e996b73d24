/*
 * Turns the texts of the stake-out window into a circle reading and a distance, and fills
 * coordinate boxes from points picked in the CAD. A calculation parses the seven texts, takes two
 * azimuths from the station and adds the angle between them to the orientation reading; the
 * outcome or the reason for failure ends in a message box. A pick runs separately and returns
 * texts, so its result passes through the same parsing as typed input.
 */
#include "survey_ui/stake_out_commands.h"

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

std::optional<StakeOut> ComputeStakeOut(const StakeOutInput& in, std::string& why) {
  // The order must match kStakeOutBoxNames, since one index selects both the text and the name
  // used in the message. The first box that fails ends the calculation.
  const std::string* texts[7] = {&in.stationX,      &in.stationY, &in.orientX, &in.orientY,
                                 &in.orientReading, &in.pointX,   &in.pointY};
  double v[7];
  for (int k = 0; k < 7; ++k) {
    const auto n = BoxNumber(kStakeOutBoxNames[k], *texts[k], why);
    if (!n) return std::nullopt;
    v[k] = *n;
  }
  const double sx = v[0], sy = v[1], ox = v[2], oy = v[3], px = v[5], py = v[6];
  // The azimuths as the shared procedure gives them (dd.mmss), in degrees.
  const auto toOrientation = FangWeiJiao(sx, sy, ox, oy, kAzimuthDms);
  if (!toOrientation) {
    why = "定向点与测站点重合，没有定向方向";
    return std::nullopt;
  }
  const auto toPoint = FangWeiJiao(sx, sy, px, py, kAzimuthDms);
  if (!toPoint) {
    why = "放样点与测站点重合，没有放样方向";
    return std::nullopt;
  }
  // Both azimuths are converted before subtracting, because dd.mmss values do not subtract as
  // decimals: 30.3000 less 29.4500 is 45′, or 0.75°, not 0.85. With the default input the azimuths
  // are 75° and 45°, so the turn is 30°.
  double turn = DmsToDegree(*toPoint) - DmsToDegree(*toOrientation);
  if (turn < 0) turn += 360;
  StakeOut out;
  // Reading and turn can pass the full circle: 350° plus 20° gives 370°, reduced to 10°.
  out.readingDegrees = std::fmod(DmsToDegree(v[4]) + turn, 360.0);
  // fmod keeps the sign of its first argument, so a negative sum needs one more turn: -10° becomes
  // 350°.
  if (out.readingDegrees < 0) out.readingDegrees += 360;
  out.distance = std::hypot(sy - py, sx - px);
  return out;
}

std::string StakeOutText(const StakeOut& result) {
  return "角度=" + DmsSecondsText(result.readingDegrees, true) + "(°′″)" +
         " 距离=" + basic::Format(result.distance, "0.000") + "米";
}

void CalculateStakeOut(const StakeOutInput& input) {
  std::string why;
  const auto result = ComputeStakeOut(input, why);
  if (!result) {
    MsgBox("输入有错误！请检查。\r\n" + why, Icon::Critical, Buttons::Ok, "错误");
    return;
  }
  MsgBox(StakeOutText(*result), Icon::Exclamation, Buttons::Ok, "计算结果");
}

const char* StakeOutPickPrompt(int index) {
  switch (index) {
    case 0:
      return "拾取测站点坐标:";
    case 1:
      return "拾取定向点数据:";
    // Any index other than 0 and 1 gets the prompt for the point to set out.
    default:
      return "拾取放样点数据:";
  }
}

std::optional<PickedXY> PickStakeOutPoint(int index, const std::function<void()>& hideWindow) {
  try {
    // The lookup is renewed for each pick and stored in the shared application object that the
    // point request below reads.
    host::AcadApp() = host::GetObject(host::kCadProgId);
  } catch (const host::HostError& e) {
    if (e.code() == host::kNoApplication)
      MsgBox("AutoCAD 系统未启动或其它的错误！", Icon::Critical, Buttons::Ok, "提示");
    else
      MsgBox("未知的错误！", Icon::Critical, Buttons::Ok, "错误");
    return std::nullopt;
  }
  // Hiding waits until the CAD was found, so a failed lookup leaves the window on screen. Nothing
  // here shows it again, whether the pick succeeds or not; that is left to the caller. An empty
  // function is skipped, as calling it would throw.
  if (hideWindow) hideWindow();
  host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  try {
    const host::Point3 p =
        Need(Need(host::AcadApp()).ActiveDocument()).Utility().GetPoint(std::nullopt, StakeOutPickPrompt(index));
    // The axes swap here: the CAD's y is north and becomes the survey X, its x is east and becomes
    // Y.
    return PickedXY{shell::MaiMod::FormatDecimals(p.y, 4, 0), shell::MaiMod::FormatDecimals(p.x, 4, 0)};
  } catch (const host::HostError& e) {
    // Enter alone or Esc: no point was given.
    if (e.code() == host::kE_FAIL || e.code() == host::kUserCancelled)
      MsgBox("没有获取坐标值。", Icon::Exclamation, Buttons::Ok, "提示");
    else
      MsgBox("未知的错误！", Icon::Critical, Buttons::Ok, "错误");
    return std::nullopt;
  }
}

}  // namespace dravik::survey
