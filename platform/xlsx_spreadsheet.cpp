/*
 * Builds .xlsx workbooks in memory and hands their bytes to the atomic file writer. Cells gather
 * in a worksheet object until it is finished; they then become a new one-sheet package, or a
 * further sheet in a package read from disk. For the latter, the zip is split into entries, three
 * XML parts are edited as text, and the entries are joined again. Both ways run under a WriterTurn
 * for the workbook, held from before the file is read until after it is replaced.
 */
#include "platform/xlsx_spreadsheet.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <system_error>
#include <vector>

#include "platform/text_encoding.h"
#include "platform/text_file.h"
#include "platform/writer_turn.h"

namespace dravik::platform {

namespace fs = std::filesystem;

namespace {

// Counted in code points, not bytes, so a Chinese character uses up one of the 31. SheetTitle and
// UniqueTitle both subtract their suffix from it before they shorten a name.
constexpr std::size_t kSheetTitleLength = 31;

// The result may be shorter than `length`, since spaces and apostrophes at the end go too. Both
// callers append a suffix that begins with its own space, so a name cut after a word does not end
// up with two.
std::u32string Shortened(std::u32string text, std::size_t length) {
  // The cut comes before the trimming because it can expose a space: "ab cd" cut to 3 is "ab ",
  // which then becomes "ab".
  if (text.size() > length) text.resize(length);
  while (!text.empty() && (text.back() == U' ' || text.back() == U'\'')) text.pop_back();
  return text;
}

}  // namespace

// The stamp takes 15 characters, as in " 03-07 09.05.02", which leaves 16 of the 31 for the
// command's name. The name is shortened, not the stamp, so titles of one command stay distinct
// from second to second.
std::string SheetTitle(std::string_view command, const std::tm& when) {
  char time[32];
  // Dots part the time because a colon is among the characters a sheet name may not hold, and the
  // stamp does not pass through the replacement below. tm_mon counts from 0, hence the + 1.
  std::snprintf(time, sizeof time, " %02d-%02d %02d.%02d.%02d", when.tm_mon + 1, when.tm_mday, when.tm_hour,
                when.tm_min, when.tm_sec);
  std::u32string name;
  for (char32_t c : Utf8ToU32(command)) {
    // One character replaces one, so the length stays: "a/b:c" becomes "a_b_c".
    if (c < 0x20 || std::u32string_view(U":\\/?*[]").find(c) != std::u32string_view::npos) c = U'_';
    name += c;
  }
  while (!name.empty() && (name.front() == U' ' || name.front() == U'\'')) name.erase(0, 1);
  // Tested after the stripping, so that a command of nothing but spaces and apostrophes gets the
  // fallback as well. From here the name begins with some other character, so Shortened cannot
  // empty it.
  if (name.empty()) name = U"Dravik";
  const std::u32string stamp = Utf8ToU32(time);
  return U32ToUtf8(Shortened(name, kSheetTitleLength - stamp.size()) + stamp);
}

// ---------------------------------------------------------------------------
// Workbook packages.  A new workbook is written whole, texts inline and
// numbers as numbers.  A sheet added to a workbook that exists goes in by
// copying the package entry by entry, untouched, with the new sheet's part
// and the three lists that name it (workbook, its relationships, the
// content types) rewritten: whatever else the workbook holds (formats,
// charts, other sheets) stays as the spreadsheet program wrote it.
// ---------------------------------------------------------------------------

namespace {

// One file of the package, with the fields of its central directory record. An entry that is not
// edited goes from ReadZip to WriteZip with `data` still compressed, so `method`, `crc` and both
// sizes must keep describing those bytes. Whoever changes `data` goes through Store, which sets
// them together.
struct ZipEntry {
  std::string name;
  std::uint16_t versionMade = 20, versionNeeded = 20, flags = 0, method = 0, time = 0, date = 0;
  std::uint32_t crc = 0, compressedSize = 0, size = 0, externalAttributes = 0;
  std::uint16_t internalAttributes = 0;
  std::string data;  // as stored (compressed when method is 8)
};

// Reads a little-endian number of up to four bytes, highest byte first: 50 4B 03 04 gives
// 0x04034b50. The bounds are not checked here; the caller must know that at + bytes lies within b.
// The cast to unsigned char keeps bytes from 0x80 up from being sign-extended.
std::uint32_t Get(std::string_view b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The counterpart of Get, lowest byte first: 300 in two bytes is 2C 01. Bits above the given width
// are dropped.
void Put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The entries of a zip package; nothing for a package this program cannot
// take apart (damaged, spanned, encrypted, zip64).
std::optional<std::vector<ZipEntry>> ReadZip(std::string_view b) {
  // The end record alone takes 22 bytes. The test also keeps the unsigned subtractions of 22 below
  // from wrapping around.
  if (b.size() < 22) return std::nullopt;
  std::size_t eocd = std::string_view::npos;
  // The end record may be followed by a comment of at most 65535 bytes, so the search need go no
  // further back. In a package of 100000 bytes it runs from 99978 down to 34443.
  const std::size_t lowest = b.size() > 22 + 65535 ? b.size() - 22 - 65535 : 0;
  // The comparison uses the value before the decrement, so the body sees b.size() - 22 first and
  // `lowest` last, and stops properly even when `lowest` is 0, where an unsigned `at >= 0` would
  // never end.
  for (std::size_t at = b.size() - 22 + 1; at-- > lowest;)
    if (Get(b, at, 4) == 0x06054b50) {
      eocd = at;
      break;
    }
  if (eocd == std::string_view::npos) return std::nullopt;
  // The record holds the number of entries at offset 10 and the start of the central directory at
  // 16. From here `at` walks that directory.
  const std::uint32_t count = Get(b, eocd + 10, 2);
  std::size_t at = Get(b, eocd + 16, 4);
  // A disk number other than 0 means a spanned archive; a count of 0xffff is the zip64 sign that
  // the true count stands elsewhere.
  if (Get(b, eocd + 4, 2) != 0 || Get(b, eocd + 6, 2) != 0 || count == 0xffff) return std::nullopt;
  std::vector<ZipEntry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each directory record has 46 fixed bytes. Checking them first covers the reads of fixed
    // fields below, and it also refuses a directory offset that points outside the file.
    if (at + 46 > b.size() || Get(b, at, 4) != 0x02014b50) return std::nullopt;
    ZipEntry e;
    e.versionMade = Get(b, at + 4, 2);
    e.versionNeeded = Get(b, at + 6, 2);
    e.flags = Get(b, at + 8, 2);
    e.method = Get(b, at + 10, 2);
    e.time = Get(b, at + 12, 2);
    e.date = Get(b, at + 14, 2);
    e.crc = Get(b, at + 16, 4);
    e.compressedSize = Get(b, at + 20, 4);
    e.size = Get(b, at + 24, 4);
    const std::size_t nameLength = Get(b, at + 28, 2), extra = Get(b, at + 30, 2), comment = Get(b, at + 32, 2);
    e.internalAttributes = Get(b, at + 36, 2);
    e.externalAttributes = Get(b, at + 38, 4);
    const std::size_t local = Get(b, at + 42, 4);
    // Bit 0 of the flags marks encryption. A size or offset with all bits set is the zip64 sign
    // that the real value is in the extra field, which is not read here.
    if ((e.flags & 1) || e.compressedSize == 0xffffffff || e.size == 0xffffffff || local == 0xffffffff)
      return std::nullopt;
    if (at + 46 + nameLength > b.size()) return std::nullopt;
    e.name = std::string(b.substr(at + 46, nameLength));
    if (local + 30 > b.size() || Get(b, local, 4) != 0x04034b50) return std::nullopt;
    // The local header has name and extra lengths of its own, and its extra field may differ from
    // the directory's, so the start is worked out from the local ones. With the header at 0, a
    // name of 19 bytes and no extra field, the data begins at 30 + 19 = 49.
    const std::size_t start = local + 30 + Get(b, local + 26, 2) + Get(b, local + 28, 2);
    // The size comes from the directory, not the local header, which may hold zeros when a data
    // descriptor follows the data.
    if (start + e.compressedSize > b.size()) return std::nullopt;
    e.data = std::string(b.substr(start, e.compressedSize));
    entries.push_back(std::move(e));
    // The three variable parts follow the fixed 46 bytes. Extra field and comment are stepped over
    // without being kept, yet their lengths must be counted or the next signature test fails.
    at += 46 + nameLength + extra + comment;
  }
  return entries;
}

// The plain content of an entry, or nothing when its method is neither stored (0) nor deflate (8),
// the stream is damaged, or its length is not the one declared.
std::optional<std::string> Inflated(const ZipEntry& e) {
  if (e.method == 0) return e.data;
  if (e.method != 8) return std::nullopt;
  // Room for the whole content is made at once from the declared size, so a single inflate call
  // with Z_FINISH is enough and no loop is needed.
  std::string out(e.size, '\0');
  z_stream z{};
  // Negative window bits select raw deflate, the form used inside a zip; with positive ones zlib
  // would look for its own header and fail.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  // zlib's input pointer is not const by default, though inflate does not write through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
  z.avail_in = static_cast<uInt>(e.data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  // Released before the result is judged, so that success and failure both free zlib's state;
  // total_out can still be read from the struct.
  inflateEnd(&z);
  // Both tests are needed: content longer than declared does not reach Z_STREAM_END, and shorter
  // content reaches it with a smaller total_out.
  if (rc != Z_STREAM_END || z.total_out != e.size) return std::nullopt;
  return out;
}

// An entry stored as it is (the package may mix stored and compressed
// entries).
void Store(ZipEntry& e, std::string content) {
  e.method = 0;
  // Only bit 11 survives, which says that the name is UTF-8. The others described the former
  // compressed data or its data descriptor and no longer apply.
  e.flags = static_cast<std::uint16_t>(e.flags & 0x0800);
  e.crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  // The sizes and the checksum are taken before the content is moved away in the next step. Stored
  // data has the same size in both fields.
  e.size = e.compressedSize = static_cast<std::uint32_t>(content.size());
  e.data = std::move(content);
}

// The fields a local header and a central directory entry share: from the
// version needed to extract up to the extra field's length (none).
void PutSharedFields(std::string& out, const ZipEntry& e, std::uint16_t flags) {
  // The order and widths here are the file format itself. `flags` is passed apart from the entry
  // because the writer clears a bit, and the local header and directory record have to agree on
  // it.
  Put(out, e.versionNeeded, 2);
  Put(out, flags, 2);
  Put(out, e.method, 2);
  Put(out, e.time, 2);
  Put(out, e.date, 2);
  Put(out, e.crc, 4);
  Put(out, e.compressedSize, 4);
  Put(out, e.size, 4);
  Put(out, static_cast<std::uint32_t>(e.name.size()), 2);
  // With an extra length of zero no extra field may be written after the name. One that a package
  // had when it was read is therefore not carried over.
  Put(out, 0, 2);
}

// One pass builds both halves: the local headers with their data go to `out`, the matching
// directory records to `central`, which is appended once its position is known. The entries keep
// the order of the vector.
std::string WriteZip(const std::vector<ZipEntry>& entries) {
  std::string out, central;
  for (const ZipEntry& e : entries) {
    // Taken before the header is appended, since the directory must point to the header and not to
    // the data. After a first entry with a name of 19 bytes and 100 bytes of data, the second
    // starts at 149.
    const auto offset = static_cast<std::uint32_t>(out.size());
    // Sizes go into the local header, so no data descriptor follows.
    const std::uint16_t flags = static_cast<std::uint16_t>(e.flags & ~0x0008u);
    Put(out, 0x04034b50, 4);
    PutSharedFields(out, e, flags);
    out += e.name;
    out += e.data;

    Put(central, 0x02014b50, 4);
    Put(central, e.versionMade, 2);
    PutSharedFields(central, e, flags);
    // Two zeros, the comment's length and the disk number, stand between the shared fields and the
    // attributes.
    Put(central, 0, 2);
    Put(central, 0, 2);
    Put(central, e.internalAttributes, 2);
    Put(central, e.externalAttributes, 4);
    Put(central, offset, 4);
    central += e.name;
  }
  // Must be read before the directory is appended, or it would point to the directory's end.
  const auto centralAt = static_cast<std::uint32_t>(out.size());
  out += central;
  Put(out, 0x06054b50, 4);
  Put(out, 0, 2);
  Put(out, 0, 2);
  // The count is written twice, for this disk and for the whole archive; they are equal as there
  // is one disk.
  Put(out, static_cast<std::uint32_t>(entries.size()), 2);
  Put(out, static_cast<std::uint32_t>(entries.size()), 2);
  Put(out, static_cast<std::uint32_t>(central.size()), 4);
  Put(out, centralAt, 4);
  // No comment follows, so the end record is the last 22 bytes and ReadZip finds it at the first
  // place it looks.
  Put(out, 0, 2);
  return out;
}

// Serves both cell texts and sheet names in attributes, which is why the double quote is escaped
// too. Working on code points rather than bytes lets the default branch judge a character whole.
std::string XmlEscaped(std::string_view text) {
  std::string out;
  for (char32_t c : Utf8ToU32(text)) {
    switch (c) {
      case U'&':
        out += "&amp;";
        break;
      case U'<':
        out += "&lt;";
        break;
      case U'>':
        out += "&gt;";
        break;
      case U'"':
        out += "&quot;";
        break;
      default:
        // Characters XML cannot carry are left out.
        if (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') break;
        // Surrogates and the two noncharacters are not allowed in XML. The break leaves the
        // switch, not the loop, so the rest of the text still follows.
        if (c == 0xfffe || c == 0xffff || (c >= 0xd800 && c < 0xe000)) break;
        AppendUtf8(out, c);
    }
  }
  return out;
}

std::string XmlUnescaped(std::string text) {
  // The ampersand must come last: "&amp;lt;" stands for the text "&lt;", but with the ampersand
  // replaced first it would go on to become "<".
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  // The search resumes after the replacement, so a new "&" is not read again: "&amp;amp;" becomes
  // "&amp;" and stays so.
  for (const auto& [from, to] : kEntities)
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += std::strlen(to))
      text.replace(at, std::strlen(from), to);
  return text;
}

// Counts in base 26 with digits 1 to 26 and no zero, hence the column - 1. For 28, 27 % 26 = 1
// gives B and 27 / 26 = 1 gives A, so "AB"; 26 gives "Z". Zero or less gives an empty name.
std::string ColumnName(int column) {
  std::string name;
  for (; column > 0; column = (column - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
  return name;
}

// The worksheet part of the cells: texts inline, numbers as numbers.
std::string SheetXml(const Cells& cells) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  // The row element now open, 0 for none. The loop relies on the cells of a row coming one after
  // another: a row met again later would be opened a second time.
  int row = 0;
  for (const auto& [rc, value] : cells) {
    // The bounds are the size of an Excel sheet, 1048576 rows by 16384 columns, counted from 1.
    // Cells outside it are passed over without an error.
    if (rc.first < 1 || rc.second < 1 || rc.first > 1048576 || rc.second > 16384) continue;
    const auto* text = std::get_if<std::string>(&value);
    // Tested before a row is opened, so a row holding nothing but empty texts leaves no element
    // behind.
    if (text && text->empty()) continue;
    if (rc.first != row) {
      if (row) xml += "</row>";
      row = rc.first;
      xml += "<row r=\"" + std::to_string(row) + "\">";
    }
    const std::string ref = ColumnName(rc.second) + std::to_string(rc.first);
    if (text) {
      // Inline text needs no shared string table, so adding a sheet leaves that part of an
      // existing workbook alone. Without xml:space a reader may drop spaces at either end.
      xml +=
          "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + XmlEscaped(*text) + "</t></is></c>";
    } else {
      char buffer[64];
      const double v = std::get<double>(value);
      // to_chars gives the shortest digits that read back as the same double and ignores the
      // locale, so no decimal comma can slip in. Infinity and NaN have no numeric form in a sheet
      // and are written as 0.
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(v) ? v : 0.0).ptr;
      std::string number(buffer, end);
      // A whole number keeps a decimal point, so that readers take every
      // value as the real number it is.
      if (number.find_first_of(".e") == std::string::npos) number += ".0";
      xml += "<c r=\"" + ref + "\"><v>" + number + "</v></c>";
    }
  }
  if (row) xml += "</row>";
  xml += "</sheetData></worksheet>";
  return xml;
}

// Changes ASCII letters only. The bytes of multi-byte UTF-8 characters lie above that range, so
// Chinese names pass through unharmed.
std::string Lowered(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// title, or title with " (2)", " (3)", ... when a sheet of that name (as
// spreadsheet programs compare names, without regard to case) exists.
std::string UniqueTitle(const std::string& title, const std::set<std::string>& taken) {
  // `taken` must hold names already passed through Lowered, as both lookups lower only their own
  // side.
  if (!taken.count(Lowered(title))) return title;
  for (int n = 2;; ++n) {
    const std::u32string suffix = Utf8ToU32(" (" + std::to_string(n) + ")");
    // The title gives way to the suffix: one of 31 characters keeps 27 before " (2)" and 26 before
    // " (10)". The shortened name may itself be taken, so each candidate is looked up anew.
    const std::string candidate = U32ToUtf8(Shortened(Utf8ToU32(title), kSheetTitleLength - suffix.size()) + suffix);
    if (!taken.count(Lowered(candidate))) return candidate;
  }
}

// The pattern's first group must be the digits. Without a match the result is 0, so a caller that
// adds one starts at 1.
int LargestNumber(const std::string& text, const std::regex& pattern) {
  int largest = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    largest = std::max(largest, std::atoi((*it)[1].str().c_str()));
  return largest;
}

// Inserts before the first match; without one it returns false and leaves the text as it was.
bool InsertBefore(std::string& xml, const std::regex& closing, const std::string& text) {
  std::smatch m;
  if (!std::regex_search(xml, m, closing)) return false;
  // The match holds iterators into xml, which the insertion may invalidate, so its position is
  // worked out first and `m` is not used afterwards.
  xml.insert(static_cast<std::size_t>(m.position(0)), text);
  return true;
}

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// A workbook of one sheet, the parts a spreadsheet program needs and no
// more.
std::vector<ZipEntry> NewWorkbook(const std::string& title, const Cells& cells) {
  // The parts name each other and must be changed together: the package relationships lead to
  // xl/workbook.xml, whose rId1 is resolved by its own relationships to worksheets/sheet1.xml,
  // while the content types repeat the paths with a leading slash. Targets are relative to the
  // folder of the part they belong to.
  const std::pair<const char*, std::string> parts[] = {
      {"[Content_Types].xml",
       std::string(kXmlHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "</Types>"},
      {"_rels/.rels", std::string(kXmlHead) +
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"rId1\" "
                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                          "Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", std::string(kXmlHead) +
                              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"" +
                              XmlEscaped(title) + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       std::string(kXmlHead) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Id=\"rId1\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                               "Target=\"worksheets/sheet1.xml\"/>"
                               "<Relationship Id=\"rId2\" "
                               "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                               "Target=\"styles.xml\"/></Relationships>"},
      {"xl/styles.xml",
       std::string(kXmlHead) +
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"宋体\"/><charset val=\"134\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>"},
      {"xl/worksheets/sheet1.xml", SheetXml(cells)},
  };
  std::vector<ZipEntry> entries;
  for (const auto& [name, content] : parts) {
    ZipEntry e;
    e.name = name;
    e.date = (1 << 5) | 1;  // 1 January 1980, the earliest a zip entry can carry
    Store(e, content);
    entries.push_back(std::move(e));
  }
  return entries;
}

bool WriteNew(const fs::path& file, const std::vector<ZipEntry>& entries, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "无法写入表格文件 " + file.string() + "：" + why;
    return false;
  };
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  // The folder and the target are checked beforehand so that these two common cases get a short
  // reason of their own.
  if (!fs::is_directory(dir, ec)) return fail("文件夹不存在");
  if (fs::is_directory(file, ec)) return fail(SystemErrorText(EISDIR));
  std::string why;
  if (!WriteFileAtomically(file, WriteZip(entries), &why)) return fail(why);
  return true;
}

}  // namespace

namespace {

// The sheet added while this writer has its turn at the workbook.
bool AddSheetInTurn(const fs::path& file, const std::string& title, const Cells& cells, std::string* error,
                    std::string* written) {
  std::error_code ec;
  // With no workbook yet, the sheet becomes the first of a new one, and its title needs no check
  // against others.
  if (!fs::exists(file, ec)) {
    const std::string name = title.empty() ? "Sheet1" : title;
    if (written) *written = name;
    return WriteNew(file, NewWorkbook(name, cells), error);
  }
  auto refuse = [&](const std::string& why) {
    if (error) *error = "无法在表格文件 " + file.string() + " 中添加工作表：" + why;
    return false;
  };
  if (fs::is_directory(file, ec)) return refuse(SystemErrorText(EISDIR));
  std::string why;
  const auto bytes = ReadFileBytes(file, &why);
  if (!bytes) return refuse(why);
  auto entries = ReadZip(*bytes);
  if (!entries) return refuse("不是Excel工作簿(.xlsx)，文件未改动");

  // The pointer leads into the vector and holds until the vector grows, so the new sheet may be
  // appended only after the last use of the three entries found below.
  auto find = [&](const std::string& name) -> ZipEntry* {
    for (auto& e : *entries)
      if (e.name == name) return &e;
    return nullptr;
  };
  ZipEntry* workbookEntry = find("xl/workbook.xml");
  ZipEntry* relsEntry = find("xl/_rels/workbook.xml.rels");
  ZipEntry* typesEntry = find("[Content_Types].xml");
  // Many document formats are zip packages; these three parts tell a workbook from the rest.
  if (!workbookEntry || !relsEntry || !typesEntry) return refuse("不是Excel工作簿(.xlsx)，文件未改动");
  // The edits below work on these inflated copies. The entries stay as read until each insertion
  // has succeeded.
  auto workbook = Inflated(*workbookEntry);
  auto rels = Inflated(*relsEntry);
  auto types = Inflated(*typesEntry);
  if (!workbook || !rels || !types) return refuse("工作簿已损坏，文件未改动");

  // The names the new parts take: one past the largest in use.
  std::set<std::string> titles;
  // The whitespace required after "sheet" keeps the enclosing "sheets" element out, and the
  // optional group admits a namespace prefix such as "x:".
  static const std::regex kSheetElement(R"re(<(?:\w+:)?sheet\s[^>]*>)re");
  static const std::regex kNameAttribute(R"re(\sname="([^"]*)")re");
  for (auto it = std::sregex_iterator(workbook->begin(), workbook->end(), kSheetElement); it != std::sregex_iterator();
       ++it) {
    std::smatch name;
    const std::string element = it->str();
    // Names are stored unescaped and lowered, the form UniqueTitle compares: name="A&amp;B" is
    // kept as "a&b".
    if (std::regex_search(element, name, kNameAttribute)) titles.insert(Lowered(XmlUnescaped(name[1].str())));
  }
  // With sheet ids 1 and 4 in use the new one is 5; the gap is not filled. The relationship id is
  // found likewise, and ids of another form than rId with a number cannot clash with it.
  const int sheetId = LargestNumber(*workbook, std::regex(R"re(sheetId="(\d+)")re")) + 1;
  const std::string relId = "rId" + std::to_string(LargestNumber(*rels, std::regex(R"re(Id="rId(\d+)")re")) + 1);
  // Unlike the ids, the part takes the first free number: with sheet1.xml and sheet3.xml present
  // it is sheet2.xml. It need not match the sheet id, since the relationship joins the two.
  int part = 1;
  while (find("xl/worksheets/sheet" + std::to_string(part) + ".xml")) ++part;
  // Relative to xl/, as the relationship's target needs it; the content type and the zip entry add
  // that folder themselves.
  const std::string partName = "worksheets/sheet" + std::to_string(part) + ".xml";

  // The relationship prefix is declared on the new element itself: the
  // workbook may declare it on each element, or under another name.
  const std::string relNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::smatch closing;
  if (!std::regex_search(*workbook, closing, std::regex(R"re(</(\w+:)?sheets>)re")))
    return refuse("工作簿已损坏，文件未改动");
  // Copied into a string now, because the match points into the workbook text that the insertion
  // below changes. It includes the colon, "x:" for a closing "</x:sheets>", and is empty without a
  // prefix.
  const std::string sheetPrefix = closing[1].str();

  const std::string name = UniqueTitle(title, titles);
  // The three insertions belong together: the workbook names the relationship, the relationship
  // names the part, and the content types declare it. If one finds no place the rest are skipped
  // and only local copies have changed.
  const bool placed =
      InsertBefore(*workbook, std::regex(R"re(</(\w+:)?sheets>)re"),
                   "<" + sheetPrefix + "sheet name=\"" + XmlEscaped(name) + "\" sheetId=\"" + std::to_string(sheetId) +
                       "\" r:id=\"" + relId + "\" xmlns:r=\"" + relNamespace + "\"/>") &&
      InsertBefore(*rels, std::regex(R"re(</(\w+:)?Relationships>)re"),
                   "<Relationship Id=\"" + relId +
                       "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                       "Target=\"" +
                       partName + "\"/>") &&
      InsertBefore(
          *types, std::regex(R"re(</(\w+:)?Types>)re"),
          "<Override PartName=\"/xl/" + partName +
              "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
  if (!placed) return refuse("工作簿已损坏，文件未改动");

  // The three edited parts go back uncompressed; the other entries keep their method and bytes.
  Store(*workbookEntry, std::move(*workbook));
  Store(*relsEntry, std::move(*rels));
  Store(*typesEntry, std::move(*types));
  ZipEntry sheet;
  sheet.name = "xl/" + partName;
  // The new part borrows the workbook part's time stamp, so no clock is needed here.
  sheet.time = workbookEntry->time;
  sheet.date = workbookEntry->date;
  Store(sheet, SheetXml(cells));
  // This may move the vector's storage, after which the three entry pointers must no longer be
  // used.
  entries->push_back(std::move(sheet));

  if (!WriteFileAtomically(file, WriteZip(*entries), &why)) return refuse(why);
  if (written) *written = name;
  return true;
}

}  // namespace

bool WriteXlsx(const fs::path& file, const Cells& cells, std::string* error, const std::string& title,
               const WorkbookTurns& turns) {
  // A named object, so the turn lasts until the function returns, after the file has been
  // replaced; an unnamed temporary would give it up at the end of this statement.
  const WriterTurn turn(file, turns.wait, turns.otherPrograms);
  if (!turn.taken()) {
    if (error) *error = "无法写入表格文件 " + file.string() + "：" + turn.why();
    return false;
  }
  return WriteNew(file, NewWorkbook(title.empty() ? "Sheet1" : title, cells), error);
}

bool AddXlsxSheet(const fs::path& file, const std::string& title, const Cells& cells, std::string* error,
                  std::string* written, const WorkbookTurns& turns) {
  // The turn has to begin before the workbook is read. If two runs read the same state, the second
  // to write would drop the sheet the first had added.
  const WriterTurn turn(file, turns.wait, turns.otherPrograms);
  if (!turn.taken()) {
    if (error) *error = "无法在表格文件 " + file.string() + " 中添加工作表：" + turn.why();
    return false;
  }
  return AddSheetInTurn(file, title, cells, error, written);
}

namespace {

// Setting a cell only stores it, and a later value for the same cell replaces the earlier one. The
// file is touched in Finish, so a sheet dropped without it leaves no trace.
class XlsxSheet : public Worksheet {
 public:
  // An empty title: the sheet replaces the workbook; otherwise it is added
  // to it under that name.
  XlsxSheet(fs::path file, std::shared_ptr<Launcher> launcher, std::string title)
      : file_(std::move(file)), launcher_(std::move(launcher)), title_(std::move(title)) {}
  // There is no cursor to ask for, so the active cell is always A1.
  int ActiveRow() const override { return 1; }
  int ActiveColumn() const override { return 1; }
  void SetCell(int row, int column, CellValue value) override { cells_[{row, column}] = std::move(value); }
  bool Finish(std::string* error) override {
    // The workbook this program opens in the spreadsheet program after
    // each sheet is marked open by it: not a writer to wait for.
    const WorkbookTurns turns{kWriterWait, false};
    const bool written = title_.empty() ? WriteXlsx(file_, cells_, error, {}, turns)
                                        : AddXlsxSheet(file_, title_, cells_, error, nullptr, turns);
    if (!written) return false;
    // Reached after the write has returned and given up its turn, so the spreadsheet program opens
    // the finished file. Without a launcher nothing is opened.
    if (launcher_) launcher_->OpenDocument(file_);
    return true;
  }

 private:
  fs::path file_;
  std::shared_ptr<Launcher> launcher_;
  std::string title_;
  Cells cells_;
};

}  // namespace

// Launcher and clock may both be null: the sheet then opens nothing, and AddSheet takes the time
// from the system clock.
XlsxSpreadsheet::XlsxSpreadsheet(fs::path workbook, std::shared_ptr<Launcher> launcher,
                                 std::shared_ptr<const Clock> clock)
    : workbook_(std::move(workbook)), launcher_(std::move(launcher)), clock_(std::move(clock)) {}

// The empty title is what makes Finish replace the whole workbook instead of adding to it.
std::unique_ptr<Worksheet> XlsxSpreadsheet::ActiveSheet(bool) {
  return std::make_unique<XlsxSheet>(workbook_, launcher_, std::string());
}

// The time in the title is that of this call, not of Finish. Two sheets of one command within the
// same second get the same title here, and UniqueTitle parts them when they are written.
std::unique_ptr<Worksheet> XlsxSpreadsheet::AddSheet(bool, const std::string& command) {
  return std::make_unique<XlsxSheet>(workbook_, launcher_,
                                     SheetTitle(command, clock_ ? clock_->Now() : SystemClock().Now()));
}

}  // namespace dravik::platform
