// What the settlement and house commands share beyond the shell's command
// steps: their outline filter and the outline's vertices.
//
// Every step here skips what fails (the commands' convention): a step that
// cannot be done gives an empty result and shows nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_steps.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::settlement {

using shell::ActiveDocument;
using shell::AddFlagLine;
using shell::Ask;
using shell::BoundingBox;
using shell::Box;
using shell::ConnectedDocumentOrNotice;
using shell::FeatureCode;
using shell::Filter;
using shell::Items;
using shell::Prompt;
using shell::SelectOnScreen;
using shell::SetFeatureCode;
using shell::ZoomToEntity;
using shell::ZoomWindow;

// The outline filter of the house commands: 0 = "POLYLINE,lwPOLYLINE",
// 8 = layers ("JMD,laf").
host::SelectionFilter OutlineFilter(const std::string& layers);

// The first vertex (x, y) of a polyline: the first two values of its
// vertex list, which both kinds of polyline store first.
std::optional<host::Point3> FirstVertex(const host::Entity& polyline);

// The (x, y) of each vertex of a polyline, in order: pairs for a
// lightweight polyline, triples (z dropped) for an old-style one.  Empty
// when the list cannot be read.
std::vector<host::Point3> Vertices(const host::Entity& polyline);

// The window polygon of an outline for a polygon selection: x, y, 0 of each
// vertex in order, not closed explicitly.
std::vector<double> PolygonOf(const std::vector<host::Point3>& vertices);

}  // namespace dravik::settlement
