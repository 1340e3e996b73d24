// Drawing files merged into the open drawing by a generated command
// script, "d:\插图.SCR", that inserts each file exploded at the origin.
#pragma once

#include <string>
#include <vector>

namespace dravik::drawing_tools {

inline constexpr const char* kMergeScript = "d:\\插图.SCR";

// The script's lines: per file "-insert", the exploded file with "/" for
// "\", "0,0,0" and two empty answers.  A path that cannot be one answer is
// left out.
std::vector<std::string> MergeScriptLines(const std::vector<std::string>& files);

// The drawing files of a folder (not its subfolders, not hidden files):
// names ending in "dwg" in any letter case, in name order, as full paths.
std::vector<std::string> DwgFilesOfFolder(const std::string& folder);

// DWG合并 > 直接选择DWG文件.
void MergeChosenDwgFiles();
// 工具 > 合并多个DWG文件: the same, silent when nothing is chosen.
void MergeChosenDwgFilesQuietly();
// DWG合并 > 选择DWG所在目录.
void MergeDwgFolder();

}  // namespace dravik::drawing_tools
