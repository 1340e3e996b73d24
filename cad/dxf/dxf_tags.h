// The low layers of DXF reading and writing.
//
//   TagReader    lines -> (group code, value text, line number); the whole
//                file is in memory, values are views into it.
//   LoadContext  typed values of tags (reals, integers, handles, decoded
//                text) with the reader's strict or lenient error policy.
//   TagWriter    the abstract tag sink of the writer; TextTagWriter makes
//                DXF text, MemoryTagWriter keeps tags for tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cad/db/types.h"
#include "cad/db/xdata.h"
#include "cad/dxf/dxf_error.h"
#include "cad/dxf/dxf_io.h"

namespace dravik::cad {

class TextCodec;

/// One tag as read.  `value` has the line end (CR LF or LF) removed;
/// numbers are parsed on demand.
struct Tag {
  int code = 0;
  std::string_view value;
  long line = 0;  // line number of the group code
};

/// Splits DXF text into tags.  Throws DxfStructureError on a group code
/// line that is not a number (strict), or skips the pair (lenient, counted
/// in skippedPairs()).
class TagReader {
 public:
  /// `firstLine`: the number of lines before `text` (when it is a part
  /// of a larger text), so tags carry the lines of the whole.
  explicit TagReader(std::string_view text, bool lenient = false, long firstLine = 0);

  /// Next tag; false at the end of the text.
  bool next(Tag& t);
  /// Makes `t` the tag the next call returns (one tag of look-ahead).
  void pushBack(const Tag& t) {
    pending_ = t;
    hasPending_ = true;
  }
  bool hasPushedBack() const { return hasPending_; }
  long line() const { return line_; }
  /// Offset of the next unread byte in the text.
  std::size_t position() const { return pos_; }
  /// Goes on reading at `pos`, the start of line `line` + 1 (what was
  /// read up to there having been read by others).
  void seek(std::size_t pos, long line) {
    pos_ = pos;
    line_ = line;
    hasPending_ = false;
  }
  int skippedPairs() const { return skipped_; }
  /// A pair skipped: its line, and what the strict reader refuses there.
  struct Skip {
    long line;
    std::string why;
  };
  /// The first kSkipsTold pairs skipped, each to be told with its line.
  static constexpr std::size_t kSkipsTold = 100;
  const std::vector<Skip>& skips() const { return skips_; }

 private:
  std::string_view readLine();
  std::string_view text_;
  std::size_t pos_ = 0;
  long line_ = 0;
  bool lenient_;
  int skipped_ = 0;
  std::vector<Skip> skips_;
  void skip(long line, std::string why);
  bool hasPending_ = false;
  Tag pending_;
};

/// Typed access to tag values with the loader's policy: strict loading
/// throws DxfValueError (with the line) for a value that is not a number;
/// lenient loading uses 0 and records an issue.
class LoadContext {
 public:
  LoadContext(bool lenient, LoadReport* report);
  ~LoadContext();

  bool lenient() const { return lenient_; }
  /// AC number of the file (1009 for R12 ... 1032 for R2018).
  int version = 1009;
  /// Sets text decoding: the code page (e.g. "ANSI_936") is used for
  /// releases up to AC1018, UTF-8 afterwards.
  void setEncoding(int acVersion, std::string_view codepage);

  double real(const Tag& t);
  std::int32_t integer(const Tag& t);
  /// A colour number (group 62) within [lo, hi].  Text is refused
  /// (strict) or read as `repair` and reported (lenient); a number out
  /// of range is left to the audit (strict) or repaired (lenient).
  std::int16_t color(const Tag& t, int lo, int hi, std::int16_t repair, const char* repairName);
  /// A count read from the file (vertices, clip points ...), refused
  /// when the rest of the file could not hold that many items of at
  /// least `bytesEach` bytes (strict: throws; lenient: reported, 0).
  std::size_t count(const Tag& t, std::size_t bytesEach);
  /// Size of the text being read (bounds the counts above).
  void setTextSize(std::size_t n) { textSize_ = n; }
  Handle handle(const Tag& t);
  Point2 point2(const Tag& x, const Tag& y) { return {real(x), real(y)}; }
  /// Decoded UTF-8 text of a string tag (\U+XXXX resolved).
  std::string text(const Tag& t);
  /// Decoded and interned (symbol names); repeats cost a compare.
  Name name(const Tag& t);
  /// The tag kept verbatim (string values decoded).
  RawTag raw(const Tag& t);
  /// Takes the tag when it is the x (code), y (code + 10) or z
  /// (code + 20) of the point `p`.
  bool point(const Tag& t, int code, Point3& p) {
    if (t.code == code)
      p.x = real(t);
    else if (t.code == code + 10)
      p.y = real(t);
    else if (t.code == code + 20)
      p.z = real(t);
    else
      return false;
    return true;
  }

  /// Records a repair (`fixed`) or a fault left as it is; `line`: the
  /// line of the file the fault is on, its place in the report (0: none).
  void issue(AuditCode code, std::string message, bool fixed, long line = 0);
  /// The same, the message naming the line first.
  void issueAt(AuditCode code, long line, const std::string& what, bool fixed = true);
  LoadReport* report() const { return report_; }

  /// Current subclass marker while an entity is read (empty before any).
  std::string_view subclass;
  /// While an entity is read: its own part has given the tag after which
  /// it carries tags of its own that other subclasses also have (an
  /// attribute's vertical alignment).
  bool ownPartDone = false;

 private:
  [[noreturn]] void valueError(const Tag& t, const char* what);
  std::size_t textSize_ = SIZE_MAX;
  bool lenient_;
  LoadReport* report_;
  std::unique_ptr<TextCodec> codec_;
  std::string lastNameText_;
  Name lastName_;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Name, TextHash, std::equal_to<>> names_;
};

/// The abstract writer.  Strings are UTF-8; the text writer encodes them
/// for the target release.
class TagWriter {
 public:
  virtual ~TagWriter();
  virtual void writeString(int code, std::string_view v) = 0;
  virtual void writeReal(int code, double v) = 0;
  virtual void writeInt(int code, std::int64_t v) = 0;

  void writeHandle(int code, Handle h);
  void writePoint(int code, Point3 p) {
    writeReal(code, p.x);
    writeReal(code + 10, p.y);
    writeReal(code + 20, p.z);
  }
  void writePoint2(int code, Point2 p) {
    writeReal(code, p.x);
    writeReal(code + 10, p.y);
  }
  /// Writes an extrusion (210) unless it is (0, 0, 1).
  void writeExtrusion(Point3 e) {
    if (!(e == Point3{0, 0, 1})) writePoint(210, e);
  }
  /// A kept tag: strings as strings, numbers exactly as they were read.
  virtual void writeRaw(const RawTag& t);
  void writeRawTags(const RawTags& tags) {
    for (const RawTag& t : tags) writeRaw(t);
  }
  void writeXData(const XData& x);

  /// Target release as an AC number (1015 ... 1032).
  int version = 1024;
  /// Next handle to give an object that has none (see spareHandle);
  /// 0 when the writer has no spare range (handles then stay 0).
  Handle spareSeed = 0;
};

/// Writes DXF text into a string buffer, or through a buffer of about a
/// megabyte into a file or a sink.
class TextTagWriter final : public TagWriter {
 public:
  /// `codepage` is used for releases before AC1021.  With a file, the
  /// text goes there (check failed() and call flush() at the end).
  TextTagWriter(int acVersion, std::string_view codepage, std::FILE* file = nullptr);
  /// The text goes to `sink` (call flush() at the end).
  TextTagWriter(int acVersion, std::string_view codepage, DxfSink& sink);
  ~TextTagWriter() override;
  /// Writes what is buffered to the file.
  void flush();
  bool failed() const { return failed_; }
  /// The error number of the first failed write (0 when none failed).
  int error() const { return error_; }
  void writeString(int code, std::string_view v) override;
  void writeReal(int code, double v) override;
  void writeInt(int code, std::int64_t v) override;
  void writeRaw(const RawTag& t) override;
  std::string& buffer() { return buf_; }

 private:
  /// Starts a tag; false when it is left out: a point is written whole
  /// or not at all, so an X whose Y does not follow (a kept tag of a
  /// mended file) is taken back with its Z, and a Y or Z without its X
  /// is not written.
  bool begin(int c);
  void code(int c);
  void maybeFlush() {
    if ((file_ || sink_) && buf_.size() >= (1u << 20)) flush();
  }
  std::string buf_;
  std::unique_ptr<TextCodec> codec_;
  std::FILE* file_ = nullptr;
  DxfSink* sink_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
  int pointX_ = 0;           // the X code of a point whose Y is due
  std::size_t pointAt_ = 0;  // where that X starts in buf_
  int lastCode_ = -1;        // the code of the last tag written
  int droppedX_ = 0;         // the X code of a point taken back
};

/// Keeps the tags written (values as the text writer would format numbers).
class MemoryTagWriter final : public TagWriter {
 public:
  void writeString(int code, std::string_view v) override { tags.push_back({code, std::string(v)}); }
  void writeReal(int code, double v) override;
  void writeInt(int code, std::int64_t v) override { tags.push_back({code, std::to_string(v)}); }
  RawTags tags;
};

/// The AC number of a version string ("AC1024" -> 1024); 0 if unknown.
int acVersionNumber(std::string_view acadver);

}  // namespace dravik::cad
