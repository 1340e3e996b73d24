/*
 * Turns DXF text into tags, tags into typed values, and typed values back into DXF text. TagReader
 * cuts the text into line pairs without copying, so a tag's value is usable only while the text
 * lives. LoadContext parses such values when asked; a number it cannot read throws in strict mode
 * and is reported and replaced in lenient mode. On the way out, TagWriter reduces handles and
 * extended data to its virtual calls. TextTagWriter sends each tag through begin(), which may
 * refuse it or take back the one before, and collects the text in buf_ until flush().
 */
#include "cad/dxf/dxf_tags.h"

#include <cerrno>
#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "cad/dxf/text_codec.h"

namespace dravik::cad {

int acVersionNumber(std::string_view v) {
  if (v.size() != 6 || (v[0] != 'A' && v[0] != 'a') || (v[1] != 'C' && v[1] != 'c')) return 0;
  int n = 0;
  auto r = std::from_chars(v.data() + 2, v.data() + 6, n);
  // All four characters must be consumed: "ac1024" gives 1024, while "AC10x4" stops at the x and
  // gives 0.
  if (r.ec != std::errc() || r.ptr != v.data() + 6) return 0;
  return n;
}

// --- TagReader --------------------------------------------------------------

TagReader::TagReader(std::string_view text, bool lenient, long firstLine)
    : text_(text), line_(firstLine), lenient_(lenient) {
  // a UTF-8 byte order mark is not part of the first line
  if (text_.size() >= 3 && std::memcmp(text_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
}

// Returns the line as a view without its line end and leaves pos_ after the newline. A last line
// without a newline leaves pos_ at the text size, which next() takes as the end.
std::string_view TagReader::readLine() {
  const char* base = text_.data();
  std::size_t n = text_.size();
  std::size_t i = pos_;
  // DXF lines are short: look for the line end sixteen bytes at a time
  // (SSE2), where sixteen bytes remain; a plain scan at the very end
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n');
  for (;;) {
    // The load below reads sixteen whole bytes, so the tail is scanned singly to keep from reading
    // beyond the text.
    if (i + 16 > n) {
      while (i < n && base[i] != '\n') ++i;
      break;
    }
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, nl)));
    // Bit k of the mask stands for byte k of the chunk, so the lowest set bit is the first
    // newline: mask 0b100100 gives i + 2. The zero test matters because __builtin_ctz(0) is
    // undefined.
    if (mask) {
      i += static_cast<std::size_t>(__builtin_ctz(mask));
      break;
    }
    i += 16;
  }
#else
  while (i < n && base[i] != '\n') ++i;
#endif
  std::string_view line(base + pos_, i - pos_);
  pos_ = i < n ? i + 1 : n;
  ++line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

static inline std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The counter takes in each skipped pair, but the list stops at kSkipsTold, so a badly damaged
// text cannot grow it without bound.
void TagReader::skip(long line, std::string why) {
  ++skipped_;
  if (skips_.size() < kSkipsTold) skips_.push_back({line, std::move(why)});
}

// A pushed-back tag is handed out first, without moving pos_ or line_. Otherwise pairs are read
// until one gives a tag; comments and, in lenient mode, unusable pairs go round the loop again.
bool TagReader::next(Tag& t) {
  if (hasPending_) {
    t = pending_;
    hasPending_ = false;
    return true;
  }
  for (;;) {
    if (pos_ >= text_.size()) return false;
    std::string_view codeLine = readLine();
    long codeLineNo = line_;
    // fast path: optional blanks, then digits, nothing after
    int code = 0;
    bool bad = false;
    {
      const char* p = codeLine.data();
      const char* e = p + codeLine.size();
      while (p != e && *p == ' ') ++p;
      const char* digits = p;
      bool neg = p != e && *p == '-';
      if (neg) ++p;
      // Digits past any group code's length make the line no group
      // code (instead of overflowing into some other code).
      bool tooLong = false;
      while (p != e && *p >= '0' && *p <= '9') {
        // Testing before multiplying keeps code at or below 999999, so it cannot overflow.
        // "1234567" sets tooLong at its seventh digit; a six-digit code gets through here and
        // fails the range test below.
        if (code > 99999)
          tooLong = true;
        else
          code = code * 10 + (*p - '0');
        ++p;
      }
      while (p != e && (*p == ' ' || *p == '\t')) ++p;
      if (neg) code = -code;
      // An empty line leaves p at digits and a lone "-" leaves it one further; without these tests
      // both would pass as code 0.
      bad = tooLong || p != e || p == digits || (neg && p == digits + 1) || code > 99999 || code < -99999;
    }
    if (bad && pos_ >= text_.size() && trimSpaces(codeLine).empty()) return false;  // trailing blank line
    // A good code on the last line has no value line left, so the text was cut inside a pair.
    // Lenient reading records this and ends instead of returning a tag with an empty value.
    if (pos_ >= text_.size() && !bad) {
      std::string why = "组码 " + std::to_string(code) + " 之后文件意外结束";
      if (!lenient_) throw DxfStructureError(why, codeLineNo);
      skip(codeLineNo, std::move(why));
      return false;
    }
    std::string_view value = readLine();
    if (bad) {
      std::string why = "此处应为组码，却是“" + std::string(codeLine.substr(0, 40)) + "”";
      if (!lenient_) throw DxfStructureError(why, codeLineNo);
      skip(codeLineNo, std::move(why));
      // resynchronise: the value line may have been the real code line
      std::string_view c = trimSpaces(value);
      auto r = std::from_chars(c.data(), c.data() + c.size(), code);
      // For the lines "junk", "0", "LINE", the value "0" parses as a code, so "LINE" becomes its
      // value and the pairing is right again. If the value is no code, or nothing follows it, both
      // lines are dropped.
      if (!c.empty() && r.ec == std::errc() && r.ptr == c.data() + c.size() && code <= 99999 && code >= -99999 &&
          pos_ < text_.size()) {
        codeLineNo = line_;
        value = readLine();
      } else {
        continue;
      }
    }
    if (code == 999) continue;  // comment
    t.code = code;
    t.line = codeLineNo;
    // std::from_chars accepts no leading blanks, so numeric values are trimmed once here. Strings
    // keep their blanks, which may be part of the text, and codes up to 9 are left as written.
    if (!value.empty() &&
        (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' || value.back() == '\t') && code > 9 &&
        codeKind(code) != CodeKind::String)
      value = trimSpaces(value);
    t.value = value;
    return true;
  }
}

// --- LoadContext ------------------------------------------------------------

LoadContext::LoadContext(bool lenient, LoadReport* report)
    : lenient_(lenient), report_(report), codec_(std::make_unique<TextCodec>("ANSI_1252", false)) {}

LoadContext::~LoadContext() = default;

void LoadContext::setEncoding(int acVersion, std::string_view codepage) {
  codec_ = std::make_unique<TextCodec>(codepage, acVersion >= 1021);
  lastNameText_.clear();
  lastName_ = Name();
}

void LoadContext::issue(AuditCode code, std::string message, bool fixed, long line) {
  // Without a report the issue is dropped, so a lenient load then repairs values silently.
  if (!report_) return;
  (fixed ? report_->fixed : report_->unfixed).push_back({number(code), std::move(message), line});
}

void LoadContext::issueAt(AuditCode code, long line, const std::string& what, bool fixed) {
  issue(code, (line > 0 ? DxfError::atLine(line) : std::string()) + what, fixed, line);
}

void LoadContext::valueError(const Tag& t, const char* what) {
  throw DxfValueError(
      "组码 " + std::to_string(t.code) + " 应为" + what + "，却是“" + std::string(t.value.substr(0, 40)) + "”", t.line);
}

double LoadContext::real(const Tag& t) {
  std::string_view v = t.value;
  // std::from_chars refuses a leading plus sign, so "+1.5" is parsed as "1.5".
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  double d = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), d);
  // The whole value has to be used up, so "1.5x" is no number. isfinite refuses "inf" and "nan",
  // which from_chars would accept.
  if (r.ec == std::errc() && r.ptr == v.data() + v.size() && std::isfinite(d)) return d;
  if (r.ec == std::errc::result_out_of_range && r.ptr == v.data() + v.size()) {
    // denormals are numbers; overflow (1e999) is not
    std::string s(v);
    // strtod tells the two range errors apart: "1e-400" comes back as 0 and is accepted, "1e999"
    // as infinity and is refused. It needs a terminated string, hence the copy.
    d = std::strtod(s.c_str(), nullptr);
    if (std::isfinite(d)) return d;
  }
  if (!lenient_) valueError(t, "有限的数值");
  issueAt(AuditCode::BadNumber, t.line, "数值“" + std::string(t.value.substr(0, 40)) + "”无效，按 0 读入");
  return 0;
}

std::int32_t LoadContext::integer(const Tag& t) {
  std::string_view v = t.value;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  std::int64_t i = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), i);
  const bool whole = r.ec == std::errc() && r.ptr == v.data() + v.size();
  if (whole && i >= INT32_MIN && i <= INT32_MAX) return static_cast<std::int32_t>(i);
  double d = 0;
  auto r2 = std::from_chars(v.data(), v.data() + v.size(), d);  // "1.0" in an integer field
  // A decimal is cut toward zero, so "2.9" reads as 2. The range is tested before the cast because
  // converting a double outside the target range is undefined; NaN fails both comparisons.
  if (!whole && r2.ec == std::errc() && r2.ptr == v.data() + v.size() && d >= INT32_MIN && d <= INT32_MAX)
    return static_cast<std::int32_t>(d);
  if (!lenient_) valueError(t, "整数");
  issueAt(AuditCode::BadNumber, t.line, "整数“" + std::string(t.value.substr(0, 40)) + "”无效或超出范围，按 0 读入");
  return 0;
}

// `lo` and `hi` must themselves fit in 16 bits, since an accepted value is cast without a further
// test. Unlike integer(), this takes no decimals: "7.0" counts as unreadable.
std::int16_t LoadContext::color(const Tag& t, int lo, int hi, std::int16_t repair, const char* repairName) {
  std::string_view v = t.value;
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  std::int64_t i = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), i);
  const bool number = r.ec == std::errc() && r.ptr == v.data() + v.size();
  if (number && i >= lo && i <= hi) return static_cast<std::int16_t>(i);
  const std::string shown(t.value.substr(0, 40));
  // a number out of range reads as it is in a sound file: the audit
  // after reading repairs it and lists the repair
  if (!lenient_ && number && i >= INT16_MIN && i <= INT16_MAX) return static_cast<std::int16_t>(i);
  if (!lenient_) throw DxfValueError("颜色值“" + shown + "”无效", t.line);
  issueAt(AuditCode::BadNumber, t.line, "颜色值“" + shown + "”无效，改为" + repairName);
  return repair;
}

std::size_t LoadContext::count(const Tag& t, std::size_t bytesEach) {
  const std::int32_t n = integer(t);
  // With a text of 1000 bytes and 12 bytes an item, 83 passes (996) and 84 is refused (1008). The
  // product is taken in 64 bits so that it does not wrap, and a `bytesEach` of 0 counts as 1 so
  // that the limit still holds.
  if (n >= 0 && static_cast<std::uint64_t>(n) * std::max<std::size_t>(bytesEach, 1) <= textSize_)
    return static_cast<std::size_t>(n);
  if (!lenient_) throw DxfValueError("数目 " + std::to_string(n) + " 超出文件所能容纳的范围", t.line);
  issueAt(AuditCode::BadNumber, t.line, "数目 " + std::to_string(n) + " 超出文件所能容纳的范围，已忽略");
  return 0;
}

Handle LoadContext::handle(const Tag& t) {
  Handle h = handleFromHex(t.value);
  // A result of 0 is taken as a failed parse unless the value is "0" or empty, which both mean no
  // handle and raise no error.
  if (h != 0 || t.value == "0" || t.value.empty()) return h;
  if (!lenient_) valueError(t, "句柄");
  issueAt(AuditCode::BadNumber, t.line, "句柄“" + std::string(t.value.substr(0, 40)) + "”无效，已舍弃");
  return 0;
}

std::string LoadContext::text(const Tag& t) {
  bool ok = true;
  std::string s = codec_->decode(t.value, &ok);
  // Reported in strict mode too, not thrown: the text as far as it was decoded is still returned.
  if (!ok) issueAt(AuditCode::BadText, t.line, "文字不符合图形的编码");
  return s;
}

Name LoadContext::name(const Tag& t) {
  if (t.value == lastNameText_) return lastName_;
  // Names repeat (a few layers, linetypes and styles for thousands of
  // entities): each is decoded and interned once per reading, which also
  // keeps readers on several threads from queueing at the interning.
  auto known = names_.find(t.value);
  // The key is the value as it stands in the file, before decoding, so a hit costs neither a
  // decode nor a new string: TextHash allows lookup by view.
  if (known == names_.end()) {
    bool ok = true;
    std::string s = codec_->decode(t.value, &ok);
    if (!ok) {
      // reported at every use, and never remembered
      issueAt(AuditCode::BadText, t.line, "文字不符合图形的编码");
      lastNameText_.clear();
      return Name(s);
    }
    known = names_.emplace(std::string(t.value), Name(s)).first;
  }
  lastNameText_.assign(t.value);
  lastName_ = known->second;
  return lastName_;
}

RawTag LoadContext::raw(const Tag& t) {
  CodeKind k = codeKind(t.code);
  if (k == CodeKind::String) return {t.code, text(t)};
  // a number is kept as written when it is one; one that is not is
  // mended (and reported) as the typed members are, so that no reader
  // finds it in what is saved
  std::string_view v = t.value;
  // Only the copy being tested loses its plus sign; a valid number is kept from t.value with the
  // sign.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (k == CodeKind::Real) {
    double d = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    if (!v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size() && std::isfinite(d))
      return {t.code, std::string(t.value)};
    char buf[40];
    return {t.code, std::string(buf, formatReal(real(t), buf))};
  }
  // a colour that cannot be read is ByLayer, as the typed colours are
  if (t.code == 62) return {t.code, std::to_string(color(t, INT16_MIN, INT16_MAX, kColorByLayer, "随层"))};
  if (k == CodeKind::Int || k == CodeKind::Bool) {
    std::int64_t i = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), i);
    if (!v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size() && i >= INT32_MIN && i <= INT32_MAX)
      return {t.code, std::string(t.value)};
    // integer() applies the error policy and also normalises: "1.0" in an integer field is kept as
    // "1".
    return {t.code, std::to_string(integer(t))};
  }
  return {t.code, std::string(t.value)};
}

// --- writers ----------------------------------------------------------------

TagWriter::~TagWriter() = default;

void TagWriter::writeHandle(int code, Handle h) {
  char buf[16];
  writeString(code, handleToHex(h, buf));
}

// The base class passes every kind of value on as a string; TextTagWriter overrides this to keep
// numbers out of the text encoding.
void TagWriter::writeRaw(const RawTag& t) { writeString(t.code, t.value); }

void TagWriter::writeXData(const XData& x) {
  // Only values other readers accept reach the file: an item the audit
  // has not seen (set by the program itself) is stored in its valid form.
  // Its braces pair: a "}" that closes nothing is left out, a "{" left
  // open is closed at the end of the record.  A record whose application
  // name is not valid is left out whole.
  bool writing = false;
  int depth = 0;
  for (const XItemView& given : x) {
    if (given.code == 1001) {
      // Groups still open belong to the previous application, so they are closed before the next
      // name is written. Items ahead of the first 1001 are dropped, as `writing` starts out false.
      for (; depth > 0; --depth) writeString(1002, "}");
      writing = validXItem(given);
    }
    if (!writing) continue;
    XItem fixed;
    XItemView it = given;
    if (!validXItem(given)) {
      fixed = given.item();
      if (!makeValidXItem(fixed)) continue;
      it = fixed;
    }
    // For "{", "}", "}" the depth goes 1, 0, and the third item is dropped. Only items that are
    // written count, so depth equals the braces open in the output.
    if (it.code == 1002) {
      if (it.text() == "{")
        ++depth;
      else if (depth == 0)
        continue;
      else
        --depth;
    }
    switch (xdataKind(it.code)) {
      case XKind::String:
        writeString(it.code, it.text());
        break;
      case XKind::Real:
        writeReal(it.code, it.number());
        break;
      case XKind::Int16:
      case XKind::Int32:
        writeInt(it.code, static_cast<std::int64_t>(it.number()));
        break;
      case XKind::Point:
        writePoint(it.code, std::get<Point3>(it.value));
        break;
      case XKind::Invalid:
        break;
    }
  }
  for (; depth > 0; --depth) writeString(1002, "}");
}

void MemoryTagWriter::writeReal(int code, double v) {
  char buf[40];
  std::size_t n = formatReal(v, buf);
  tags.push_back({code, std::string(buf, n)});
}

TextTagWriter::TextTagWriter(int acVersion, std::string_view codepage, std::FILE* file) : file_(file) {
  version = acVersion;
  // From 1021 on codec_ stays null, which writeString takes to mean that the UTF-8 goes out as it
  // is.
  if (acVersion < 1021) codec_ = std::make_unique<TextCodec>(codepage, false);
  // maybeFlush() acts only once a megabyte is reached, so the extra 64 KB takes the tag that
  // crosses the mark, usually without reallocating.
  buf_.reserve(file ? (1u << 20) + 65536 : (1u << 20));
}

TextTagWriter::TextTagWriter(int acVersion, std::string_view codepage, DxfSink& sink)
    : TextTagWriter(acVersion, codepage) {
  sink_ = &sink;
  buf_.reserve((1u << 20) + 65536);
}

void TextTagWriter::flush() {
  if (sink_ && !buf_.empty()) {
    sink_->put(buf_);
    buf_.clear();
  }
  if (!file_ || buf_.empty()) return;
  // Cleared so that an old error number is not blamed on this write; a short write that sets none
  // is reported as EIO.
  errno = 0;
  if (std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size()) {
    if (!failed_) error_ = errno ? errno : EIO;
    failed_ = true;
  }
  // The buffer is emptied even after a failed write. Writing then runs on to the end in bounded
  // memory, and the failure shows only through failed() and error().
  buf_.clear();
}

TextTagWriter::~TextTagWriter() = default;

// Checks the previous tag before starting this one. For the codes 10, 30, 40 the X is written
// first; at 30 it is cut off again because 20 did not follow, and the 30 is refused as its Z; 40
// is then written as usual.
bool TextTagWriter::begin(int c) {
  if (pointX_) {
    const int x = pointX_;
    pointX_ = 0;
    if (c != x + 10) {
      // Cutting back to pointAt_ removes the X completely, as it was the last tag written.
      // Resetting lastCode_ keeps a later Y from attaching to it.
      buf_.resize(pointAt_);
      lastCode_ = -1;
      droppedX_ = x;
    }
  }
  if (droppedX_) {
    const bool itsZ = c == droppedX_ + 20;
    droppedX_ = 0;
    if (itsZ) return false;
  }
  const bool y = c >= 20 && isPointCode(c - 10);
  if (y && lastCode_ != c - 10) return false;
  const bool z = c >= 30 && isPointCode(c - 20) && c != 38 && c != 39;  // 38, 39: elevation, thickness
  if (z && lastCode_ != c - 10) return false;
  // Flushing is allowed only here, after a pending X has been settled and before a new pointAt_ is
  // taken. Flushing between an X and the next tag would send out the X and leave pointAt_ pointing
  // into an emptied buffer.
  maybeFlush();
  if (isPointCode(c)) {
    pointX_ = c;
    pointAt_ = buf_.size();
  }
  lastCode_ = c;
  code(c);
  return true;
}

// Right-aligns the code to three columns, as is usual in DXF: 0 gives "  0", 62 gives " 62".
// Longer and negative codes are written at their own length.
void TextTagWriter::code(int c) {
  char b[16];
  if (c >= 0 && c < 10) {
    buf_.append("  ", 2);
    buf_ += static_cast<char>('0' + c);
  } else if (c >= 10 && c < 100) {
    buf_ += ' ';
    buf_ += static_cast<char>('0' + c / 10);
    buf_ += static_cast<char>('0' + c % 10);
  } else {
    auto r = std::to_chars(b, b + sizeof b, c);
    buf_.append(b, r.ptr);
  }
  buf_ += '\n';
}

void TextTagWriter::writeString(int c, std::string_view v) {
  if (!begin(c)) return;
  // Codes 310 and 1004 carry binary data as hex digits, not text, so they bypass the codec. Values
  // that are pure ASCII skip it as well, which spares most calls a conversion.
  if (codec_ && c != 310 && c != 1004) {
    bool ascii = true;
    for (unsigned char ch : v)
      if (ch >= 0x80) {
        ascii = false;
        break;
      }
    if (!ascii) {
      buf_ += codec_->encode(v);
      buf_ += '\n';
      return;
    }
  }
  // a line end inside a value would break the file
  if (v.find_first_of("\r\n") != std::string_view::npos) {
    // Each line end character becomes one space, so "A\r\nB" is written with two spaces between A
    // and B and the pairing of lines holds.
    for (char ch : v) buf_ += (ch == '\r' || ch == '\n') ? ' ' : ch;
  } else {
    buf_.append(v);
  }
  buf_ += '\n';
}

void TextTagWriter::writeReal(int c, double v) {
  if (!begin(c)) return;
  char b[40];
  std::size_t n = formatReal(v, b);
  buf_.append(b, n);
  buf_ += '\n';
}

void TextTagWriter::writeInt(int c, std::int64_t v) {
  if (!begin(c)) return;
  char b[24];
  // The longest 64-bit value, with its sign, takes 20 characters, so the buffer always suffices
  // and the result needs no error check.
  auto r = std::to_chars(b, b + sizeof b, v);
  buf_.append(b, r.ptr);
  buf_ += '\n';
}

void TextTagWriter::writeRaw(const RawTag& t) {
  if (codeKind(t.code) == CodeKind::String) {
    writeString(t.code, t.value);
  } else {
    // Numbers kept as text pass through begin() as well, so a kept X without its Y is taken back
    // just like one from writeReal().
    if (!begin(t.code)) return;
    buf_.append(t.value);
    buf_ += '\n';
  }
}

}  // namespace dravik::cad
