// "弧转线段": arcs, and the arc parts of lightweight polylines, replaced by
// chords of about a given length.  Each arc longer than the length becomes
// a lightweight polyline whose vertices lie on the arc at equal angle
// steps from its start point to its end point; a polyline with arc parts is
// exploded, its long arcs replaced, and the parts joined again by the CAD's
// PEDIT.  What replaces an entity keeps its colour, linetype, layer and
// extended data.
#pragma once

#include <optional>
#include <vector>

#include "shell/host/value_types.h"

namespace dravik::editing {

void ArcsToChords();

// The values of one arc (angles in radians, counter-clockwise sweep from
// the start point to the end point).
struct ArcValues {
  host::Point3 center, start, end;
  double radius = 0;
  double startAngle = 0;
  double totalAngle = 0;
};

// The step count n = Int(TA / tan(L / R)) of an arc for the segment length
// L; nullopt when it comes out below 1 (the arc is then left as it is).
std::optional<int> ChordSteps(const ArcValues& arc, double length);
// The n + 1 vertices (x, y pairs) of the chord polyline: the start point,
// n - 1 points on the arc at equal angle steps d = TA / n, the end point.
std::vector<double> ChordVertices(const ArcValues& arc, int steps);

}  // namespace dravik::editing
