#include "survey_ui/iangle_commands.h"

#include <cmath>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "survey_ui/survey_text.h"

namespace dravik::survey {

namespace basic = platform::basic;

namespace {

constexpr double kRho = 206265;           // arc seconds in a radian
constexpr double kCorrection = 1.61e-05;  // the i-angle correction per millimetre of sight

}  // namespace

IangleInput DefaultIangleInput() {
  return {{"6.8", "40.3"},
          {"1492", "2492", "1492", "1492", "1925", "1925", "1925", "1925", "1005", "1004", "1004", "1005", "1440",
           "1440", "1440", "1440"}};
}

std::string IangleBoxName(int index, bool reading) {
  if (!reading) return index == 0 ? "仪器距近标尺距离D1(米)" : "仪器距远标尺距离D2(米)";
  static const char* columns[4] = {"A尺读数a1", "B尺读数b1", "A尺读数a2", "B尺读数b2"};
  return std::string(columns[index / 4]) + "第" + std::to_string(index % 4 + 1) + "次";
}

IangleOutput ComputeIangle(const IangleInput& input) {
  IangleOutput out;
  // 0. Every box holds a number, and the staffs are at different distances.
  std::array<float, 16> readings{};
  for (std::size_t k = 0; k < 16; ++k) {
    const auto r = BoxNumber(IangleBoxName(static_cast<int>(k), true), input.readings[k], out.why);
    if (!r) {
      out.failed = true;
      return out;
    }
    readings[k] = static_cast<float>(*r);
  }
  const auto d1 = BoxNumber(IangleBoxName(0, false), input.distances[0], out.why);
  const auto d2 = d1 ? BoxNumber(IangleBoxName(1, false), input.distances[1], out.why) : std::nullopt;
  if (!d1 || !d2) {
    out.failed = true;
    return out;
  }
  if (*d2 == *d1) {
    out.failed = true;
    out.why = IangleBoxName(0, false) + "与" + IangleBoxName(1, false) + "相等";
    return out;
  }
  // 1. The mean of each column of four readings, in single precision.
  for (std::size_t k = 0; k < 4; ++k) {
    float sum = 0;
    for (std::size_t j = 0; j < 4; ++j) sum += readings[4 * k + j];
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
  const std::string i1 = basic::Format(delta * kRho / ((*d2 - *d1) * 1000), "0.00");
  const std::string i2 = basic::Format((*d1 + *d2) * 1000 * kCorrection, "0.00");
  out.iAngleLine = "I角=" + i1 + "-{" + i2 + "}=" + basic::CStr(*Number(i1) - *Number(i2)) + "″";
  return out;
}

void ShowIangleFailure(const std::string& why) {
  platform::MsgBox("输入有错误！请检查。\r\n" + why, platform::Icon::Critical, platform::Buttons::Ok, "错误");
}

}  // namespace dravik::survey
