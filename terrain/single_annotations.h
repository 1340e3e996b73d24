// Elevation annotations sorted out one by one with the annotation probe:
// the three items of the map checking dialog's menu "高程".
//
//   "高程点处理": a lone annotation (nothing but itself within its probe)
//   goes to layer "1", so that annotations without a point stand apart.
//   "梅州高程只有1个点": where exactly one drawing point on "GCD" lies within
//   an annotation's probe, the point takes the annotation's value as its
//   height and the pair is settled on "gcd1" in cyan.
//   "梅州高程只有多个点": the same, but a point is only confirmed when its
//   height already agrees with the annotation to within 0.02.
#pragma once

#include <string>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::terrain {

// The tolerance of the confirming rule, compared with a strict "less than".
inline constexpr double kConfirmTolerance = 0.02;

// "高程点处理".
void SetApartLoneAnnotations();

// How a found point is settled.
enum class SettleRule {
  WriteHeight,   // "梅州高程只有1个点": always, writing the annotation's value
  ConfirmHeight  // "梅州高程只有多个点": only when |z - value| < 0.02
};

// The point takes the annotation's value as its z (x and y stay) when the
// rule allows, then point and annotation go to "gcd1" in colour 4; they are
// marked only once the height is written.  An annotation that is no number
// leaves the pair as it was and is noted in `unread`.  True when the pair
// was settled.
bool SettlePoint(const host::EntityPtr& annotation, const host::EntityPtr& point, SettleRule rule,
                 std::vector<std::string>* unread = nullptr);

// "梅州高程只有1个点" and "梅州高程只有多个点".
void PointHeightsFromAnnotations(SettleRule rule);

}  // namespace dravik::terrain
