/*
 * Finds where an entity's own tags end, sorts group codes into kinds of value and writes reals as
 * text. The three functions share no state and allocate nothing; the view and the text both live
 * in memory the caller owns.
 */
#include "cad/db/raw_tags.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace dravik::cad {

// The view points into the caller's list and lasts only until that list changes. Without a 101 it
// covers every tag.
std::span<const RawTag> ownTags(const RawTags& tags) {
  std::size_t n = 0;
  while (n < tags.size() && tags[n].code != 101) ++n;
  return {tags.data(), n};
}

// The first test that fits wins, so the order counts; codes in the gaps, such as 150, fall through
// to String.
CodeKind codeKind(int c) {
  if (c < 0) return CodeKind::Int;
  if (c <= 9) return CodeKind::String;
  if (c < 60) return CodeKind::Real;
  if (c < 100) return CodeKind::Int;
  if (c == 100 || c == 101 || c == 102) return CodeKind::String;
  if (c == 105) return CodeKind::Handle;
  if (c >= 110 && c <= 149) return CodeKind::Real;
  if (c >= 160 && c <= 179) return CodeKind::Int;
  if (c >= 210 && c <= 239) return CodeKind::Real;
  if (c >= 270 && c <= 289) return CodeKind::Int;
  if (c >= 290 && c <= 299) return CodeKind::Bool;
  if (c >= 300 && c <= 309) return CodeKind::String;
  if (c >= 310 && c <= 319) return CodeKind::Binary;
  if (c >= 320 && c <= 369) return CodeKind::Handle;
  if (c >= 370 && c <= 389) return CodeKind::Int;
  if (c >= 390 && c <= 399) return CodeKind::Handle;
  if (c >= 400 && c <= 409) return CodeKind::Int;
  if (c >= 410 && c <= 419) return CodeKind::String;
  if (c >= 420 && c <= 429) return CodeKind::Int;
  if (c >= 430 && c <= 439) return CodeKind::String;
  if (c >= 440 && c <= 459) return CodeKind::Int;
  if (c >= 460 && c <= 469) return CodeKind::Real;
  if (c >= 470 && c <= 479) return CodeKind::String;
  if (c >= 480 && c <= 481) return CodeKind::Handle;
  if (c == 999) return CodeKind::String;
  // 1004 and 1005 must be tested before the range 1000 to 1009, which would make them strings.
  if (c == 1004) return CodeKind::Binary;
  if (c == 1005) return CodeKind::Handle;
  if (c >= 1000 && c <= 1009) return CodeKind::String;
  if (c >= 1010 && c <= 1059) return CodeKind::Real;
  if (c >= 1060 && c <= 1071) return CodeKind::Int;
  return CodeKind::String;
}

// Returns the length and writes no terminating zero.
std::size_t formatReal(double v, char* out) {
  // Infinity and NaN would come out as words, not numbers, so they are written as 0.0.
  if (!std::isfinite(v)) v = 0;
  if (v == 0) v = 0;  // no "-0.0"
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::size_t n = static_cast<std::size_t>(r.ptr - buf);
  char* e = static_cast<char*>(std::memchr(buf, 'e', n));
  bool hasDot = std::memchr(buf, '.', n) != nullptr;
  if (!e) {
    std::memcpy(out, buf, n);
    if (!hasDot) {
      out[n++] = '.';
      out[n++] = '0';
    }
    return n;
  }
  std::size_t m = static_cast<std::size_t>(e - buf);
  std::memcpy(out, buf, m);
  std::size_t k = m;
  if (!hasDot) {
    out[k++] = '.';
    out[k++] = '0';
  }
  out[k++] = 'E';
  // For 1e20 buf holds "1e+20": n is 5, m is 1 and k is 4 after the E, so "+20" is copied and 7
  // returned for "1.0E+20".
  std::memcpy(out + k, e + 1, n - m - 1);
  return k + n - m - 1;
}

}  // namespace dravik::cad
