// What the inspection commands share beyond the shell's command steps: the
// rows copied into the running spreadsheet, sheet numbers of check points,
// the filter of their check texts and comma fields of their data lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/spreadsheet.h"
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

// Copies rows into a new sheet of the running spreadsheet program's
// workbook, named after the command and the time, so that earlier runs keep
// their sheets: the first row in row 1, each row's cells rightwards from
// column A.  Nothing happens (silently) when no spreadsheet program runs or
// it has no workbook open; a workbook that cannot be written is said in a
// box.  The sheet is shown when at least one row was written.  Returns the
// number of rows written.
int CopyRowsToSpreadsheet(const std::string& command, const std::vector<std::vector<platform::CellValue>>& rows);

// A field of a data line as a spreadsheet cell: a number when the whole
// field is one, its text otherwise.
platform::CellValue CellOf(std::string_view field);

// The sheet number of a point: the name (shell::MapSheetName) of the
// 200 m north by 250 m east sheet that holds it (survey::MapSheetOf), the
// frames every sheet number of the check data follows (N 2500210.08,
// E 500260.06 lies in "2500.20-500.25").
std::string SheetNumber(double north, double east);

// The filter of single-line texts on one layer: 0 "text", 8 layer (layer
// names match without regard to case).
host::SelectionFilter TextsOnLayer(const std::string& layer);
// The whole text of a line split at commas, or nothing when it has fewer
// than `fields` fields (GetCommaField would fail).
std::optional<std::vector<std::string>> CommaFields(std::string_view line, int fields);

}  // namespace dravik::inspection
