// Basic value types of the drawing database: points, boxes, handles,
// interned names and raw DXF tags.
//
// Units: drawing units (metres on survey drawings) for coordinates; angles
// are stored the way DXF stores them (degrees) and converted by callers that
// need radians (the automation interface speaks radians).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "cad/db/raw_tags.h"

namespace dravik::cad {

struct Point2 {
  double x = 0, y = 0;
  friend bool operator==(const Point2&, const Point2&) = default;
};

struct Point3 {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Point3&, const Point3&) = default;
  Point2 xy() const { return {x, y}; }
};

inline Point3 operator+(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 operator-(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 operator*(Point3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Point2 operator+(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
inline Point2 operator-(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
inline Point2 operator*(Point2 a, double s) { return {a.x * s, a.y * s}; }

/// Axis-aligned box in the XY plane (z kept for 3-D extents).  An empty box
/// has min > max; `extend` makes it non-empty.
struct Box {
  Point3 min{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
             std::numeric_limits<double>::infinity()};
  Point3 max{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity()};

  bool empty() const { return !(min.x <= max.x); }
  void extend(Point3 p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
  }
  void extend(Point2 p) { extend(Point3{p.x, p.y, 0}); }
  void extend(const Box& b) {
    if (!b.empty()) {
      extend(b.min);
      extend(b.max);
    }
  }
  /// True when the XY projections overlap (touching counts).
  bool intersects2d(const Box& b) const {
    return !(b.min.x > max.x || b.max.x < min.x || b.min.y > max.y || b.max.y < min.y);
  }
  bool contains2d(const Box& b) const {
    return b.min.x >= min.x && b.max.x <= max.x && b.min.y >= min.y && b.max.y <= max.y;
  }
  static Box of2d(double x0, double y0, double x1, double y1) {
    Box b;
    b.extend(Point3{x0, y0, 0});
    b.extend(Point3{x1, y1, 0});
    return b;
  }
};

/// Database handle: a positive number written as upper-case hex text in DXF
/// and in the automation interface.  0 means "no handle".
using Handle = std::uint64_t;

std::string handleToHex(Handle h);
/// The same written into `buf` (no allocation): a view of its end.
std::string_view handleToHex(Handle h, char (&buf)[16]);
/// Parses hex text (either case); returns 0 for empty or malformed text.
Handle handleFromHex(std::string_view hex);

/// Compares ASCII letters without regard to case (AutoCAD's rule for
/// symbol names; other characters, Chinese included, compare exactly).
bool equalsNoCase(std::string_view a, std::string_view b);
std::string upperAscii(std::string_view s);

/// An interned, immutable name (layer, linetype, text style, block).
/// Copying is a pointer copy, equal texts share one pool entry for the life
/// of the program, so thousands of entities on one layer cost no memory.
/// `==` compares the text exactly; symbol-table lookups use equalsNoCase.
class Name {
 public:
  Name() : p_(&emptyText()) {}
  Name(std::string_view s) : p_(intern(s)) {}
  Name(const std::string& s) : p_(intern(s)) {}
  Name(const char* s) : p_(intern(s)) {}

  const std::string& str() const { return *p_; }
  operator std::string_view() const { return *p_; }
  const char* c_str() const { return p_->c_str(); }
  bool empty() const { return p_->empty(); }
  bool sameNoCase(std::string_view other) const { return equalsNoCase(*p_, other); }

  friend bool operator==(const Name& a, const Name& b) { return a.p_ == b.p_; }
  friend bool operator==(const Name& a, std::string_view b) { return *a.p_ == b; }

 private:
  static const std::string& emptyText();
  static const std::string* intern(std::string_view s);
  const std::string* p_;
};

/// The names every new entity starts with, interned once: interning takes
/// a lock, which thousands of entities made at once (on several threads
/// while a drawing loads) would queue at.
namespace names {
inline const Name& zero() {
  static const Name n("0");
  return n;
}
inline const Name& byLayer() {
  static const Name n("ByLayer");
  return n;
}
inline const Name& standard() {
  static const Name n("Standard");
  return n;
}
}  // namespace names

constexpr double kPi = 3.14159265358979323846;

/// A number of a file as an int: NaN is 0, values beyond the range of int
/// are its limits (a plain cast of those is undefined).
inline int clampToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
inline double degToRad(double d) { return d * (kPi / 180.0); }
inline double radToDeg(double r) { return r * (180.0 / kPi); }

}  // namespace dravik::cad
