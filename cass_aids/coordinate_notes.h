// Coordinates written into the drawing as text, in survey axes: the number
// after "X=" or " X " is the drawing y (north), after "Y=" or " Y " the
// drawing x (east).
#pragma once

#include <string>

#include "shell/host/value_types.h"

namespace dravik::cass_aids {

// "标线坐标 [引线式]": every vertex of a picked lightweight polyline gets a
// leader to a picked point, a horizontal tail and its two coordinates over
// and under the tail, on layer "ZB_ZJ"; all labels of a run form one
// unnamed group.
void LeaderCoordinateNotes();

// The leader label of one vertex (x, y) for the picked point (px, py) at the
// scale factor k = denominator / 500: the leader's three vertices as x, y, z
// triples, where the texts start, and the texts.
struct LeaderLabel {
  std::vector<double> leader;
  host::Point3 northAt;
  host::Point3 eastAt;
  std::string north;
  std::string east;
  double height = 0;
};
LeaderLabel LayoutLeaderLabel(double x, double y, double px, double py, double k);

// "坐标注记 [纵横式]": at each picked point, the east coordinate as a
// horizontal text and the north coordinate as a vertical one, on layer
// "tk" in style "hz", until Esc, Enter or a pick with x = 0.  OSMODE is
// the user's again afterwards.
void CrossCoordinateNotes();

}  // namespace dravik::cass_aids
