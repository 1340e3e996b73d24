#include "survey/ui/survey_text.h"

#include <cmath>
#include <cstdio>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "survey/angle.h"
#include "survey/azimuth.h"

namespace dravik::survey {

std::optional<double> Number(std::string_view text) { return platform::basic::ParseNumber(text); }

std::optional<double> DmsTextToDegree(std::string_view text) {
    const auto v = Number(text);
    if (!v) {
        platform::MsgBox("错误！！", platform::Icon::Critical, platform::Buttons::Ok, "错误");
        return std::nullopt;
    }
    return DmsToDegree(*v);
}

double DmsTextToArc(std::string_view text) {
    const auto degrees = DmsTextToDegree(text);
    return degrees ? *degrees * kPi / 180 : 0;
}

std::optional<double> AzimuthOfTexts(std::string_view X1, std::string_view Y1, std::string_view X2,
                                     std::string_view Y2, int mode) {
    const auto x1 = Number(X1), y1 = Number(Y1), x2 = Number(X2), y2 = Number(Y2);
    if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
    return FangWeiJiao(*x1, *y1, *x2, *y2, mode);
}

std::string DmsSecondsText(double degrees, bool reduce) {
    if (reduce) {
        degrees = std::fmod(degrees, 360.0);
        if (degrees < 0) degrees += 360;
    }
    const bool negative = degrees < 0;
    long long seconds = std::llround(std::abs(degrees) * 3600);
    if (reduce) seconds %= 360LL * 3600;  // 359°59′59.6″ rounds to 0°00′00″
    const long long d = seconds / 3600;
    const long long m = seconds / 60 % 60;
    const long long s = seconds % 60;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld%02lld", negative && seconds ? "-" : "", d, m, s);
    return buf;
}

}  // namespace dravik::survey
