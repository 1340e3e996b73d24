// Vegetation symbols and boundaries given their codes: the two items of the
// map checking dialog's menu "植被".
//
//   "果园符号处理": orchard symbols drawn as loose geometry (a short upright
//   stem line with a small circle at its lower end) become references of
//   the symbol block "gc125"; the loose stem and circle go to layer "4".
//   "植被层配Dudur属性": each picked vegetation boundary is shown in red and
//   the user answers its class from a numbered list; the class code goes
//   into its extended data under "GISID", and it goes to "植被面" in green.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::terrain {

// A loose orchard stem: a line longer than 0.7 and shorter than 0.71,
// drawn upwards (its angle strictly between 1.57 and 1.58 radians).
bool IsOrchardStem(double length, double angle);

// The class codes in the order of the question's numbers (1 to 18).
struct VegetationClass {
  int answer;
  const char* word;
  const char* code;
};
const std::vector<VegetationClass>& VegetationClassChoices();
// The code of an answer; nullopt outside 1 to 18.
std::optional<std::string> VegetationClassCode(int answer);
// The list shown on the command line before the question.
std::string VegetationClassMenu();

// "果园符号处理".
void RepairOrchardSymbols();
// "植被层配Dudur属性".
void CodeVegetationBoundaries();

}  // namespace dravik::terrain
