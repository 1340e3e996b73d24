// Text-file utilities: duplicate keys of a text file found, blank lines
// dropped, a folder's files listed, text files joined, and the drawing's
// texts exported.  Each writes its report to "d:\watch.txt" and shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::editing {

// "查重复数据"
void FindDuplicateLines();
// "去文件空行"
void DropBlankLines();
// "生成文件列表"
void ListFolderFiles();
// "文本文件合并"
void JoinTextFiles();
// "输出图面文字"
void ExportDrawingTexts();

// ---- the pure steps --------------------------------------------------------

// The scratch file of key records, kept after the run.
inline constexpr const char* kKeyScratch = "d:\\bakbak1.txt";
inline constexpr const char* kKeyScratchCopy = "d:\\bakbak2.txt";

enum class KeyMode { WholeLine, FirstColumn };
// The key of a line: its first 29 characters as read (whole line), or its
// first blank-delimited field (first column).
std::string LineKey(std::string_view line, KeyMode mode);
// The key left-aligned in 30 characters, padded with blanks, cut at 30.
std::string KeyRecord(std::string_view key);
// One report line per group of equal records, in the order of the group's
// first record: the record, "数据重复：第", the line numbers (from 1) joined
// by "、", then "行".  Records that stand once give no line.
std::vector<std::string> DuplicateReport(const std::vector<std::string>& records);
// A line of "去文件空行": trimmed, tabs made blanks; nullopt when nothing is left.
std::optional<std::string> CleanLine(std::string_view line);
// Whether "生成文件列表" lists the file: its full path D + name ends with the
// ending E (trimmed, no case), or E is "*.*".
bool EndingMatches(std::string_view fullPath, std::string_view ending);

}  // namespace dravik::editing
