// What the inspection commands share beyond the shell's command steps: the
// rows copied into the running spreadsheet, sheet numbers of check points,
// the filter of their check texts and comma fields of their data lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_steps.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::inspection {

using shell::ActiveDocument;
using shell::AddFlagLine;
using shell::Items;
using shell::kReportFile;
using shell::Prompt;
using shell::SelectOnScreen;
using shell::ShowReport;
using shell::WriteReport;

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

// The filter of single-line texts on one layer: 0 "text", 8 layer (layer
// names match without regard to case).
host::SelectionFilter TextsOnLayer(const std::string& layer);
// The whole text of a line split at commas, or nothing when it has fewer
// than `fields` fields (GetCommaField would fail).
std::optional<std::vector<std::string>> CommaFields(std::string_view line, int fields);

}  // namespace dravik::inspection
