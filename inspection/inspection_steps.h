// Steps the inspection commands share: the active drawing, the report file
// and its viewer, the rows copied into the running spreadsheet, sheet
// numbers of check points and the marker line that leads to a position.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_steps.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::inspection {

// The report file every statistic rewrites and opens in Notepad.
inline constexpr const char* kReportFile = "d:\\watch.txt";

// Connect-step forms of these commands (none makes the CAD visible):
// the lookup alone (with the box when no CAD runs), and the window brought
// to the front and maximised.
host::ConnectForm LookupForm();
host::ConnectForm FrontForm();

// The active drawing of AcadApp; nullptr when no CAD is connected or no
// drawing is open.  Never fails.
using shell::ActiveDocument;

// Writes to the CAD's command line; skipped when it fails.
void Prompt(const host::DocumentPtr& doc, std::string_view text);

// Replaces the report file with the lines.  When it cannot be written the
// critical box "无法写入报告文件:d:\watch.txt" with the reason is shown and
// false returned.
bool WriteReport(const std::vector<std::string>& lines);
// Opens the report file in Notepad.
void ShowReport();

// Copies rows of text into the running spreadsheet's active sheet, the
// first row at the active cell, each row's cells rightwards from the active
// column.  Nothing happens (silently) when no spreadsheet program runs or it
// has no active sheet; the sheet is shown when at least one row was
// written.  Returns the number of rows written.
int CopyRowsToSpreadsheet(const std::vector<std::vector<std::string>>& rows);

// The sheet number of a point of a rectangular sheet division whose sheets
// are extentNorth by extentEast metres and named by their south-west corner
// in kilometres: each coordinate rounded down to a whole sheet, written with
// "0.00", north first, joined by "-".
std::string SheetNumber(double north, double east, double extentNorth, double extentEast);

// FlagLine: a two-vertex polyline from (x, 0, 0) up to (x, y, 0) on the
// current layer, so that a position can be found from the drawing's x axis.
// Skipped when it fails.
void DrawFlagLine(const host::DocumentPtr& doc, double x, double y);

// The filter of single-line texts on one layer: 0 "text", 8 layer (layer
// names match without regard to case).
host::SelectionFilter TextsOnLayer(const std::string& layer);
// The entities of a set in its order; an item that cannot be read is left
// out.  None for no set.
host::Entities Items(const host::SelectionSetPtr& set);
// Recreates the named set and lets the user select texts of the layer on
// screen; Esc or a failing step leaves it empty.
host::Entities SelectTextsOnScreen(const std::string& setName, const std::string& layer);

// The whole text of a line split at commas, or nothing when it has fewer
// than `fields` fields (GetCommaField would fail).
std::optional<std::vector<std::string>> CommaFields(std::string_view line, int fields);

}  // namespace dravik::inspection
