#include "survey/ui/common_tools_commands.h"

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

// ---------------------------------------------------------------------------
// Height difference

std::optional<std::string> HeightDifferenceText(const HeightInput& in) {
    const double v = DmsTextToArc(basic::Trim(in.verticalAngle));
    const double d = basic::Val(basic::Trim(in.distance));
    const double i = basic::Val(in.instrumentHeight);
    const double t = basic::Val(in.targetHeight);
    double h = 0;
    std::string horizontal;
    if (!in.slope) {
        h = std::tan(v) * d + i - t;
    } else {
        h = std::sin(v) * d + i - t;
        horizontal = "平距为:" + basic::Format(std::cos(v) * d, "0.000");
    }
    if (!std::isfinite(h)) return std::nullopt;  // a vertical angle of 90°
    return "高差计算结果为:" + basic::Format(basic::RoundHalfAway(h, 3), "0.000") + "米\r\n" + horizontal;
}

void CalculateHeightDifference(const HeightInput& input) {
    const auto text = HeightDifferenceText(input);
    if (!text) {
        MsgBox("输入格式不对！", Icon::Critical, Buttons::Ok, "错误");
        return;
    }
    MsgBox(*text, Icon::Exclamation, Buttons::Ok, "计算结果");
}

// ---------------------------------------------------------------------------
// Azimuth

std::string AzimuthText(std::string_view X, std::string_view Y, std::string_view X1, std::string_view Y1) {
    const double degrees = AzimuthOfTexts(X, Y, X1, Y1, kAzimuthDegrees).value_or(0);
    // Hundredths of a second, with the carry into minutes and degrees.
    long long hundredths = std::llround(degrees * 360000) % (360LL * 360000);
    const long long d = hundredths / 360000;
    hundredths %= 360000;
    const long long m = hundredths / 6000;
    const double s = static_cast<double>(hundredths % 6000) / 100;
    return "结果：" + std::to_string(d) + "度" + std::to_string(m) + "分" + basic::CStr(s) + "秒";
}

void CalculateAzimuth(std::string_view X, std::string_view Y, std::string_view X1, std::string_view Y1) {
    MsgBox(AzimuthText(X, Y, X1, Y1), Icon::Information, Buttons::Ok, "反算结果");
}

// ---------------------------------------------------------------------------
// Point plot

void PlotSurveyPoint(std::string_view line) {
    host::ConnectPreamble({.showBox = false});
    const std::string text = basic::Trim(line);
    const std::string name = shell::MaiMod::GetSpaceField(text, 1);
    const double x = basic::Val(shell::MaiMod::GetSpaceField(text, 2));
    const double y = basic::Val(shell::MaiMod::GetSpaceField(text, 3));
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
    const auto r = basic::ParseSingle(radians);
    if (!r) {
        MsgBox("输入格式不对！", Icon::Critical, Buttons::Ok, "错误");
        return;
    }
    MsgBox("结果:" + basic::Format(ArcToDms(*r), "0.00000000") + " (度分秒)", Icon::None, Buttons::Ok, "");
}

void DmsToRadians(std::string_view dms) {
    MsgBox("结果:" + basic::Format(DmsTextToArc(dms), "0.0000000000000") + " (弧度)", Icon::None, Buttons::Ok, "");
}

}  // namespace dravik::survey
