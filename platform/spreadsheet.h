// The spreadsheet program that some commands fill: the active sheet of the
// running program, from its active cell onwards.
//
// The stand-in writes the cells a command sets into a real .xlsx workbook
// and opens it in the desktop's spreadsheet program.  A command follows its
// own rule when no program runs or no sheet is active (most leave their
// spreadsheet step out silently).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace dravik::platform {

// A cell's value: text, or a number.
using CellValue = std::variant<std::string, double>;
// Cells by (row, column), both from 1.
using Cells = std::map<std::pair<int, int>, CellValue>;

// The active sheet of the spreadsheet program's active workbook.
class Worksheet {
 public:
  virtual ~Worksheet() = default;
  virtual int ActiveRow() const = 0;
  virtual int ActiveColumn() const = 0;
  // Sets a cell (row and column from 1), overwriting what stood there.
  virtual void SetCell(int row, int column, CellValue value) = 0;
  // Hands the sheet to the user: the workbook is written and shown.  False
  // (error says why) when it cannot be written.
  virtual bool Finish(std::string* error = nullptr) = 0;
};

class Spreadsheet {
 public:
  virtual ~Spreadsheet() = default;
  // The running program's active sheet, or nullptr when no program runs or
  // it has no workbook open.  With startIfNone a program is started when
  // none runs (a freshly started program has no workbook yet, so its sheet
  // is nullptr too, unless the stand-in opens one).
  virtual std::unique_ptr<Worksheet> ActiveSheet(bool startIfNone = false) = 0;
  // A new, empty sheet added to the active workbook and made the active
  // one, so that nothing already in the workbook is overwritten; nullptr
  // as ActiveSheet.  A stand-in whose active sheet is always a fresh one
  // gives that.
  virtual std::unique_ptr<Worksheet> AddSheet(bool startIfNone = false) { return ActiveSheet(startIfNone); }
};

// Writes the cells into a workbook of one sheet "Sheet1", replacing the file
// in one step.  Text cells are written as text, numbers as numbers.
bool WriteXlsx(const std::filesystem::path& file, const Cells& cells, std::string* error = nullptr);

}  // namespace dravik::platform
