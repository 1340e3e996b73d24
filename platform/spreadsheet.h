// The spreadsheet program that some commands fill: the active sheet of the
// running program, from its active cell onwards, or a sheet of their own
// added to its workbook for each run.
//
// The stand-in writes the cells a command sets into a real .xlsx workbook
// and opens it in the desktop's spreadsheet program.  A command follows its
// own rule when no program runs or no sheet is active (most leave their
// spreadsheet step out silently).
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/writer_turn.h"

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
  // A new, empty sheet added to the active workbook, so that nothing
  // already in the workbook is overwritten: each run of a command gets a
  // sheet of its own, named after the command (SheetTitle) and the time;
  // its active cell is A1.  nullptr as ActiveSheet.  A stand-in whose
  // active sheet is always a fresh one gives that.
  virtual std::unique_ptr<Worksheet> AddSheet(bool startIfNone = false, const std::string& command = {}) {
    (void)command;
    return ActiveSheet(startIfNone);
  }
};

// The name of a sheet added for a run of the command at the given local
// time: "平面统计 12-12 15.53.20".  Only characters a sheet name may hold
// (no ":\/?*[]"), at most 31 characters; the command's part is shortened
// when the whole is longer.
std::string SheetTitle(std::string_view command, const std::tm& when);

// How the writers of one workbook take turns (platform/writer_turn.h): how
// long one waits for its turn, and whether a spreadsheet program holding
// the workbook open counts as a writer (not where this program opens the
// workbook in one itself).  A writer that waits in vain writes nothing.
struct WorkbookTurns {
  std::chrono::milliseconds wait = kWriterWait;
  bool otherPrograms = true;
};

// Writes the cells into a workbook of one sheet (named title, "Sheet1" when
// empty), replacing the file in one step.  Text cells are written as text,
// numbers as numbers.
bool WriteXlsx(const std::filesystem::path& file, const Cells& cells, std::string* error = nullptr,
               const std::string& title = {}, const WorkbookTurns& turns = {});

// Adds a sheet with the cells to the workbook file, keeping everything
// already in it; the sheet's name is title, made unique among the
// workbook's sheets with " (2)", " (3)", ... (written gets the name it
// took).  A file that does not exist yet is made a new workbook of that
// sheet.  A file that is no workbook this program can add to is left as
// it was (false, error says why); so is the file when writing fails.
bool AddXlsxSheet(const std::filesystem::path& file, const std::string& title, const Cells& cells,
                  std::string* error = nullptr, std::string* written = nullptr, const WorkbookTurns& turns = {});

}  // namespace dravik::platform
