// The one exception family of the DXF reader and writer.  Every error of
// reading carries the line number of the offending tag (1-based; 0 when
// the error is not tied to a line, e.g. a file that cannot be opened).
// Messages are the user's: Chinese, naming the line.
#pragma once

#include <stdexcept>
#include <string>

namespace dravik::cad {

class DxfError : public std::runtime_error {
 public:
  DxfError(const std::string& what, long line = 0)
      : std::runtime_error(line > 0 ? atLine(line) + what : what), line_(line) {}
  /// "第 N 行: ", the way messages name a line of the file.
  static std::string atLine(long line) { return "第 " + std::to_string(line) + " 行: "; }
  long line() const { return line_; }

 private:
  long line_;
};

/// Malformed tag or section structure (a group code that is not a number,
/// a missing ENDSEC, an entity outside a section ...).
class DxfStructureError : public DxfError {
  using DxfError::DxfError;
};
/// A value that does not fit its group code (a number expected).
class DxfValueError : public DxfError {
  using DxfError::DxfError;
};
/// Not an ASCII DXF file or a release the reader does not handle.
class DxfVersionError : public DxfError {
  using DxfError::DxfError;
};
/// Text not valid in the drawing's code page.
class DxfEncodingError : public DxfError {
  using DxfError::DxfError;
};
/// Opening, reading, writing or renaming a file failed.
class DxfFileError : public DxfError {
  using DxfError::DxfError;
};

}  // namespace dravik::cad
