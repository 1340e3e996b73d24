// New spot heights between two contours: the menu host's "等高线内插高程".
//
// The interpolation is the CAD's own: with the running object snap set to
// Nearest every picked point lies on the object under the cursor and
// carries its z.  The user picks a point on one contour and one on the
// neighbouring contour; a temporary line joins them; the point picked on
// that line carries the height of the straight line there.  An elevation
// point and its annotation are made at it, and the next pass begins, until
// a pick is cancelled.
#pragma once

#include <string>

#include "shell/host/automation.h"

namespace dravik::terrain {

// What the scale answer selects for the whole run.
struct InterpolationScale {
  double textHeight;  // annotation height: 1, 2, 4
  double blockScale;  // point symbol scale in x and y: 0.5, 1, 2
};
// "1"/"a"/"" 1:500, "2"/"b" 1:1000, "3"/"c" 1:2000, compared exactly (case
// included); anything else as 1:500.
InterpolationScale ScaleForAnswer(const std::string& answer);

// The annotation's alignment point lies this far east of the point, at
// every map scale.
inline constexpr double kAnnotationOffset = 0.6;

// The annotation and the point of one spot height at p, as the pass makes
// them.  When the point cannot be made (block "gc200" missing) the
// annotation is taken away again, so that no annotation stands without its
// point; nullptr then.
host::EntityPtr MakeSpotHeight(const host::DocumentPtr& doc, const host::Point3& p, const InterpolationScale& scale);

// The command.
void InterpolateBetweenContours();

}  // namespace dravik::terrain
