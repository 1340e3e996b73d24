// Fixed annotation labels, the row of labels "门牌" … "地砖" along the top of
// the annotation dialog MapZJ: one click places one annotation text of a
// fixed kind at a picked point — a house number, an overhanging-storey
// figure, or a fixed word for vegetation and ground cover — scaled to the
// map, in style "HZ" on layer "ZJ".  House numbers and overhang figures also
// get their CASS feature code.
//
// Unlike the other annotation commands this one ends at its first failing
// step (HostError leaves it) and undoes nothing: a cancelled prompt ends it
// without drawing, and a text already made stays as far as it got.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace dravik::annotation {

struct FixedLabel {
  const char* caption;  // the label's text; the text placed for rows 2 to 12
  const char* asks;     // number prompt (after a line break), or nullptr
  double heightFactor;  // times the scale factor k
  std::optional<int> color;
  const char* featureCode;  // feature-code record, or nullptr
  const char* message;      // written after placing, or nullptr
  bool red;                 // caption shown in red
};
inline constexpr int kFixedLabelCount = 13;
const std::array<FixedLabel, kFixedLabelCount>& FixedLabelTable();

inline constexpr const char* kLabelLayer = "ZJ";
inline constexpr const char* kLabelStyle = "HZ";

// The scale factor k: "userr1" / 500, with 0 taken as 500.
double LabelScaleFactor(double userr1);

// A typed number as its text: general form, no group separators, no
// trailing zeros (12.50 gives "12.5").
std::string NumberText(double value);

// One click on the label of that index (0 to 12).  Throws HostError at the
// first failing step; an index outside the row does nothing.
void PlaceFixedLabel(int index);

}  // namespace dravik::annotation
