// Reading and writing drawings as ASCII DXF.
//
// Reading: releases R12 (AC1009) to R2018 (AC1032).  Text of files up to
// R2004 (AC1018) is decoded from the code page named by $DWGCODEPAGE
// (ANSI_936 is GBK) and \U+XXXX escapes are resolved; later files are
// UTF-8.  Inside the program all text is UTF-8.
//
// Writing: the drawing's own release when it is R2000 (AC1015) or later,
// else R2010 (AC1024); releases from R2007 (AC1021) on are written in UTF-8,
// earlier ones in the code page of $DWGCODEPAGE with \U+XXXX escapes for
// characters it lacks.  Everything the database keeps without modelling is
// written back, so loading and saving loses nothing.  Saving to a file
// writes a temporary file beside it and renames it over the target; when
// anything fails the previous file is left untouched.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/dxf/dxf_error.h"

namespace dravik::cad {

struct AuditIssue {
  int code = 0;         // numbered by area, see audit.h
  std::string message;  // says which object (handle) and what
};

struct LoadReport {
  std::vector<AuditIssue> fixed;    // repaired while loading (lenient) or by audit
  std::vector<AuditIssue> unfixed;  // found but left as they are
  bool recovered = false;           // the strict reading failed: read leniently
};

struct ReadOptions {
  /// Lenient (recovering) reading: skips malformed tags and entities,
  /// closes unterminated sections, and reports what it repaired in the
  /// LoadReport instead of throwing.  Strict reading throws DxfError at
  /// the first fault.
  bool lenient = false;
};

std::unique_ptr<Drawing> readDxfFile(const std::string& path, const ReadOptions& opt = {},
                                     LoadReport* report = nullptr);
std::unique_ptr<Drawing> readDxfString(std::string_view text, const ReadOptions& opt = {},
                                       LoadReport* report = nullptr);

/// Opens a drawing file the way the CAD's recover does: strictly when the
/// file is sound; otherwise read leniently, with `report.recovered` set and
/// `report.fixed` saying what was repaired, each repair once (first the
/// strict reader's finding, naming its line).  `*repaired` is set when
/// anything was repaired, by recovery or by the audit of a sound file: the
/// user is then to be told.  Files that are no drawing at all (missing,
/// empty, binary or DWG) still throw DxfError.
std::unique_ptr<Drawing> recoverDxfFile(const std::string& path, LoadReport& report, bool* repaired = nullptr);
/// What the user is told after an opening that repaired anything: the
/// file, whether it was damaged, each repair and each fault left as it is.
std::string recoveryMessage(const std::string& fileName, const LoadReport& report);

struct WriteOptions {
  /// Target release ("AC1015" ... "AC1032"); empty: the drawing's own
  /// (R12 drawings are written as AC1024).
  std::string version;
};

/// Writes atomically (temporary file, then rename).  Throws DxfFileError.
void writeDxfFile(const Drawing& d, const std::string& path, const WriteOptions& opt = {});
std::string writeDxfString(const Drawing& d, const WriteOptions& opt = {});

}  // namespace dravik::cad
