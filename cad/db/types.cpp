/*
 * Turns handles into hex text and back, compares and capitalises ASCII text, and keeps the pool
 * behind Name. Both text helpers go through one per-character rule, so they agree on which letters
 * match. The pool gives equal texts one pointer, which lets two Names compare by pointer alone;
 * all threads share it under its mutex, and entries are added but not removed.
 */
#include "cad/db/types.h"

#include <charconv>
#include <mutex>
#include <unordered_set>

namespace dravik::cad {

std::string_view handleToHex(Handle h, char (&buf)[16]) {
  // Written in capitals from the last digit back: every command string of
  // a program names its entities by handle, and a drawing written names
  // every object by one.
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char* p = buf + sizeof buf;
  // The test comes after the digit, so 0 still gives "0"; 0x2A writes A, then 2 before it.
  do {
    *--p = kDigits[h & 15];
    h >>= 4;
  } while (h);
  return std::string_view(p, static_cast<std::size_t>(buf + sizeof buf - p));
}

std::string handleToHex(Handle h) {
  char buf[16];
  return std::string(handleToHex(h, buf));
}

Handle handleFromHex(std::string_view hex) {
  while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\t')) hex.remove_prefix(1);
  while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t' || hex.back() == '\r')) hex.remove_suffix(1);
  if (hex.empty() || hex.size() > 16) return 0;
  Handle h = 0;
  auto r = std::from_chars(hex.data(), hex.data() + hex.size(), h, 16);
  // Stopping early counts as malformed: "1G" reads 1 but ends at G, so it gives 0.
  if (r.ec != std::errc() || r.ptr != hex.data() + hex.size()) return 0;
  return h;
}

static inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = upper(c);
  return r;
}

namespace {
struct Pool {
  std::mutex mutex;
  std::unordered_set<std::string> names;
};
Pool& pool() {
  static Pool* p = new Pool;  // never destroyed: names outlive static destructors
  return *p;
}
}  // namespace

const std::string& Name::emptyText() {
  static const std::string* e = Name::intern("");
  return *e;
}

const std::string* Name::intern(std::string_view s) {
  Pool& p = pool();
  std::lock_guard lock(p.mutex);
  auto it = p.names.find(std::string(s));
  // Rehashing leaves the set's elements where they are, so pointers handed out earlier stay valid.
  if (it == p.names.end()) it = p.names.emplace(s).first;
  return &*it;
}

}  // namespace dravik::cad
