// Value types of the automation API: points, loosely typed values, the
// parallel arrays of extended data and of selection filters.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace dravik::host {

// Three double-precision coordinates in drawing units (metres).
struct Point3 {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Point3&, const Point3&) = default;
};

// A loosely typed value as the automation interface hands it around: empty,
// a whole number (16- and 32-bit integers both land here), a real, a text,
// or a point.  An empty value counts as 0 in arithmetic and as "" in text.
using Variant = std::variant<std::monostate, std::int32_t, double, std::string, Point3>;

bool IsEmpty(const Variant& v);
// Text form of a value: numbers in their general form without a leading
// blank, a point as "x,y,z", empty as "".
std::string VarToString(const Variant& v);
// Number form of a value: text is read leniently (the number at its start,
// 0 when there is none), empty is 0.  A point is not a number: throws a
// HostError with kTypeMismatch.
double VarToDouble(const Variant& v);

// An entity's extended data as two parallel arrays: group codes (1001 with
// the application name first, then 1000 strings, 1040 reals, 1070 integers,
// 1010 points, ...) and their values.
struct XDataArrays {
  std::vector<std::int16_t> types;
  std::vector<Variant> values;
  std::size_t size() const { return types.size(); }
  bool empty() const { return types.empty(); }
  void push(std::int16_t code, Variant value) {
    types.push_back(code);
    values.push_back(std::move(value));
  }
};

// The two parallel arrays that the selection calls take: DXF group codes
// (0 type, 1 text, 2 block name, 6 linetype, 8 layer, 39 thickness,
// 62 colour, 1000 extended-data string) and their values, ANDed.
struct SelectionFilter {
  std::vector<std::int16_t> codes;
  std::vector<Variant> values;
  bool empty() const { return codes.empty(); }
};

}  // namespace dravik::host
