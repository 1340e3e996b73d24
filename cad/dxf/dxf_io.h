// Reading and writing drawings as ASCII DXF.
//
// Reading: releases R12 (AC1009) to R2018 (AC1032).  Text of files up to
// R2004 (AC1018) is decoded from the code page named by $DWGCODEPAGE
// (ANSI_936 is GBK) and \U+XXXX escapes are resolved; later files are
// UTF-8.  A file up to R2004 that names no code page is read in the one the
// setting kCodepageSetting names, else in the system's (kSystemCodepage),
// as the CAD on a Chinese system reads it, unless its text is not valid
// there (then in ANSI_1252); the drawing then names the code page it was
// read in, and the report says which.  Inside the program all text is
// UTF-8.
//
// Writing: the drawing's own release when it is R2000 (AC1015) or later,
// else R2010 (AC1024); releases from R2007 (AC1021) on are written in UTF-8,
// earlier ones in the code page of $DWGCODEPAGE with \U+XXXX escapes for
// characters it lacks.  Everything the database keeps without modelling is
// written back, so loading and saving loses nothing.  Saving to a file
// writes a temporary file beside it and renames it over the target; when
// anything fails the previous file is left untouched.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/dxf/dxf_error.h"

namespace dravik::cad {

/// What the reader and the audit report, numbered by area; the numbers
/// are what users see and stay as they are.  (R): the reader's repairs.
enum class AuditCode : int {
  // file structure
  BadNumber = 1,         // a number that is none (R)
  BadText = 2,           // text that cannot be decoded (R)
  SectionStructure = 3,  // sections, tables and blocks not closed or out of place (R)
  SkippedLines = 4,      // lines skipped (R)
  NewerRelease = 5,      // a release newer than those known (R)
  UnknownTable = 6,      // a table the program does not know (R)
  UnreadableRecord = 7,  // a table record that cannot be read (R)
  UnreadableEntity = 8,  // an entity that cannot be read (R)
  CodepageAssumed = 9,   // a file up to R2004 naming no code page: the one
                         // it was read in (a note, nothing repaired)
  // undefined references
  RecordTwice = 101,            // a table record defined twice (R)
  BlockWithoutName = 102,       // a BLOCK or BLOCK_RECORD without a name
  NoOwner = 103,                // a VERTEX or ATTRIB without its owner (R)
  SeqendMissing = 104,          // a SEQEND missing
  HandleTwice = 105,            // a handle held by two objects: the later one
                                // renumbered, and what it owned follows it
  LayoutUnlinked = 106,         // a layout and a block record not naming each
                                // other: linked again, or a layout of no block
                                // record left out
  NamesDifferByCase = 107,      // two records of one table (layers, linetypes,
                                // text styles, blocks, any) whose names differ
                                // only by case: the second renamed, and what
                                // names it exactly follows it (R)
  LayerMissing = 110,           // created (colour 7, Continuous)
  LinetypeMissing = 111,        // created (drawn continuous), so the name stays
  TextStyleMissing = 112,       // created (default font), so the name stays
  BlockMissing = 113,           // of an INSERT (not fixed)
  ImageDefMissing = 114,        // of an IMAGE (not fixed)
  GroupMemberNotEntity = 115,   // dropped from the group
  BlockReferencesItself = 116,  // directly or through others (not fixed;
                                // its references are drawn as nothing)
  // properties
  ColorOutOfRange = 201,    // an entity's: ByLayer; a layer's: 7
  LineweightInvalid = 202,  // the nearest weight of the format; beyond them
                            // all an entity's ByLayer, a layer's Default
  AppNotRegistered = 203,   // extended data of an unregistered application: registered
  XDataUnfit = 204,         // an extended data value its group code cannot
                            // hold: stored in a form it can (a text as
                            // 1000), or dropped when nothing of it can be
  // geometry
  HatchNotUnderstood = 210,     // HATCH data (R, not fixed)
  CoordinateNotFinite = 211,    // (not fixed)
  TextHeightNotPositive = 212,  // (not fixed)
  RadiusNotPositive = 213,      // of a circle or an arc (not fixed)
  TooFewVertices = 214,         // a polyline with fewer than two (not fixed)
};
constexpr int number(AuditCode c) { return static_cast<int>(c); }

struct AuditIssue {
  AuditIssue(int c = 0, std::string m = {}, long l = 0) : code(c), message(std::move(m)), line(l) {}
  int code = 0;         // number(AuditCode)
  std::string message;  // says which object (handle) and what
  /// The line of the file the fault is on (1-based), where the reading
  /// found it: what tells a repair and a strict reader's finding of the
  /// same fault, however each words it.  0: no one line's (the audit's
  /// findings on the drawing read).
  long line = 0;
};

struct LoadReport {
  std::vector<AuditIssue> fixed;    // repaired while loading (lenient) or by audit
  std::vector<AuditIssue> unfixed;  // found but left as they are
  /// What the user is told of a reading that repaired nothing: the code
  /// page a file that names none was read in.
  std::vector<AuditIssue> notes;
  bool recovered = false;   // the strict reading failed: read leniently
  std::size_t readers = 1;  // the threads that read the entities
};

/// Lets in the readers a reading holds back.  The drawing named as the
/// program starts is read while its windows are made, by a few readers so
/// that the windows keep cores of their own; once the windows are up,
/// whoever made them opens the gate and the rest of the cores join the
/// reading of what is left.  Opened once, by any thread.
class ReaderGate {
 public:
  void open();
  /// Waits until the gate is open (true) or `over` holds (false), `over`
  /// looked at again whenever poke() is called.
  bool waitOpenOr(const std::function<bool()>& over);
  /// Tells the waiting that `over` may have come to hold.
  void poke();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

/// The setting (settings store, section "参数设定") naming the code page of
/// files up to R2004 that name none ("ANSI_950", say); unset, or naming no
/// code page the reader knows, the system's.
inline constexpr const char* kCodepageSetting = "DxfCodepage";

struct ReadOptions {
  /// Lenient (recovering) reading: skips malformed tags and entities,
  /// closes unterminated sections, and reports what it repaired in the
  /// LoadReport instead of throwing.  Strict reading throws DxfError at
  /// the first fault.
  bool lenient = false;
  /// Threads that read a large ENTITIES section at most (a sound drawing's
  /// only; the reading gains little beyond four, so fewer leave the cores
  /// to whatever else the program does meanwhile).
  std::size_t mostReaders = 8;
  /// Where given, as many more readers as the machine has cores for (eight
  /// in all at most) wait here, and read what is left once it opens.
  std::shared_ptr<ReaderGate> moreReaders = {};
  /// The caller makes the handle index right after the reading (it
  /// prepares the drawing for writing at once): a large drawing's index
  /// then gets its memory on other threads while the reading's last passes
  /// run.  Elsewhere the index is made when first asked for, which a
  /// drawing only read and written as it is may never be.
  bool indexHandlesNext = false;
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
/// user is then to be told, as when `report.notes` has anything to say.  Files that are no drawing at all (missing,
/// empty, binary or DWG) still throw DxfError.
std::unique_ptr<Drawing> recoverDxfFile(const std::string& path, LoadReport& report, bool* repaired = nullptr,
                                        std::size_t mostReaders = ReadOptions{}.mostReaders,
                                        std::shared_ptr<ReaderGate> moreReaders = {}, bool indexHandlesNext = false);
/// What the user is told after an opening that repaired anything, or has
/// notes: the file, each note, whether it was damaged, each repair and each
/// fault left as it is.
std::string recoveryMessage(const std::string& fileName, const LoadReport& report);

struct WriteOptions {
  /// Target release ("AC1015" ... "AC1032"); empty: the drawing's own
  /// (R12 drawings are written as AC1024).
  std::string version;
};

/// Writes atomically (temporary file, then rename).  Throws DxfFileError.
void writeDxfFile(const Drawing& d, const std::string& path, const WriteOptions& opt = {});
std::string writeDxfString(const Drawing& d, const WriteOptions& opt = {});

/// Where the text goes when it is to be neither a file nor a string (a
/// hash of it, say): handed over in pieces of about a megabyte, in order.
/// put() may throw to stop the writing.
class DxfSink {
 public:
  virtual ~DxfSink() = default;
  virtual void put(std::string_view bytes) = 0;
};

/// Writing on a thread of its own, beside other readers of the drawing.
/// Every writing first gives handles to objects that have none and
/// registers the applications of extended data, and it looks objects and
/// entities up in indexes the drawing makes when first asked for: all of
/// that changes the drawing.  prepareDxfWrite does it on the drawing's own
/// thread while nothing else reads it; writeDxf then only reads (it finds
/// nothing left to give or register) as long as the drawing stays as it
/// was, and writes the text writeDxfString would give.
void prepareDxfWrite(Drawing& d);
void writeDxf(const Drawing& d, DxfSink& sink, const WriteOptions& opt = {});
/// What writeDxf writes, in pieces written at once on threads of their
/// own: model space's entities in sinks.size() - 1 runs, in order, into
/// sinks[1], sinks[2], ..., and everything else into sinks[0].  Together
/// the pieces hold the whole text, not in its order (for a fingerprint).
/// What a sink throws is thrown once every thread has ended.
void writeDxfInParts(const Drawing& d, const std::vector<DxfSink*>& sinks, const WriteOptions& opt = {});

}  // namespace dravik::cad
