#include "shell/host/value_types.h"

#include <cstdio>
#include <cstdlib>

#include "shell/host/error.h"

namespace dravik::host {
namespace {

std::string NumberText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

bool IsEmpty(const Variant& v) { return std::holds_alternative<std::monostate>(v); }

std::string VarToString(const Variant& v) {
  struct {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return NumberText(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Point3& p) const {
      return NumberText(p.x) + "," + NumberText(p.y) + "," + NumberText(p.z);
    }
  } visit;
  return std::visit(visit, v);
}

double VarToDouble(const Variant& v) {
  struct {
    double operator()(std::monostate) const { return 0; }
    double operator()(std::int32_t i) const { return i; }
    double operator()(double d) const { return d; }
    double operator()(const std::string& s) const { return std::strtod(s.c_str(), nullptr); }
    double operator()(const Point3&) const { Raise(kTypeMismatch, "类型不匹配"); }
  } visit;
  return std::visit(visit, v);
}

}  // namespace dravik::host
