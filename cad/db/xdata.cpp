/*
 * Checks, repairs and stores the extended data of an entity, a run of coded items that each code
 * 1001 splits into one application's record. XData keeps them all encoded in a single heap block,
 * or a null pointer when there are none. Reading walks the block through an iterator that yields
 * views into it; editing either appends encoded bytes or takes the block apart into records and
 * encodes them again. Storing checks nothing: sound() and repair() apply the rules for codes,
 * values and braces.
 */
#include "cad/db/xdata.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "cad/db/types.h"

namespace dravik::cad {

// Returns a reference, so an item holding no text needs a string that outlives the call: the
// static empty one.
const std::string& XItem::text() const {
  static const std::string empty;
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  return empty;
}

// An integer widens to double; text and points give 0, which a caller can't tell from a real zero.
double XItem::number() const {
  if (auto* d = std::get_if<double>(&value)) return *d;
  if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
  return 0;
}

// Gaps between the ranges are invalid too: 1014 and 1043, for example, belong to no kind.
XKind xdataKind(int code) {
  if (code >= 1000 && code <= 1009) return XKind::String;
  if (code >= 1010 && code <= 1013) return XKind::Point;
  if (code >= 1040 && code <= 1042) return XKind::Real;
  if (code == 1070) return XKind::Int16;
  if (code == 1071) return XKind::Int32;
  return XKind::Invalid;
}

namespace {
// to_chars writes the shortest text that reads back as the same double, with a point whatever the
// locale; 40 bytes are enough for it.
std::string numberText(double v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
// True for an empty text as well, so a caller that needs digits tests for emptiness itself. The
// cast matters because isxdigit is undefined for negative char values.
bool hexDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}
}  // namespace

// Text is viewed, not copied, so the item must outlive the view; numbers and points are copied.
XItemView::XItemView(const XItem& item) : code(item.code) {
  std::visit(
      [this](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
          value = std::string_view(v);
        else
          value = v;
      },
      item.value);
}

std::string_view XItemView::text() const {
  if (auto* s = std::get_if<std::string_view>(&value)) return *s;
  return {};
}

double XItemView::number() const {
  if (auto* d = std::get_if<double>(&value)) return *d;
  if (auto* i = std::get_if<std::int32_t>(&value)) return *i;
  return 0;
}

// The way back from a view: text gets a string of its own, so the result stays usable after the
// block it was read from is replaced.
XItem XItemView::item() const {
  XItem out;
  out.code = code;
  std::visit(
      [&out](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string_view>)
          out.value = std::string(v);
        else
          out.value = v;
      },
      value);
  return out;
}

// An empty result means the item is fine; otherwise it is the message repair() hands on. The code
// fixes the kind, and the value must then hold the matching alternative and keep the limits of
// that code.
std::string xItemFault(const XItemView& item) {
  const int code = item.code;
  const XKind kind = xdataKind(code);
  const bool isText = std::holds_alternative<std::string_view>(item.value);
  const bool isPoint = std::holds_alternative<Point3>(item.value);
  const bool isReal = std::holds_alternative<double>(item.value);
  const bool isInt = std::holds_alternative<std::int32_t>(item.value);
  switch (kind) {
    case XKind::Invalid:
      return "组码 " + std::to_string(code) + " 不能用于扩展数据";
    case XKind::String: {
      if (!isText) return "组码 " + std::to_string(code) + " 应为文字";
      const std::string_view s = item.text();
      if (code == 1001 && s.empty()) return "应用名 (1001) 是空的";
      if (code == 1002 && s != "{" && s != "}") return "组码 1002 只能是“{”或“}”，却是“" + std::string(s) + "”";
      // Two digits make a byte, so "ABC" fails and "0ABC" passes; an empty text passes too.
      if (code == 1004 && (s.size() % 2 != 0 || !hexDigits(s)))
        return "组码 1004 应为十六进制的二进制数据，却是“" + std::string(s) + "”";
      // Sixteen hexadecimal digits are the 64 bits of a handle.
      if (code == 1005 && (s.empty() || s.size() > 16 || !hexDigits(s)))
        return "组码 1005 应为句柄 (十六进制数)，却是“" + std::string(s) + "”";
      return {};
    }
    case XKind::Point:
      return isPoint ? std::string() : "组码 " + std::to_string(code) + " 应为点";
    case XKind::Real:
      if (isReal && !std::isfinite(std::get<double>(item.value)))
        return "组码 " + std::to_string(code) + " 的数值不是有限数";
      // An integer is accepted where a real is expected.
      return isReal || isInt ? std::string() : "组码 " + std::to_string(code) + " 应为实数";
    case XKind::Int16:
      if (!isInt) return "组码 1070 应为整数";
      if (std::get<std::int32_t>(item.value) < -32768 || std::get<std::int32_t>(item.value) > 32767)
        return "组码 1070 的整数超出 -32768 至 32767";
      return {};
    case XKind::Int32:
      return isInt ? std::string() : "组码 1071 应为整数";
  }
  return {};
}

bool validXItem(const XItemView& item) { return xItemFault(item).empty(); }

// Changes a faulty item as little as it can to make it valid, keeping its content as plain text or
// a wider integer where possible. False means nothing can be made of it and the caller has to drop
// it.
bool makeValidXItem(XItem& item) {
  if (validXItem(item)) return true;
  switch (xdataKind(item.code)) {
    case XKind::Invalid:
      return false;
    case XKind::String:
      // A faulty application name has no substitute: turned into plain text it would no longer
      // begin a record.
      if (item.code == 1001) return false;
      // The point (1, 2.5, 3) becomes the text "1,2.5,3" under code 1000.
      if (auto* p = std::get_if<Point3>(&item.value))
        item = XItem(1000, numberText(p->x) + "," + numberText(p->y) + "," + numberText(p->z));
      else if (!std::holds_alternative<std::string>(item.value))
        item = XItem(1000, numberText(item.number()));
      else
        item.code = 1000;
      return true;
    case XKind::Real:
      if (auto* d = std::get_if<double>(&item.value); d && std::isfinite(*d)) return true;
      item.value = 0.0;
      return true;
    case XKind::Int16:
      // An integer reaches here only when it is out of the 16-bit range, so 40000 moves to 1071
      // with its value intact.
      if (std::holds_alternative<std::int32_t>(item.value)) {
        item.code = 1071;
        return true;
      }
      [[fallthrough]];
    case XKind::Int32:
      // Clamped before the cast, because converting a double outside the range of int32 is
      // undefined. Fractions are cut off, 12.7 giving 12; text, points and non-finite reals give
      // 0.
      item.value = static_cast<std::int32_t>(
          std::isfinite(item.number()) ? std::clamp(item.number(), -2147483648.0, 2147483647.0) : 0.0);
      // A real that came in under 1070 may still be too large once converted: 40000.0 ends as 1071
      // with 40000.
      if (item.code == 1070 && !validXItem(item)) item.code = 1071;
      return true;
    case XKind::Point:
      item.value = Point3{};
      return true;
  }
  return false;
}

namespace {
bool isBrace(const XItem& it, const char* brace) { return it.code == 1002 && it.text() == brace; }
}  // namespace

// Equal counts are not enough: "}" before "{" takes the depth to -1 and fails at once.
bool bracesBalanced(const XData::Record& record) {
  int depth = 0;
  for (const XItem& it : record) {
    if (isBrace(it, "{"))
      ++depth;
    else if (isBrace(it, "}") && --depth < 0)
      return false;
  }
  return depth == 0;
}

// Drops each "}" that closes nothing and closes at the end what is still open, so "}", "{", "a"
// becomes "{", "a", "}". Returns whether the record changed.
bool balanceBraces(XData::Record& record) {
  int depth = 0;
  bool changed = false;
  std::erase_if(record, [&](const XItem& it) {
    if (isBrace(it, "{"))
      ++depth;
    else if (isBrace(it, "}")) {
      // The assignment is also the return value: it marks the change and has the item erased.
      if (depth == 0) return changed = true;
      --depth;
    }
    return false;
  });
  for (; depth > 0; --depth) {
    record.emplace_back(1002, "}");
    changed = true;
  }
  return changed;
}

// The record's first item is taken as its application name.
std::string bracesFault(const XData::Record& record) {
  const std::string app = record.empty() ? std::string() : record.front().text();
  return "“" + app + "”的列表括号 (1002 “{”“}”) 不成对";
}

// --- how the items are kept -------------------------------------------------
//
// One block: the size of the items (4 bytes), then each item: a byte
// giving the index of its value's alternative (0 text, 1 real, 2 integer,
// 3 point; 0x80 set when the code needs 4 bytes), the code (2 bytes, or 4),
// then the value: a text's length (7 bits a byte, low first) and its bytes,
// a real's 8 bytes, an integer's 4, a point's 24.

namespace {

// The low two bits select the alternative, which leaves the top bit free for the code's width.
enum : unsigned char { kText = 0, kReal = 1, kInt = 2, kPoint = 3, kWideCode = 0x80 };

void putRaw(std::string& out, const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }

// Codes from 0 to 65535 take the short form; negative and larger ones set the flag and take four
// bytes. getItem must mirror this layout exactly.
void putHead(std::string& out, int code, unsigned char alternative) {
  if (code >= 0 && code <= 0xFFFF) {
    out.push_back(static_cast<char>(alternative));
    const auto c = static_cast<std::uint16_t>(code);
    putRaw(out, &c, 2);
  } else {
    out.push_back(static_cast<char>(alternative | kWideCode));
    const auto c = static_cast<std::int32_t>(code);
    putRaw(out, &c, 4);
  }
}

void putItem(std::string& out, const XItemView& item) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string_view>) {
          putHead(out, item.code, kText);
          // A length of 300 is written as AC 02: the low seven bits, 44, with the continuation bit
          // set, then 2. A length of 0 still writes one byte.
          for (std::size_t n = v.size();; n >>= 7) {
            if (n < 0x80) {
              out.push_back(static_cast<char>(n));
              break;
            }
            out.push_back(static_cast<char>((n & 0x7F) | 0x80));
          }
          out.append(v);
        } else if constexpr (std::is_same_v<T, double>) {
          putHead(out, item.code, kReal);
          putRaw(out, &v, 8);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          putHead(out, item.code, kInt);
          putRaw(out, &v, 4);
        } else {
          putHead(out, item.code, kPoint);
          putRaw(out, &v.x, 8);
          putRaw(out, &v.y, 8);
          putRaw(out, &v.z, 8);
        }
      },
      item.value);
}

// Values lie unaligned in the block, hence memcpy and not a cast of the pointer. The reference
// moves the caller's position on.
double getReal(const char*& p) {
  double d;
  std::memcpy(&d, p, 8);
  p += 8;
  return d;
}

// Reads the item at `p` into `out`; returns where the next one begins.
const char* getItem(const char* p, XItemView& out) {
  // Nothing here checks for the end of the block: `p` must stand at the start of a whole item as
  // putItem wrote it.
  const auto head = static_cast<unsigned char>(*p++);
  if (head & kWideCode) {
    std::int32_t c;
    std::memcpy(&c, p, 4);
    p += 4;
    out.code = c;
  } else {
    std::uint16_t c;
    std::memcpy(&c, p, 2);
    p += 2;
    out.code = c;
  }
  // The mask removes the width flag, leaving the four alternatives; the default is the point.
  switch (head & 3) {
    case kText: {
      std::size_t n = 0;
      for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
      }
      // The view points into the encoded bytes, so it is valid only until the block is replaced or
      // freed.
      out.value = std::string_view(p, n);
      p += n;
      break;
    }
    case kReal:
      out.value = getReal(p);
      break;
    case kInt: {
      std::int32_t i;
      std::memcpy(&i, p, 4);
      p += 4;
      out.value = i;
      break;
    }
    default: {
      Point3 q;
      q.x = getReal(p);
      q.y = getReal(p);
      q.z = getReal(p);
      out.value = q;
      break;
    }
  }
  return p;
}

// Record limits are not written; records() finds them again from the 1001 items.
std::string encode(const std::vector<XData::Record>& records) {
  std::string out;
  for (const XData::Record& r : records)
    for (const XItem& it : r) putItem(out, it);
  return out;
}

bool isApp(const XItemView& it, std::string_view app) { return it.code == 1001 && equalsNoCase(it.text(), app); }

}  // namespace

// Decodes the first item at once and remembers where the next begins. At the end nothing is read,
// which also makes the iterators of empty data work.
XData::Iterator::Iterator(const char* at, const char* end) : at_(at), end_(end) {
  if (at_ != end_) next_ = getItem(at_, item_);
}

XData::Iterator& XData::Iterator::operator++() {
  at_ = next_;
  if (at_ != end_) next_ = getItem(at_, item_);
  return *this;
}

// The four-byte length at the front of the block is left out of the view.
std::string_view XData::bytes() const {
  if (!data_) return {};
  std::uint32_t n;
  std::memcpy(&n, data_, 4);
  return {data_ + 4, n};
}

XData::Iterator XData::begin() const {
  const std::string_view b = bytes();
  return Iterator(b.data(), b.data() + b.size());
}

XData::Iterator XData::end() const {
  const std::string_view b = bytes();
  return Iterator(b.data() + b.size(), b.data() + b.size());
}

namespace {
// A block as XData holds it: the bytes' length, then `a` and `b` one after
// the other (either may lie in the block it replaces, freed after).
char* NewBlock(std::string_view a, std::string_view b = {}) {
  const auto n = static_cast<std::uint32_t>(a.size() + b.size());
  char* block = new char[4 + n];
  std::memcpy(block, &n, 4);
  if (!a.empty()) std::memcpy(block + 4, a.data(), a.size());
  if (!b.empty()) std::memcpy(block + 4 + a.size(), b.data(), b.size());
  return block;
}
}  // namespace

// The old block is freed last, since `b` may point into it, and if the allocation throws the old
// data stays. Empty input leaves a null pointer, never a block of length 0.
void XData::assign(std::string_view b) {
  char* old = data_;
  data_ = b.empty() ? nullptr : NewBlock(b);
  delete[] old;
}

void XData::append(std::string_view more) {
  if (more.empty()) return;
  // One new block of both, filled in place.
  char* old = data_;
  // bytes() still reads the old block here, as data_ is assigned only after NewBlock returns.
  data_ = NewBlock(bytes(), more);
  delete[] old;
}

void XData::assignRecords(const std::vector<Record>& records) { assign(encode(records)); }

// Copies get a block of their own, so each destructor frees its own.
XData::XData(const XData& other) { assign(other.bytes()); }

XData& XData::operator=(const XData& other) {
  if (this != &other) assign(other.bytes());
  return *this;
}

// Takes over the other's block and leaves it empty; without the self test the block would be freed
// and then kept.
XData& XData::operator=(XData&& other) noexcept {
  if (this != &other) {
    delete[] data_;
    data_ = other.data_;
    other.data_ = nullptr;
  }
  return *this;
}

XData::~XData() { delete[] data_; }

void XData::clear() { assign({}); }

// Compares decoded values, not raw bytes, so 0.0 equals -0.0 and a NaN makes data unequal even to
// its own copy. A real 1 and an integer 1 differ, being different alternatives.
bool operator==(const XData& a, const XData& b) {
  XData::Iterator i = a.begin(), j = b.begin();
  const XData::Iterator ie = a.end(), je = b.end();
  for (; i != ie && j != je; ++i, ++j)
    if (i->code != j->code || i->value != j->value) return false;
  return i == ie && j == je;
}

// Items gather as encoded bytes, and finish() adds them to the XData in one go, so its block is
// reallocated once and not for every item.
void XData::Builder::add(const XItemView& item) { putItem(bytes_, item); }

namespace {
template <class V>
XItemView viewOf(int code, V value) {
  XItemView v;
  v.code = code;
  v.value = value;
  return v;
}
}  // namespace

void XData::Builder::add(int code, std::string_view text) { putItem(bytes_, viewOf(code, text)); }
void XData::Builder::add(int code, double real) { putItem(bytes_, viewOf(code, real)); }
void XData::Builder::add(int code, std::int32_t integer) { putItem(bytes_, viewOf(code, integer)); }
void XData::Builder::add(int code, Point3 point) { putItem(bytes_, viewOf(code, point)); }

// Appends to what `out` already holds. Clearing the bytes leaves the builder ready for another
// use.
void XData::Builder::finish(XData& out) {
  out.append(bytes_);
  bytes_.clear();
}

// The first item opens a record even when it is not a 1001, so stray leading items are kept, in a
// record without a proper name.
std::vector<XData::Record> XData::records() const {
  std::vector<Record> out;
  for (const XItemView& it : *this) {
    if (out.empty() || it.code == 1001) out.emplace_back();
    out.back().push_back(it.item());
  }
  return out;
}

std::vector<XItem> XData::all() const {
  std::vector<XItem> out;
  for (const XItemView& it : *this) out.push_back(it.item());
  return out;
}

// Gives the first record of that name, its 1001 item included, and stops at the next 1001; nullopt
// when there is none. Names compare without regard to case.
std::optional<XData::Record> XData::find(std::string_view app) const {
  std::optional<Record> out;
  for (const XItemView& it : *this) {
    if (it.code == 1001) {
      if (out) break;
      if (!equalsNoCase(it.text(), app)) continue;
      out.emplace();
    }
    if (out) out->push_back(it.item());
  }
  return out;
}

bool XData::has(std::string_view app) const {
  for (const XItemView& it : *this)
    if (isApp(it, app)) return true;
  return false;
}

void XData::appendRecord(const Record& r) {
  std::string b;
  for (const XItem& it : r) putItem(b, it);
  append(b);
}

// Looks first, so that data without the application is not decoded and encoded again. Every record
// of that name goes.
void XData::remove(std::string_view app) {
  if (!has(app)) return;
  std::vector<Record> recs = records();
  std::erase_if(recs, [&](const Record& r) { return !r.empty() && equalsNoCase(r.front().text(), app); });
  assignRecords(recs);
}

// One pass without building records. Braces must close within their own record, so the depth has
// to be 0 at each 1001 and at the end; empty data is sound.
bool XData::sound() const {
  int depth = 0;
  bool first = true;
  for (const XItemView& it : *this) {
    if (it.code == 1001) {
      if (depth != 0) return false;
    } else if (first) {
      return false;  // items before any application name
    }
    first = false;
    if (!validXItem(it)) return false;
    // validXItem has already limited the text of a 1002 to the two braces, so anything but "{" is
    // "}".
    if (it.code == 1002 && (it.text() == "{" ? ++depth : --depth) < 0) return false;
  }
  return depth == 0;
}

// Returns a message for each faulty item and each unbalanced record, and leaves sound data
// untouched. Items are mended first, because that can turn a bad 1002 into plain text before
// braces are counted.
std::vector<std::string> XData::repair() {
  std::vector<std::string> faults;
  if (sound()) return faults;
  std::vector<Record> recs = records();
  for (Record& r : recs) {
    std::erase_if(r, [&](XItem& it) {
      std::string why = xItemFault(it);
      if (why.empty()) return false;
      faults.push_back(std::move(why));
      // The message is kept whether the item could be mended or has to go.
      return !makeValidXItem(it);
    });
  }
  // A record that lost its name goes as a whole; encoded without it, its items would join the
  // record before.
  std::erase_if(recs, [](const Record& r) { return r.empty() || r.front().code != 1001; });
  for (Record& r : recs) {
    if (bracesBalanced(r)) continue;
    faults.push_back(bracesFault(r));
    balanceBraces(r);
  }
  assignRecords(recs);
  return faults;
}

// Sets the records given in `items`: one with items replaces the application's record or is added,
// and a 1001 alone removes it. Returns the names met, in order, removed ones included.
std::vector<std::string> XData::set(const std::vector<XItem>& items) {
  std::vector<std::string> named;
  // Items ahead of the first 1001 belong to no application and are passed over.
  std::size_t first = 0;
  while (first < items.size() && items[first].code != 1001) ++first;
  // Records of applications the entity does not carry yet, each named once
  // with items, go after its records as given: what the general way below
  // makes of them, without taking every record apart and putting it
  // together again (a parcel's record is set on every region and polyline
  // made of it).
  // A record is named by its first item, as records() splits them.
  auto carried = [&](std::string_view app) {
    bool front = true;
    for (const XItemView& it : *this) {
      if ((front || it.code == 1001) && equalsNoCase(it.text(), app)) return true;
      front = false;
    }
    return false;
  };
  bool appended = true;
  for (std::size_t i = first; i < items.size() && appended;) {
    std::size_t j = i + 1;
    while (j < items.size() && items[j].code != 1001) ++j;
    const std::string& app = items[i].text();
    // A bare name, one already carried or one given twice in this call needs the general way, and
    // the loop stops at the first such name.
    appended = j > i + 1 && !carried(app) &&
               std::none_of(named.begin(), named.end(), [&](const std::string& n) { return equalsNoCase(n, app); });
    named.push_back(app);
    i = j;
  }
  if (appended) {
    // Encoded where the last records were: a parcel's record is set on
    // every region and polyline made of it, and a string of its own for
    // each would be grown anew every time.
    thread_local std::string more;
    more.clear();
    for (std::size_t k = first; k < items.size(); ++k) putItem(more, items[k]);
    append(more);
    return named;
  }
  // The loop above may have collected some names before it gave up; they are gathered afresh here.
  named.clear();
  std::vector<Record> recs = records();
  std::size_t i = first;
  while (i < items.size()) {
    std::size_t j = i + 1;
    while (j < items.size() && items[j].code != 1001) ++j;
    const std::string& app = items[i].text();
    named.push_back(app);
    // For A with items followed by a bare B, j is i + 1 at B, so A is set and B's records are
    // erased.
    if (j == i + 1) {
      std::erase_if(recs, [&](const Record& r) { return !r.empty() && equalsNoCase(r.front().text(), app); });
    } else {
      Record rec(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(j));
      bool replaced = false;
      for (Record& r : recs) {
        if (!r.empty() && equalsNoCase(r.front().text(), app)) {
          // Replaced where it stands, so the order of the records is kept. When a name is given
          // twice, the later one overwrites the earlier.
          r = std::move(rec);
          replaced = true;
          break;
        }
      }
      if (!replaced) recs.push_back(std::move(rec));
    }
    i = j;
  }
  assignRecords(recs);
  return named;
}

}  // namespace dravik::cad
