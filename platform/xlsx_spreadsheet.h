// The spreadsheet stand-in of a person's machine: the "running program" is
// always there with one workbook open, the configured "workbook" of the
// platform settings.  Its active sheet starts empty with the active cell
// A1, and Finish replaces the workbook file with it; a sheet added
// (AddSheet) goes into the workbook beside the sheets already there, and
// makes a new workbook only when the file does not exist yet.  Finish then
// opens the workbook in the desktop's spreadsheet program.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/spreadsheet.h"

namespace dravik::platform {

class XlsxSpreadsheet : public Spreadsheet {
 public:
  // launcher may be null: the workbook is written and not opened.  The
  // clock names the sheets added (the system's when null).
  XlsxSpreadsheet(std::filesystem::path workbook, std::shared_ptr<Launcher> launcher,
                  std::shared_ptr<const Clock> clock = nullptr);
  std::unique_ptr<Worksheet> ActiveSheet(bool startIfNone) override;
  std::unique_ptr<Worksheet> AddSheet(bool startIfNone, const std::string& command) override;

 private:
  std::filesystem::path workbook_;
  std::shared_ptr<Launcher> launcher_;
  std::shared_ptr<const Clock> clock_;
};

}  // namespace dravik::platform
