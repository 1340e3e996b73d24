// One wipeout behind a group of objects, and the CAD's property brush.
#pragma once

#include <optional>
#include <string>

#include "shell/host/automation.h"

namespace dravik::drawing_tools {

// The wipeout's margin around the objects, drawing units.
inline constexpr double kWipeoutMargin = 0.15;

// 组合消隐[单次]: left button masks behind the selected objects; right
// button pops up the menu "消隐".
void CombinedWipeoutMouseDown(int button);
// AutoCAD属性刷.
void PropertyBrush();

// The union of the bounding boxes of the entities; nullopt when none could
// be read.
struct Box2 {
  double minX, minY, maxX, maxY;
};
std::optional<Box2> UnionBox(const host::Entities& entities);

// "wipeout\r" and the four corners of the box grown by the margin (lower
// left, lower right, upper right, upper left), each "x,y\r", and one more
// "\r" closing the outline.
std::string WipeoutCommand(const Box2& box);

}  // namespace dravik::drawing_tools
