// Steps the settlement and house commands share on the drawing: the
// connected drawing, a fresh named set filled on screen, the feature code
// an entity carries and the record that writes one, questions and notices
// on the command line, the zoom about an entity and the flag line that
// marks a find.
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

// The applications under which house feature codes are written.
inline constexpr const char* kRadoz = "Radoz";

// The connect step at the head of a command, then the active drawing.
// nullptr ends the command: no CAD runs (the connect step has shown its
// box), or no drawing is open (then the box "没有打开的图形！" says so).
host::DocumentPtr ConnectedDocument(const host::ConnectForm& form = {});

// The active drawing of AcadApp, or nullptr; shows nothing.
using shell::ActiveDocument;

// The entities of a set in its order; an item that cannot be read is left
// out.
using shell::Items;

// Recreates the named set (RecreateSelectionSet) and lets the user select
// on screen with the filter; Esc or a failing step leaves it empty.
host::Entities SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter = {});

// A filter of code/value pairs (FilterPairs), in order.
host::SelectionFilter Filter(const std::vector<std::pair<std::int16_t, std::string>>& pairs);

// The outline filter of the house commands: 0 = "POLYLINE,lwPOLYLINE",
// 8 = layers ("JMD,laf").
host::SelectionFilter OutlineFilter(const std::string& layers);

// The feature code of an entity (`CassCodeXData`): the value at index 1 of
// its extended data read for all applications, as text.  nullopt when it
// has no extended data, fewer than two values, or cannot be read.
std::optional<std::string> FeatureCode(const host::Entity& entity);

// ["Radoz", code]: 1001 "Radoz", 1000 code.  Setting it replaces what the
// entity held under "Radoz" and keeps the other applications.
host::XDataArrays CodeRecord(const std::string& code);

// Writes to the command line; skipped when it fails.
void Prompt(host::Document& doc, std::string_view text);

// A question on the command line without blanks (an answer ends at a blank
// or at Enter; Enter alone gives "").  nullopt when the user cancelled it
// with Esc or it could not be asked.
std::optional<std::string> Ask(host::Document& doc, const std::string& question);

// The view window from (lower − margin) to (upper + margin), z 0, through
// AutoAcadApp; skipped when it fails.
void ZoomWindow(const host::Point3& lower, const host::Point3& upper, double margin);

// ZoomToEntity: the entity's bounding box widened by `margin` on every side.
// Returns the box (nullopt and no zoom when it cannot be read).
struct Box {
  host::Point3 min, max;
};
std::optional<Box> ZoomToEntity(const host::Entity& entity, double margin);

// The bounding box of an entity, or nullopt.
std::optional<Box> BoundingBox(const host::Entity& entity);

// FlagLine: an old-style polyline in model space from (x, 0, 0) to
// (x, y, 0), updated, left on the drawing's current layer and colour.
// nullptr when it could not be added.
host::EntityPtr AddFlagLine(host::Document& doc, double x, double y);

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
