// Map sheets kept as drawing files in folders named by the sheet-folder
// configuration file: planning sheets found from a point's coordinates,
// land-survey sheets by their name.
//
// Pure rules; the commands read the configuration file and reach the CAD.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::parcel_data {

// The configuration file and its two section lines.
inline constexpr const char* kSheetConfigFile = "d:\\vu数据整理配置文件.ini";
inline constexpr const char* kPlanningSection = "[规划地形图目录]";
inline constexpr const char* kLandSurveySection = "[国土地形图目录]";

// The sheet key of one coordinate v (drawing units): k = floor(v / 100);
// a sheet covers 500 units, so the key is the largest multiple of 5 not
// above k.  Only a k of three digits (v from 10000 to under 100000) names a
// sheet of the catalogue; any other gives nothing.
std::optional<std::string> SheetKey(double v);

// The folder line after the first line that trims to the section line,
// taken whole (not trimmed); "" when there is none or it is the last line.
std::string SheetFolder(const std::vector<std::string>& configLines, std::string_view section);

// The planning sheet's file: folder, northing key, "-", easting key, ".dwg".
std::string PlanningSheetFile(std::string_view folder, std::string_view northKey, std::string_view eastKey);

// Whether a sheet name read from a drawing text may name a file in the
// land-survey folder: not empty, and no "\", "/", ":" or "..".
bool IsSafeSheetName(std::string_view name);

// The command string that inserts a sheet drawing at its own coordinates.
// The file is one answer (shell::CommandPath): quoted when it holds a
// blank, so that the blank cannot end the answer early; nullopt when it
// holds a double quote or a line end and cannot be sent.
std::optional<std::string> InsertSheetCommand(std::string_view file);

}  // namespace dravik::parcel_data
