// Restyling of annotation texts by class, the button "文字修改" of the
// annotation dialog MapZJ: every single-line text the user picks gets the
// height, width factor, text style, slant and colour of the class chosen
// in the dialog.  The three road-number classes then place one circled
// road-grade digit at a picked point.  Sizes are absolute drawing units,
// whatever the drawing's scale; nothing else of a text changes (no
// extended data, layer, string, position or rotation).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::annotation {

// One class of the dialog's frame "注记修改", indexed by its option button.
struct AnnotationClassStyle {
  const char* caption;  // with ASCII apostrophes between alternatives
  int row;              // 1 to 5 inside the frame
  int left, width;      // twips
  double height;        // drawing units
  double widthFactor;
  const char* style;
  double slantDegrees;                      // negative leans left
  std::optional<int> color;                 // none: the text keeps its colour
  std::optional<double> gradeSymbolHeight;  // road-number classes only
};
inline constexpr int kStyleClassCount = 17;
const std::array<AnnotationClassStyle, kStyleClassCount>& AnnotationClassStyles();

// The styles the table uses, in the order they are looked for.  A drawing's
// style counts only when its name is equal letter case included.
inline constexpr std::array<const char*, 4> kRequiredTextStyles = {"等线体", "仿宋体", "宋体", "HZ"};
// Whether any of them is missing among the drawing's style names.
bool RequiredStyleMissing(const std::vector<std::string>& styleNames);

// The slant written to a text: degrees × 3.1415926 / 180 (that constant,
// so −15 gives −0.2617993833 radians).
double SlantRadians(double degrees);

// The circled digit "①" … "⑨" of a road grade 1 to 9; "" for any other
// grade (a fraction, 0, negative, 10 or more) and for no grade at all.
std::string RoadGradeText(std::optional<double> grade);

// The CASS command that adds the CASS environment (its text styles among
// it), sent when a required style is missing.
inline constexpr const char* kCassEnvironmentCommand = "CASSHUANJING\r\n";

// The restyling with the class of the selected option (none selected: the
// user still selects, nothing changes and nothing is written).
void RestyleAnnotationByClass(std::optional<int> option);

// Asks the road grade and a position and places its circled digit there,
// middle-centred, of the given height, style "等线体", width factor 1.
void RoadGradeSymbol(const host::DocumentPtr& doc, double symbolHeight);

}  // namespace dravik::annotation
