#include "survey/ui/stake_out_commands.h"

#include <cmath>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_text.h"
#include "survey/angle.h"
#include "survey/azimuth.h"
#include "survey/ui/host_object.h"
#include "survey/ui/survey_text.h"

namespace dravik::survey {

namespace basic = platform::basic;
using platform::Buttons;
using platform::Icon;
using platform::MsgBox;

std::optional<StakeOut> ComputeStakeOut(const StakeOutInput& in) {
    const auto sx = Number(in.stationX), sy = Number(in.stationY);
    const auto ox = Number(in.orientX), oy = Number(in.orientY);
    const auto px = Number(in.pointX), py = Number(in.pointY);
    if (!sx || !sy || !ox || !oy || !px || !py) return std::nullopt;
    // The azimuths as the shared procedure gives them (dd.mmss), in degrees;
    // coinciding points have none and count as 0.
    auto azimuth = [&](double x2, double y2) {
        const auto a = FangWeiJiao(*sx, *sy, x2, y2, kAzimuthDms);
        return a ? DmsToDegree(*a) : 0.0;
    };
    const double toOrientation = azimuth(*ox, *oy);
    const double toPoint = azimuth(*px, *py);
    double turn = toPoint - toOrientation;
    if (turn < 0) turn += 360;
    const double orientation = DmsTextToDegree(basic::Trim(in.orientReading)).value_or(0);
    StakeOut out;
    out.readingDegrees = std::fmod(orientation + turn, 360.0);
    if (out.readingDegrees < 0) out.readingDegrees += 360;
    out.distance = std::hypot(*sy - *py, *sx - *px);
    return out;
}

std::string StakeOutText(const StakeOut& result) {
    return "角度=" + DmsSecondsText(result.readingDegrees, true) + "(°′″)" + " 距离=" +
           basic::Format(result.distance, "0.000") + "米";
}

void CalculateStakeOut(const StakeOutInput& input) {
    const auto result = ComputeStakeOut(input);
    if (!result) {
        MsgBox("输入有错误！请检查。", Icon::Critical, Buttons::Ok, "错误");
        return;
    }
    MsgBox(StakeOutText(*result), Icon::Exclamation, Buttons::Ok, "计算结果");
}

const char* StakeOutPickPrompt(int index) {
    switch (index) {
        case 0: return "拾取测站点坐标:";
        case 1: return "拾取定向点数据:";
        default: return "拾取放样点数据:";
    }
}

std::optional<PickedXY> PickStakeOutPoint(int index, const std::function<void()>& hideWindow) {
    try {
        host::AcadApp() = host::GetObject(host::kCadProgId);
    } catch (const host::HostError& e) {
        if (e.code() == host::kNoApplication)
            MsgBox("AutoCAD 系统未启动或其它的错误！", Icon::Critical, Buttons::Ok, "提示");
        else
            MsgBox("未知的错误！", Icon::Critical, Buttons::Ok, "错误");
        return std::nullopt;
    }
    if (hideWindow) hideWindow();
    host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
    try {
        const host::Point3 p =
            Need(Need(host::AcadApp()).ActiveDocument()).Utility().GetPoint(std::nullopt, StakeOutPickPrompt(index));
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
