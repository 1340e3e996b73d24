#include "settlement/cass_commands.h"

#include "platform/basic_text.h"

namespace dravik::settlement::cass {

namespace basic = platform::basic;

std::string PointText(const host::Point3& p) { return basic::CStr(p.x) + "," + basic::CStr(p.y); }

std::string DdAt(const std::string& code, const host::Point3& at) {
  return "dd\r" + code + "\r" + PointText(at) + "\r";
}

std::string DdAtAngle(const std::string& code, const host::Point3& at, double degrees) {
  return DdAt(code, at) + basic::CStr(degrees) + "\r";
}

std::string DdAtToward(const std::string& code, const host::Point3& at, const host::Point3& toward) {
  return DdAt(code, at) + PointText(toward) + "\r";
}

}  // namespace dravik::settlement::cass
