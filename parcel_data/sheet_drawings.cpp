/*
 * Builds the path of a sheet and the command that inserts it from plain strings and numbers.
 * SheetKey and SheetFolder supply the parts that PlanningSheetFile joins, and InsertSheetCommand
 * wraps the result. Unusable input comes back as nullopt, an empty string or false, which callers
 * test before going on.
 */
#include "parcel_data/sheet_drawings.h"

#include <cmath>

#include "platform/basic_text.h"
#include "shell/command_text.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

std::optional<std::string> SheetKey(double v) {
  const double k = std::floor(v / 100);
  // The negated range also refuses NaN, which fails both comparisons, before the cast to long.
  if (!(k >= 100 && k <= 999)) return std::nullopt;
  const long whole = static_cast<long>(k);
  return std::to_string(whole - whole % 5);
}

std::string SheetFolder(const std::vector<std::string>& configLines, std::string_view section) {
  for (std::size_t i = 0; i < configLines.size(); ++i)
    if (basic::Trim(configLines[i]) == section) return i + 1 < configLines.size() ? configLines[i + 1] : std::string();
  return {};
}

std::string PlanningSheetFile(std::string_view folder, std::string_view northKey, std::string_view eastKey) {
  // No separator is added, so the folder line must end with its own backslash.
  return std::string(folder) + std::string(northKey) + "-" + std::string(eastKey) + ".dwg";
}

bool IsSafeSheetName(std::string_view name) {
  if (name.empty()) return false;
  return name.find_first_of("\\/:") == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::optional<std::string> InsertSheetCommand(std::string_view file) {
  const auto answer = shell::CommandPath(file);
  if (!answer) return std::nullopt;
  // Each \r ends one answer: the path, the insertion point 0,0, the two scales 1 and the rotation
  // 0.
  return "-insert\r" + *answer + "\r0,0\r1\r1\r0\r";
}

}  // namespace dravik::parcel_data
