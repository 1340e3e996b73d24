// Annotation class assignment: the 34 items of the five class sub-menus of
// the map checking dialog's menu "注记".  Each gives the single-line texts
// the user picks their annotation class in a form the drawing keeps: the
// 8-digit class code in extended data of application "GISID", the layer of
// the class's feature group, and colour 3 (green).
#pragma once

#include <string>
#include <vector>

namespace dravik::annotation {

// One annotation class of the menu.  The code is eight digits, always
// handled as text: the first digit is the feature group (2 water,
// 3 settlements and facilities, 4 transport, 7 landform, 8 vegetation and
// soil), digits 2 and 3 are "09".  The layer is written in the letter case
// given (the host compares layer names without case, so "SXSS" and "sxss"
// are one layer).
struct AnnotationClass {
  const char* subMenu;
  const char* caption;
  const char* control;  // menu item of MAPcheck
  const char* code;
  const char* layer;
};

// The 34 classes in menu order.
const std::vector<AnnotationClass>& AnnotationClassTable();

// The colour of a text classed from the menu.
inline constexpr int kMenuClassColor = 3;

// Lets the user pick single-line texts on screen and gives each the class
// record, the layer and colour 3.  Each of the three changes is skipped on
// its own when the host refuses it (a layer the drawing lacks is not made):
// a text may end with its record and colour on its old layer.  Reports
// nothing.
void AssignAnnotationClass(const std::string& code, const std::string& layer);

}  // namespace dravik::annotation
