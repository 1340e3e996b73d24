// Steps the terrain commands share on the drawing: the active drawing,
// named selection sets filled on screen or from the whole drawing, layers
// made sure to exist, zooms, flag lines and the command-line prompt.
//
// Every step here skips what fails (the commands' convention): a step that
// cannot be done gives an empty result and shows nothing.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "shell/command_steps.h"
#include "shell/host/automation.h"

namespace dravik::terrain {

// The active drawing of AcadApp; nullptr when no CAD is connected or no
// drawing is open.
using shell::ActiveDocument;

// The entities of a set in its order; an item that cannot be read is left
// out.  No set, no entities.
using shell::Items;

// A selection filter from group code, value, code, value ... (the fixed
// filters of the commands; see MaiMod::BuildFilter).
host::SelectionFilter Filter(std::initializer_list<host::Variant> pairs);

// Recreates the named set and lets the user select on screen into it with
// the filter.  The set stays in the drawing; its entities are returned
// (none when the selection was cancelled or failed).
host::Entities SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter = {});
// Recreates the named set and fills it with every entity of the drawing
// that passes the filter (selection mode "all").
host::Entities SelectAll(const std::string& setName, const host::SelectionFilter& filter = {});
// The same, giving the set itself (nullptr when it could not be made).
host::SelectionSetPtr SelectAllSet(const std::string& setName, const host::SelectionFilter& filter = {});

// The layer of that name, added when the drawing lacks it (the layer
// table's Add returns the existing one); nullptr when it cannot be had.
host::LayerPtr EnsureLayer(const host::DocumentPtr& doc, const std::string& name);

// Writes to the CAD's command line; skipped when it fails.
void Prompt(const host::DocumentPtr& doc, std::string_view text);

// An entity's bounding box; nullopt when the host cannot give it.
struct Box {
  host::Point3 min, max;
};
std::optional<Box> BoundingBox(const host::EntityPtr& entity);

// The view window from lower to upper through AutoAcadApp; skipped when it
// fails.
void ZoomWindow(const host::Point3& lower, const host::Point3& upper);
// ZoomToEntity: the window from the box's minimum less the margin in x and
// y (its z kept) to its maximum plus the margin.
void ZoomToBox(const Box& box, double margin);
// The same about an entity's bounding box; nothing when it has none.
void ZoomToEntity(const host::EntityPtr& entity, double margin);

// FlagLine, downward form: an old-style polyline from (x, y, 0) straight
// down to (x, 0, 0) in model space, put on the layer (its colour not set).
// nullptr when it could not be added.
host::EntityPtr AddFlagLine(const host::DocumentPtr& doc, double x, double y, const std::string& layer);

// Brings the toolbar window to the front by its caption; nothing happens
// when no window of that caption is shown.
void BringToolbarForward();

// The single-line text kind, as the host names it.
inline constexpr const char* kTextObject = "AcDbText";
inline constexpr const char* kBlockReferenceObject = "AcDbBlockReference";
inline constexpr const char* kPointObject = "AcDbPoint";

// The entity's kind ("" when it cannot be read).
std::string KindOf(const host::EntityPtr& entity);

}  // namespace dravik::terrain
