// The selection engine behind the automation interface's selection sets and
// the command line's object selection (implemented in host_selection.cpp).
//
// Our CAD selects by geometry whatever the view shows: a window or crossing
// pick finds entities outside the visible part of the drawing too.
#pragma once

#include <vector>

#include "cad/host/host_session.h"

namespace dravik::cad::selection {

enum class Shape {
  Window,    // every point of the entity's outline inside the polygon
  Crossing,  // an outline point inside, or an outline segment crossing the boundary
  Fence,     // an outline segment crossing the fence line
};

// Model space entities that the shape takes, in drawing order.  Entities on
// layers that are off or frozen are left out, and so are those that fail
// `filter` (tested before the geometry, which costs far more).
std::vector<Entity*> ByShape(const DocState& doc, Shape shape, const std::vector<Point2>& polygon,
                             const host::SelectionFilter& filter = {});
// The topmost entity under a pick box of a few pixels about p that passes
// `filter` (nullptr when none); wipeouts only while their frames are shown.
// A text is under the box wherever its box, as drawn, is.
Entity* AtPoint(const DocState& doc, Point2 p, const host::SelectionFilter& filter = {});
// The filter of the on-screen selection of `doc` waiting for the user
// (empty when none waits or it has none): what a click at it may take.
host::SelectionFilter PromptFilter(const DocState& doc);
// Whether a pick may take the entity at all (live, model space, layer on
// and thawed).
bool Selectable(const Entity& e, const DocState& doc);
// Whether the entity passes every pair of the filter (ANDed).  Throws
// HostError(kInvalidArgument) for a group code the filter does not know.
bool Passes(const Entity& e, const host::SelectionFilter& filter);

}  // namespace dravik::cad::selection
