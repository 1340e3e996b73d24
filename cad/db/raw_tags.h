// Tags kept verbatim and what their group codes carry.
//
// The database keeps what it does not model as the tags of the file (value
// text in UTF-8, numbers as written); the DXF reader and writer turn them
// into text and back.  The rules here are the file format's, shared by both
// sides: the kind of value a group code carries, and how a real is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dravik::cad {

/// One DXF tag kept verbatim (value text in UTF-8, numbers as written), used
/// for everything the database keeps without modelling it.
struct RawTag {
  int code = 0;
  std::string value;
  friend bool operator==(const RawTag&, const RawTag&) = default;
};
using RawTags = std::vector<RawTag>;

/// Kind of value a group code carries.
enum class CodeKind : std::uint8_t { String, Real, Int, Handle, Binary, Bool };
CodeKind codeKind(int code);
/// Whether a group code is the X of a point (its Y is code + 10, its Z
/// code + 20).
inline bool isPointCode(int code) {
  return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || (code >= 1010 && code <= 1013) || code == 210;
}

/// Shortest text of a real that reads back to the same double, with a
/// decimal point ("1.0", "0.25", "1.0E+20").
std::size_t formatReal(double v, char* out);  // out: at least 32 chars

}  // namespace dravik::cad
