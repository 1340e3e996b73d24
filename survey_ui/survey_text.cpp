#include "survey_ui/survey_text.h"

#include <cmath>

#include "platform/basic_text.h"
#include "survey/angle.h"

namespace dravik::survey {

std::optional<double> Number(std::string_view text) { return platform::basic::ParseNumber(text); }

std::string NotANumberText(std::string_view box, std::string_view text) {
  const std::string name = "“" + std::string(box) + "”";
  const std::string trimmed = platform::basic::Trim(text);
  return trimmed.empty() ? name + "是空的" : name + "不是数字：" + trimmed;
}

std::optional<double> BoxNumber(std::string_view box, std::string_view text, std::string& why) {
  const auto v = Number(text);
  if (!v) why = NotANumberText(box, text);
  return v;
}

std::string DmsSecondsText(double degrees, bool reduce) {
  if (reduce) {
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees += 360;
    // What rounds up to a full turn is read as 0.
    if (degrees >= 360 - 0.5 / 3600) degrees = 0;
  }
  return FormatDms(degrees, 4);
}

}  // namespace dravik::survey
