#include "shell/map_sheet_name.h"

#include "platform/basic_text.h"

namespace dravik::shell {

std::string MapSheetName(double north, double east) {
  namespace basic = platform::basic;
  return basic::Format(north / 1000, "0.00") + "-" + basic::Format(east / 1000, "0.00");
}

}  // namespace dravik::shell
