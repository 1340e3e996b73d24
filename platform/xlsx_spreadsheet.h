// The spreadsheet stand-in of a person's machine: the "running program" is
// always there with one workbook open, whose active sheet starts empty with
// the active cell A1.  Finish writes the workbook file (a fresh workbook
// each time; the configured "workbook" of the platform settings) and opens
// it in the desktop's spreadsheet program.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/launcher.h"
#include "platform/spreadsheet.h"

namespace dravik::platform {

class XlsxSpreadsheet : public Spreadsheet {
 public:
  // launcher may be null: the workbook is written and not opened.
  XlsxSpreadsheet(std::filesystem::path workbook, std::shared_ptr<Launcher> launcher);
  std::unique_ptr<Worksheet> ActiveSheet(bool startIfNone) override;

 private:
  std::filesystem::path workbook_;
  std::shared_ptr<Launcher> launcher_;
};

}  // namespace dravik::platform
