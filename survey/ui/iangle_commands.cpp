#include "survey/ui/iangle_commands.h"

#include <cmath>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "survey/ui/survey_text.h"

namespace dravik::survey {

namespace basic = platform::basic;

namespace {

constexpr double kRho = 206265;          // arc seconds in a radian
constexpr double kCorrection = 1.61e-05;  // the i-angle correction per millimetre of sight

}  // namespace

IangleInput DefaultIangleInput() {
    return {{"6.8", "40.3"},
            {"1492", "2492", "1492", "1492", "1925", "1925", "1925", "1925", "1005", "1004", "1004", "1005", "1440",
             "1440", "1440", "1440"}};
}

IangleOutput ComputeIangle(const IangleInput& input) {
    IangleOutput out;
    // 1. The mean of each column of four readings, in single precision.
    for (std::size_t k = 0; k < 4; ++k) {
        float sum = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const auto r = basic::ParseSingle(input.readings[4 * k + j]);
            if (!r) {
                out.failed = true;
                return out;
            }
            sum += static_cast<float>(*r);
        }
        out.means.push_back(basic::Format(sum / 4.0f, "0.0"));
    }
    // 2. The height differences of the displayed means.
    auto difference = [](const std::string& a, const std::string& b) {
        return basic::Format(*Number(a) - *Number(b), "0.0");
    };
    out.h1 = difference(out.means[0], out.means[1]);
    out.h2 = difference(out.means[2], out.means[3]);
    // 3, 4. Half the difference of the height differences, in millimetres.
    const float delta = static_cast<float>((basic::Val(*out.h2) - basic::Val(*out.h1)) / 2);
    out.deltaLine = "◇=[(a2-b2)-(a1-b1)]=(" + *out.h2 + "-{" + *out.h1 + "})/2=" + basic::CStrSingle(delta) + "mm";
    // 5 to 7. The i-angle and its correction, in arc seconds.
    const double d1 = basic::Val(input.distances[0]);
    const double d2 = basic::Val(input.distances[1]);
    if (d2 == d1) {
        out.failed = true;
        return out;
    }
    const std::string i1 = basic::Format(delta * kRho / ((d2 - d1) * 1000), "0.00");
    const std::string i2 = basic::Format((d1 + d2) * 1000 * kCorrection, "0.00");
    out.iAngleLine = "I角=" + i1 + "-{" + i2 + "}=" + basic::CStr(*Number(i1) - *Number(i2)) + "″";
    return out;
}

void ShowIangleFailure() {
    platform::MsgBox("输入有错误！请检查。", platform::Icon::Critical, platform::Buttons::Ok, "错误");
}

}  // namespace dravik::survey
